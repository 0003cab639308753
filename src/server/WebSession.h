#pragma once

#include <QObject>

class QNetworkCookie;
class QWebEngineProfile;
class SharedCookieJar;

/// The browser side of the client's one session: a private, in-memory web profile that every
/// web view uses, kept in step with the client's cookie jar both ways. The profile is made on
/// first use, because a web engine costs start-up time and memory.
/// Must outlive every web page made on its profile.
class WebSession : public QObject
{
    Q_OBJECT

public:
    explicit WebSession(SharedCookieJar& jar, QObject* parent = nullptr);
    ~WebSession() override;

    /// The shared profile, created with the jar's cookies on the first call.
    QWebEngineProfile* profile();
    bool hasProfile() const { return profile_ != nullptr; }

private:
    void copyJarToProfile();
    void adoptFromPage(const QNetworkCookie& cookie);
    void forgetFromPage(const QNetworkCookie& cookie);

    SharedCookieJar& jar_;
    QWebEngineProfile* profile_ = nullptr;
};
