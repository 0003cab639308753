#pragma once

// The whole client against the real server, driven the way a student or teacher drives it: the
// login window, the selection window's catalogue page, the answer sheet and the web pages.

#include "../ClientTestSupport.h"

#include "WebAppProcess.h"

#include "app/ClientGlobals.h"
#include "app/ExamClient.h"
#include "app/LazyWebView.h"
#include "app/TfOstrelTestMain.h"
#include "server/TForm_OpenExam.h"
#include "server/TFrm_LOGIN.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <memory>
#include <optional>

namespace live {

inline constexpr int kWaitMs = 30000;

/// Saves the window into the folder named by ZELTAR_SCREENSHOTS; does nothing when it is unset.
inline bool SaveScreenshot(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("ZELTAR_SCREENSHOTS");
    if (folder.isEmpty()) {
        return true;
    }
    QDir().mkpath(folder);
    // Web pages paint a moment after their load has finished.
    QTest::qWait(1500);
    return window->grab().save(folder + u'/' + name);
}

/// The page's plain text once it contains the needle; what it last held otherwise.
inline QString WaitForPageText(const LazyWebView* place, const QString& needle)
{
    QString text;
    (void)QTest::qWaitFor(
        [&] {
            QWebEngineView* view = place->view();
            if (view == nullptr) {
                return false;
            }
            auto result = std::make_shared<std::optional<QString>>();
            view->page()->toPlainText([result](const QString& plain) { *result = plain; });
            if (!QTest::qWaitFor([&result] { return result->has_value(); }, 5000)) {
                return false;
            }
            text = **result;
            return text.contains(needle);
        },
        kWaitMs);
    return text;
}

/// One run of the client: its own program folder, pointed at the server.
class LiveClient
{
public:
    explicit LiveClient(const QString& serverBase, const QStringList& arguments = {QStringLiteral("zeltar-exam")})
        : fixture_(serverBase), client_(std::make_unique<ExamClient>(arguments))
    {
    }

    /// Ends this run of the client and starts the next one in the same program folder.
    void restart(const QStringList& arguments = {QStringLiteral("zeltar-exam")})
    {
        client_.reset();
        client_ = std::make_unique<ExamClient>(arguments);
    }

    ExamClient& client() { return *client_; }
    TfOstrelTestMain* main() const { return client_->mainWindow(); }
    QString folder() const { return fixture_.folder(); }

    void show()
    {
        main()->resize(1280, 900);
        client_->start();
    }

    /// Waits for the sign-in gate's login window and signs in through it.
    bool signIn(const QString& id, const QString& password)
    {
        TFrm_LOGIN* login = client_->login();
        if (!QTest::qWaitFor([login] { return login->isVisible(); }, kWaitMs)) {
            return false;
        }
        control<QLineEdit>(login, "Ed_ID")->setText(id);
        control<QLineEdit>(login, "Ed_PWD")->setText(password);
        QTest::mouseClick(control<QPushButton>(login, "Btn_LOGIN"), Qt::LeftButton);
        return QTest::qWaitFor([login] { return !login->isVisible(); }, kWaitMs) &&
               client_->globals().signedInUser.signedIn;
    }

    /// Opens the selection window from the main window and waits for the catalogue page.
    QWebEnginePage* openCatalogue()
    {
        QTest::mouseClick(control<QPushButton>(main(), "Btn_SelectExam"), Qt::LeftButton);
        TForm_OpenExam* selection = client_->openExam();
        if (!QTest::qWaitFor([selection] { return selection->isVisible(); }, kWaitMs)) {
            return nullptr;
        }
        auto* place = control<LazyWebView>(selection, "WB2");
        if (!QTest::qWaitFor([place] { return place->view() != nullptr; }, kWaitMs)) {
            return nullptr;
        }
        QSignalSpy loaded(place->view(), &QWebEngineView::loadFinished);
        if (!loaded.wait(kWaitMs) || !loaded.first().at(0).toBool()) {
            return nullptr;
        }
        return place->view()->page();
    }

    /// Clicks the catalogue's package link with that title and waits for the guide.
    bool takePackageLink(QWebEnginePage* page, const QString& title)
    {
        QSignalSpy done(client_->openExam(), &TForm_OpenExam::packageLinkDone);
        page->runJavaScript(QStringLiteral("for (const a of document.querySelectorAll('a[href*=\"filename=\"]'))"
                                           "  if (a.textContent.trim() === '%1') { a.click(); break; }")
                                .arg(title));
        return done.wait(kWaitMs) && done.first().at(0).toBool();
    }

    /// The choice circles of a question, choice 1 first.
    QList<QLabel*> circles(int question) const
    {
        QList<QLabel*> row;
        for (QLabel* label : sheet()->findChildren<QLabel*>()) {
            if (label->property("hint").isValid() && label->property("tag").toInt() == 10 * question) {
                row.append(label);
            }
        }
        std::sort(row.begin(), row.end(),
                  [](QLabel* a, QLabel* b) { return a->property("hint").toInt() < b->property("hint").toInt(); });
        return row;
    }

    QLineEdit* subjectiveEdit(int question) const
    {
        for (QLineEdit* edit : sheet()->findChildren<QLineEdit*>()) {
            if (edit->property("tag").toInt() == 10 * question) {
                return edit;
            }
        }
        return nullptr;
    }

    void markChoice(int question, int choice) const
    {
        const QList<QLabel*> row = circles(question);
        if (choice >= 1 && choice <= row.size()) {
            QTest::mouseClick(row.at(choice - 1), Qt::LeftButton);
        }
    }

private:
    QWidget* sheet() const { return control<QScrollArea>(main(), "ScrollBox1")->widget(); }

    ClientFixture fixture_;
    std::unique_ptr<ExamClient> client_;
};

} // namespace live
