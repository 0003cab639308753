#include "ServerClient.h"

#include "app/Cp949.h"
#include "server/ServerRequest.h"
#include "server/SharedCookieJar.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

QUrl addressUrl(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const bool usable =
        url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    return usable ? url : QUrl();
}

QString badAddressError(const QString& address)
{
    return QStringLiteral("not a usable server address: \"%1\"").arg(address);
}

QHttpMultiPart* formBody(const FormFields& fields)
{
    auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const FormField& field : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(field.name));
        part.setBody(Cp949::encode(field.value));
        body->append(part);
    }
    return body;
}

} // namespace

ServerClient::ServerClient(QObject* parent)
    : QObject(parent), access_(new QNetworkAccessManager(this)), jar_(new SharedCookieJar(access_))
{
    access_->setCookieJar(jar_);
}

ServerClient::~ServerClient()
{
    // A reply must go before the manager that made it.
    const QList<ServerRequest*> running = findChildren<ServerRequest*>(QString(), Qt::FindDirectChildrenOnly);
    for (ServerRequest* request : running) {
        delete request;
    }
}

void ServerClient::setRequestTimeoutSeconds(int seconds)
{
    timeoutSeconds_ = seconds > 0 ? seconds : 1;
}

QNetworkRequest ServerClient::prepare(const QUrl& url, const QString& userAgent) const
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setRawHeader("Accept", "text/html, */*");
    request.setRawHeader("Referer", url.toEncoded());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(timeoutSeconds_ * 1000);
    return request;
}

ServerRequest* ServerClient::postForm(const QString& address, const FormFields& fields, const QString& userAgent)
{
    const QUrl url = addressUrl(address);
    if (url.isEmpty()) {
        return new ServerRequest(badAddressError(address), this);
    }
    QHttpMultiPart* body = formBody(fields);
    QNetworkReply* reply = access_->post(prepare(url, userAgent), body);
    body->setParent(reply);
    return new ServerRequest(reply, timeoutSeconds_, this);
}

ServerRequest* ServerClient::get(const QString& address, const QString& userAgent)
{
    const QUrl url = addressUrl(address);
    if (url.isEmpty()) {
        return new ServerRequest(badAddressError(address), this);
    }
    return new ServerRequest(access_->get(prepare(url, userAgent)), timeoutSeconds_, this);
}
