/*
 * Wraps one QNetworkAccessManager and its SharedCookieJar, so every request shares the session
 * cookie. Each post or get checks the address, builds the request and any multipart body, and
 * returns a ServerRequest that the client parents. A bad address or an unreadable file yields a
 * ServerRequest carrying only the error, so callers never get null. startDownload() instead hands
 * back the raw reply, or null.
 */
#include "ServerClient.h"

#include "app/Cp949.h"
#include "server/ServerRequest.h"
#include "server/SharedCookieJar.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

QUrl addressUrl(const QString& address)
{
    // Strict parsing rejects malformed addresses; any scheme other than http or https also comes
    // back as an empty URL, which the callers test.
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
        // The field name goes into the header unencoded, while the value is sent as CP949 bytes.
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(field.name));
        part.setBody(Cp949::encode(field.value));
        body->append(part);
    }
    return body;
}

QHttpMultiPart* encodedFormBody(const EncodedFormFields& fields)
{
    auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const EncodedFormField& field : fields) {
        QHttpPart part;
        // Name and value go out exactly as stored, with no re-encoding.
        part.setRawHeader("Content-Disposition", "form-data; name=\"" + field.name + '"');
        part.setBody(field.value);
        body->append(part);
    }
    return body;
}

/// Appends the file part; false when the file cannot be opened.
bool appendFilePart(QHttpMultiPart* body, const FormFile& file)
{
    // The file is a child of the body, so it goes with the body whether the post is made or the
    // body is deleted after a failure.
    auto* device = new QFile(file.path, body);
    if (!device->open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray fileName = Cp949::encode(file.fileName);
    // Quotes, CR and LF become underscores so the name cannot close the quoted filename or start a
    // new header line.
    fileName.replace('"', '_').replace('\r', '_').replace('\n', '_');
    QHttpPart part;
    part.setRawHeader("Content-Disposition",
                      "form-data; name=\"" + file.fieldName.toLatin1() + "\"; filename=\"" + fileName + '"');
    part.setHeader(QNetworkRequest::ContentTypeHeader, file.contentType);
    part.setBodyDevice(device);
    body->append(part);
    return true;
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
    // Zero or a negative value becomes 1 second, so the transfer time-out is never switched off.
    timeoutSeconds_ = seconds > 0 ? seconds : 1;
}

QNetworkRequest ServerClient::prepare(const QUrl& url, const QString& userAgent) const
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setRawHeader("Accept", "text/html, */*");
    request.setRawHeader("Referer", url.toEncoded());
    // Redirects from https to http are refused, and at most kMaxRedirects are followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // The time-out for a stall without data is given in milliseconds: 20 seconds becomes 20000.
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
    // Parenting the body to the reply keeps it alive for the upload and frees it together with the
    // reply.
    body->setParent(reply);
    return new ServerRequest(reply, timeoutSeconds_, this);
}

ServerRequest* ServerClient::postEncodedForm(const QString& address, const EncodedFormFields& fields,
                                             const QString& userAgent)
{
    const QUrl url = addressUrl(address);
    if (url.isEmpty()) {
        return new ServerRequest(badAddressError(address), this);
    }
    QHttpMultiPart* body = encodedFormBody(fields);
    QNetworkReply* reply = access_->post(prepare(url, userAgent), body);
    body->setParent(reply);
    return new ServerRequest(reply, timeoutSeconds_, this);
}

ServerRequest* ServerClient::postForm(const QString& address, const FormFields& fields, const QString& userAgent,
                                      const FormFile& file)
{
    const QUrl url = addressUrl(address);
    if (url.isEmpty()) {
        return new ServerRequest(badAddressError(address), this);
    }
    QHttpMultiPart* body = formBody(fields);
    if (!appendFilePart(body, file)) {
        // Deleting the body also deletes the QFile parented to it.
        delete body;
        return new ServerRequest(QStringLiteral("cannot read the file to send: \"%1\"").arg(file.path), this);
    }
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

QNetworkReply* ServerClient::startDownload(const QString& address, const QString& userAgent)
{
    const QUrl url = addressUrl(address);
    // The caller works with the raw reply itself; null stands for a bad address.
    return url.isEmpty() ? nullptr : access_->get(prepare(url, userAgent));
}
