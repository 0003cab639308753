/*
 * Delays creating the web view until the widget is first shown; navigate stores the address until
 * then. createView builds the view on the session's profile, emits viewCreated, and then loads the
 * stored address and clears it.
 */
#include "LazyWebView.h"

#include "server/WebSession.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

LazyWebView::LazyWebView(WebSession& session, QWidget* parent) : QWidget(parent), session_(session)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void LazyWebView::navigate(const QUrl& url)
{
    if (view_ != nullptr) {
        view_->load(url);
    } else {
        pendingUrl_ = url;
    }
}

void LazyWebView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (view_ == nullptr) {
        createView();
    }
}

void LazyWebView::createView()
{
    view_ = new QWebEngineView(this);
    QWebEngineProfile* profile = session_.profile();
    // The page factory is used when set, otherwise a plain page; either way the view is the page's
    // parent.
    view_->setPage(pageFactory_ ? pageFactory_(profile, view_) : new QWebEnginePage(profile, view_));
    layout()->addWidget(view_);
    emit viewCreated(view_);
    if (!pendingUrl_.isEmpty()) {
        view_->load(pendingUrl_);
        pendingUrl_.clear();
    }
}
