/*
 * Keeps one lazily made web engine profile and the client's shared cookie jar in step. Jar changes
 * are copied into the profile's store once the profile exists. Cookies the pages add or remove are
 * passed back to the jar. The profile is owned here and deleted with this object.
 */
#include "WebSession.h"

#include "server/SharedCookieJar.h"

#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace {

// The address a cookie belongs to, as the web engine's store wants it named.
QUrl originOf(const QNetworkCookie& cookie)
{
    QString host = cookie.domain();
    if (host.startsWith(u'.')) {
        host.remove(0, 1);
    }
    QUrl origin;
    origin.setScheme(cookie.isSecure() ? QStringLiteral("https") : QStringLiteral("http"));
    origin.setHost(host);
    origin.setPath(cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path());
    return origin;
}

} // namespace

WebSession::WebSession(SharedCookieJar& jar, QObject* parent) : QObject(parent), jar_(jar)
{
    // Before the first profile() call there is no store to copy into. The jar's cookies are copied
    // in full when the profile is made.
    connect(&jar_, &SharedCookieJar::cookiesChanged, this, [this] {
        if (profile_ != nullptr) {
            copyJarToProfile();
        }
    });
}

WebSession::~WebSession()
{
    // The profile has no Qt parent, so this object must delete it.
    delete profile_;
}

QWebEngineProfile* WebSession::profile()
{
    if (profile_ == nullptr) {
        // No storage name: off the record, nothing of the session is left on disk.
        profile_ = new QWebEngineProfile();
        QWebEngineCookieStore* store = profile_->cookieStore();
        // These connections are made before the jar is copied in, so the store is already wired to
        // the jar when the first cookies arrive.
        connect(store, &QWebEngineCookieStore::cookieAdded, this, &WebSession::adoptFromPage);
        connect(store, &QWebEngineCookieStore::cookieRemoved, this, &WebSession::forgetFromPage);
        copyJarToProfile();
    }
    return profile_;
}

void WebSession::copyJarToProfile()
{
    // Needs profile_ to be set; both callers check or create it first. It adds or replaces cookies
    // and removes nothing from the store.
    QWebEngineCookieStore* store = profile_->cookieStore();
    const QList<QNetworkCookie> cookies = jar_.cookies();
    for (const QNetworkCookie& cookie : cookies) {
        store->setCookie(cookie, originOf(cookie));
    }
}

void WebSession::adoptFromPage(const QNetworkCookie& cookie)
{
    jar_.adoptCookie(cookie);
}

void WebSession::forgetFromPage(const QNetworkCookie& cookie)
{
    jar_.forgetCookie(cookie);
}
