#pragma once

#include <QWebEnginePage>

#include <functional>

/// A web page that asks its window before every navigation, so the window can take some links
/// over itself (and stop the browser from following them).
class NavigationWatchPage : public QWebEnginePage
{
    Q_OBJECT

public:
    /// Returns true to let the browser follow the address.
    using Watcher = std::function<bool(const QUrl& url)>;

    NavigationWatchPage(QWebEngineProfile* profile, Watcher watcher, QObject* parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    Watcher watcher_;
};
