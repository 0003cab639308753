/*
 * Connects the network cookie jar to web pages' cookie stores, announcing only cookies that came
 * with replies.
 */
#include "SharedCookieJar.h"

#include <QDateTime>

bool SharedCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url)
{
    const bool stored = QNetworkCookieJar::setCookiesFromUrl(cookieList, url);
    if (!cookieList.isEmpty()) {
        emit cookiesChanged();
    }
    return stored;
}

void SharedCookieJar::adoptCookie(const QNetworkCookie& cookie)
{
    // An already expired persistent cookie is dropped from the jar instead of stored.
    if (!cookie.isSessionCookie() && cookie.expirationDate() <= QDateTime::currentDateTimeUtc()) {
        deleteCookie(cookie);
        return;
    }
    insertCookie(cookie);
}

void SharedCookieJar::forgetCookie(const QNetworkCookie& cookie)
{
    deleteCookie(cookie);
}
