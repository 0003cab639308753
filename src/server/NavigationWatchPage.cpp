/*
 * Gives the window's callback the first say over every navigation; if it refuses, the navigation
 * stops, and otherwise, or with no callback, the base page decides.
 */
#include "NavigationWatchPage.h"

NavigationWatchPage::NavigationWatchPage(QWebEngineProfile* profile, Watcher watcher, QObject* parent)
    : QWebEnginePage(profile, parent), watcher_(std::move(watcher))
{
}

bool NavigationWatchPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (watcher_ && !watcher_(url)) {
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}
