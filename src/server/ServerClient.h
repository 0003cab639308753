#pragma once

#include "server/EncodedFormField.h"
#include "server/FormField.h"

#include <QNetworkRequest>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class ServerRequest;
class SharedCookieJar;

/// The client's one way to the server. Every request shares one cookie jar, follows up to 15
/// redirects, carries its own user agent and a Referer naming the address it goes to, and gives
/// up after the transfer time-out. Requests never block: each returns a ServerRequest whose
/// finished() brings the reply.
class ServerClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxRedirects = 15;

    explicit ServerClient(QObject* parent = nullptr);
    /// Ends the requests still running; none of them answers.
    ~ServerClient() override;

    /// Seconds a request may go without any data moving before it fails; at least one.
    void setRequestTimeoutSeconds(int seconds);
    int requestTimeoutSeconds() const { return timeoutSeconds_; }

    SharedCookieJar* cookieJar() const { return jar_; }
    QNetworkAccessManager* networkAccess() const { return access_; }

    /// Posts a multipart form: one text part per field, in the given order, each value as its
    /// code page 949 bytes.
    ServerRequest* postForm(const QString& address, const FormFields& fields, const QString& userAgent);

    /// Posts a multipart form whose values are already the bytes to send, one text part per field
    /// in the given order; a form kept from an earlier attempt goes out byte for byte the same.
    ServerRequest* postEncodedForm(const QString& address, const EncodedFormFields& fields, const QString& userAgent);

    /// Posts a multipart form of text fields followed by one file part. The file is streamed from
    /// disk; the request's uploadProgress() tells how far the transfer has come. A file that
    /// cannot be opened fails the request without sending anything.
    ServerRequest* postForm(const QString& address, const FormFields& fields, const QString& userAgent,
                            const FormFile& file);

    /// Fetches an address.
    ServerRequest* get(const QString& address, const QString& userAgent);

    /// Starts fetching an address for a caller that takes the body as it arrives, e.g. into a
    /// file. The reply belongs to the network manager; the caller deletes it when done with it.
    /// Null when the address is not usable.
    QNetworkReply* startDownload(const QString& address, const QString& userAgent);

private:
    QNetworkRequest prepare(const QUrl& url, const QString& userAgent) const;

    QNetworkAccessManager* access_ = nullptr;
    SharedCookieJar* jar_ = nullptr;
    int timeoutSeconds_ = 30;
};
