#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class WebSession;

/// The place of a web view in a window. The view itself is made when the place is first shown,
/// on the session's shared profile; an address asked for before then loads at that moment.
class LazyWebView : public QWidget
{
    Q_OBJECT

public:
    /// Makes the page of the view, for windows that watch its navigation.
    using PageFactory = std::function<QWebEnginePage*(QWebEngineProfile* profile, QObject* parent)>;

    explicit LazyWebView(WebSession& session, QWidget* parent = nullptr);

    /// Loads the address now when the view exists, otherwise when it is first shown.
    void navigate(const QUrl& url);
    void setPageFactory(PageFactory factory) { pageFactory_ = std::move(factory); }

    /// The view, or null before the first showing.
    QWebEngineView* view() const { return view_; }
    /// The address waiting for the view; empty once it has been handed over.
    QUrl pendingUrl() const { return pendingUrl_; }

signals:
    void viewCreated(QWebEngineView* view);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createView();

    WebSession& session_;
    PageFactory pageFactory_;
    QWebEngineView* view_ = nullptr;
    QUrl pendingUrl_;
};
