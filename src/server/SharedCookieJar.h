#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

/// The one cookie jar of the client. Every request of ours and, through WebSession, every web
/// view shares it, so the server sees one session for the signed-in user.
class SharedCookieJar : public QNetworkCookieJar
{
    Q_OBJECT

public:
    using QNetworkCookieJar::QNetworkCookieJar;

    /// Every cookie held.
    QList<QNetworkCookie> cookies() const { return allCookies(); }

    /// Stores cookies that arrived with a reply and announces the change.
    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url) override;

    /// Takes over a cookie a web page set, without announcing it back: the page's store has it already.
    void adoptCookie(const QNetworkCookie& cookie);

    /// Drops a cookie a web page removed.
    void forgetCookie(const QNetworkCookie& cookie);

signals:
    /// Cookies arrived with a reply of ours.
    void cookiesChanged();
};
