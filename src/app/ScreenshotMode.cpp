/*
 * Saves two documentation pictures of the client. It sizes, shows and grabs the main window, then
 * waits until the login window becomes visible and grabs that as well. Every wait keeps processing
 * events in short slices, so timers, layouts and paints go on while this function polls.
 */
#include "ScreenshotMode.h"

#include "app/ExamClient.h"
#include "app/TfOstrelTestMain.h"
#include "server/TFrm_LOGIN.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>
#include <QThread>

#include <functional>

namespace {

// Polls the condition, processing events for up to 50 ms and then sleeping 10 ms each round, until
// it holds (true) or the deadline passes (false). The condition is checked before the deadline, so
// a condition that already holds returns true even with a zero timeout.
bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

void settle()
{
    // The condition never holds, so this is a fixed 300 ms wait that keeps handling events, giving
    // layouts and paints time to finish before a grab.
    waitFor([] { return false; }, 300);
}

} // namespace

bool SaveScreenshots(ExamClient& client, const QString& folder)
{
    QDir().mkpath(folder);
    TfOstrelTestMain* main = client.mainWindow();
    main->resize(1191, 861);
    main->show();
    settle();
    bool saved = main->grab().save(QDir(folder).filePath(QStringLiteral("main-window.png")));

    TFrm_LOGIN* login = client.login();
    // Nothing here opens the login window. If it does not become visible within 5 s, the function
    // returns false without a second picture, even when the first one was written.
    if (!waitFor([login] { return login->isVisible(); }, 5000)) {
        return false;
    }
    settle();
    // `&& saved` carries a failed first save into the result, so the function returns true only
    // when both pictures were written.
    saved = login->grab().save(QDir(folder).filePath(QStringLiteral("login-window.png"))) && saved;
    login->reject();
    main->close();
    return saved;
}
