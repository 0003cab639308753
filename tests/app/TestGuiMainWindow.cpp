/*
 * Runs the main window and its sign-in gate end to end against a local HTTP server and a temporary
 * program folder. Each test builds its own server, fixture and client, so no state carries between
 * tests. Canned login replies set the user's level, which decides whether the authoring button
 * shows. Tests also cover the start-up layout and files, page area modes, the exit question,
 * command-line packages (which wait for sign-in and unpack off the GUI thread) and the drag strip
 * along the top of the window.
 */
#include "../ClientTestSupport.h"
#include "../PackageTestSupport.h"
#include "../server/LocalHttpServer.h"

#include "app/ClientGlobals.h"
#include "app/Cp949.h"
#include "app/ExamClient.h"
#include "app/LazyWebView.h"
#include "app/MainWindowRules.h"
#include "app/TProgressForm.h"
#include "app/TfOstrelTestMain.h"
#include "authoring/TForm_MakeTest.h"
#include "exam/PageView.h"
#include "scoring/TFormScoreResult.h"
#include "server/TForm_OpenExam.h"
#include "server/TFrm_LOGIN.h"

#include <QDate>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>

// Lets the loaded-package signal argument travel in a QVariant, so the spy's recorded value can be
// read back with value<LoadedExamPackage>().
Q_DECLARE_METATYPE(LoadedExamPackage)

class TestGuiMainWindow : public QObject
{
    Q_OBJECT

private:
    // This is the upper bound for every wait on the gate or on loading, well above the delay the
    // gate itself uses.
    static constexpr int kGateTimeoutMs = 8000;

    static QString loginReply(const QString& level)
    {
        // The reply starts with "<OK>" and the level, then comma-separated fields. The id field
        // carries blanks on both sides.
        return QStringLiteral("<OK>") + level + QStringLiteral(",서울고,2,김철수,하늘학원, u01 ,G7");
    }

    // Waits for the gate to bring up the login window, then signs in with the server's answer.
    static bool signIn(ExamClient& client)
    {
        TFrm_LOGIN* login = client.login();
        // Sign-in only comes up through the gate timer after start() or after a gated button is
        // clicked, so this waits rather than checking at once.
        if (!QTest::qWaitFor([login] { return login->isVisible(); }, kGateTimeoutMs)) {
            return false;
        }
        control<QLineEdit>(login, "Ed_ID")->setText(QStringLiteral("u01"));
        control<QLineEdit>(login, "Ed_PWD")->setText(QStringLiteral("secret"));
        control<QPushButton>(login, "Btn_LOGIN")->click();
        // The window closing is not enough. The client must also record the user as signed in.
        return QTest::qWaitFor([login] { return !login->isVisible(); }, kGateTimeoutMs) &&
               client.globals().signedInUser.signedIn;
    }

    static bool cancelSignIn(ExamClient& client)
    {
        TFrm_LOGIN* login = client.login();
        if (!QTest::qWaitFor([login] { return login->isVisible(); }, kGateTimeoutMs)) {
            return false;
        }
        control<QPushButton>(login, "Btn_CANCEL")->click();
        // Cancel is expected to hide the login window right away, with no further waiting.
        return !login->isVisible();
    }

private slots:
    void startUpState()
    {
        LocalHttpServer server;
        ClientFixture fixture(server.url(QStringLiteral("/webapp/")));
        ExamClient client({QStringLiteral("zeltar-exam")});
        TfOstrelTestMain* main = client.mainWindow();
        client.start();

        const QString year = QString::number(QDate::currentDate().year());
        QVERIFY(main->windowTitle().startsWith(QStringLiteral("::: ZELTAR EXAM - ")));
        QVERIFY(main->windowTitle().contains(QStringLiteral("-") + year));
        // Passes only if the title does not contain this fixed year, unless the current year
        // happens to be that year.
        QVERIFY(year == QLatin1String("2018") || !main->windowTitle().contains(QStringLiteral("2018")));
        QVERIFY(main->windowState() & Qt::WindowMaximized);
        // The minimize button is removed while maximize is kept.
        QVERIFY(!(main->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(main->windowFlags() & Qt::WindowMaximizeButtonHint);

        QCOMPARE(control<QLabel>(main, "Lb_Subject")->text(), kChooseSubjectPrompt);
        QCOMPARE(control<QLabel>(main, "Lb_Status")->text(), QString());
        QVERIFY(!control<QPushButton>(main, "Btn_MakeTest")->isVisible());
        QCOMPARE(control<QPushButton>(main, "Btn_MakeTest")->text(), QStringLiteral("시험지 제작 (관리자 전용)"));
        QCOMPARE(control<QPushButton>(main, "Btn_SelectExam")->text(), QStringLiteral("시험문제 선택"));
        QCOMPARE(control<QPushButton>(main, "Btn_Report")->toolTip(), QStringLiteral("성적표 보기"));
        QCOMPARE(control<QPushButton>(main, "Btn_Close")->text(), QStringLiteral("끝내기"));
        QCOMPARE(control<QPushButton>(main, "Btn_Close")->toolTip(), QStringLiteral("프로그램 끝내기"));
        QVERIFY(!control<QWidget>(main, "Panel_DAPJI")->isVisible());
        QCOMPARE(control<QWidget>(main, "Panel_DAPJI")->width(), 222);
        QVERIFY(control<QWidget>(main, "Panel_PAPER")->isVisible());
        QVERIFY(!control<QWidget>(main, "Panel_PDF")->isVisible());
        QVERIFY(!control<QWidget>(main, "Panel_WWW")->isVisible());
        // A home picture is loaded even without any exam.
        QVERIFY(!control<PageView>(main, "ImageShow")->image().isNull());
        QCOMPARE(control<QWidget>(main, "Panel_TOP")->height(), 66);
        // The web view creates no view at start-up, so the web engine is not started until a page
        // is needed.
        QVERIFY(control<LazyWebView>(main, "WB1")->view() == nullptr);

        QStatusBar* status = control<QStatusBar>(main, "SB1");
        QVERIFY(status->isVisible());
        // The three panels are expected at 100, 600 and 100 pixels wide, in that order.
        const int widths[] = {100, 600, 100};
        for (int i = 0; i < 3; ++i) {
            QLabel* panel = status->findChild<QLabel*>(QStringLiteral("SB1Panel%1").arg(i));
            QVERIFY(panel);
            QCOMPARE(panel->width(), widths[i]);
            QVERIFY(panel->text().isEmpty());
        }

        QTimer* gate = control<QTimer>(main, "TimerLOGIN");
        // The gate is a single-shot 250 ms timer. The exam clock is set to 1200 ms but does not
        // run until an exam starts.
        QCOMPARE(gate->interval(), 250);
        QVERIFY(gate->isSingleShot());
        QTimer* clock = control<QTimer>(main, "TimerTEST");
        QCOMPARE(clock->interval(), 1200);
        QVERIFY(!clock->isActive());
        QVERIFY(!main->examRunning());

        const ClientGlobals& globals = client.globals();
        QCOMPARE(globals.ProgramFolder, fixture.folder());
        QCOMPARE(globals.ServerBase, server.url(QStringLiteral("/webapp/")));
        QCOMPARE(main->catalogueUrl(), server.url(QStringLiteral("/webapp/splist.php")));
        for (const char* folder : {"Data", "MakeTest", "Exam"}) {
            QVERIFY2(QFileInfo(fixture.folder() + QLatin1String(folder)).isDir(), folder);
        }
        QVERIFY(QFileInfo::exists(fixture.folder() + QStringLiteral("zeltar.ini")));
        QVERIFY(QFileInfo::exists(fixture.folder() + QStringLiteral("help.jpg")));
        // The desktop entry lands under the XDG data folder that the fixture pointed at its own
        // "xdg" subfolder.
        QVERIFY(QFileInfo::exists(fixture.home.filePath(QStringLiteral("xdg/applications/zeltar-exam.desktop"))));
        QVERIFY(!client.globals().signedInUser.signedIn);
    }

    void secondStartWritesTheAssociationAgain()
    {
        LocalHttpServer server;
        ClientFixture fixture(server.url(QStringLiteral("/webapp/")));
        {
            // The first client is destroyed at the end of this block, before the second one starts
            // on the same folder.
            ExamClient first({QStringLiteral("zeltar-exam")});
        }
        ExamClient second({QStringLiteral("zeltar-exam")});
        // The second start, where the association already exists, must show no message box at all.
        QVERIFY(MessageBoxSeam::messages().isEmpty());
        QVERIFY(QFileInfo::exists(fixture.home.filePath(QStringLiteral("xdg/mime/packages/zeltar-exam-qtz.xml"))));
    }

    void homePicturePrefersTheSchoolsOwn()
    {
        LocalHttpServer server;
        ClientFixture fixture(server.url(QStringLiteral("/webapp/")));
        QImage own(40, 30, QImage::Format_RGB32);
        own.fill(QColor(12, 200, 34));
        // The picture is saved before the client is made, so it is there when start() picks the
        // home picture.
        QVERIFY(own.save(fixture.folder() + QStringLiteral("zeltar_back.png")));
        ExamClient client({QStringLiteral("zeltar-exam")});
        client.start();
        const QImage shown = control<PageView>(client.mainWindow(), "ImageShow")->image();
        // Size and one pixel colour are enough to tell the saved 40 by 30 picture from the default
        // one.
        QCOMPARE(shown.size(), own.size());
        QCOMPARE(shown.pixelColor(5, 5), QColor(12, 200, 34));
    }

    void pageAreaModes()
    {
        LocalHttpServer server;
        ClientFixture fixture(server.url(QStringLiteral("/webapp/")));
        ExamClient client({QStringLiteral("zeltar-exam")});
        TfOstrelTestMain* main = client.mainWindow();
        client.start();
        QWidget* answers = control<QWidget>(main, "Panel_DAPJI");
        QWidget* paper = control<QWidget>(main, "Panel_PAPER");
        QWidget* pdf = control<QWidget>(main, "Panel_PDF");

        main->ShowPageArea(QStringLiteral("IMG"));
        QVERIFY(answers->isVisible() && paper->isVisible() && !pdf->isVisible());
        // "PDF" and "HTM" show the same panels. Only "HOME" hides the answer sheet.
        main->ShowPageArea(QStringLiteral("PDF"));
        QVERIFY(answers->isVisible() && !paper->isVisible() && pdf->isVisible());
        main->ShowPageArea(QStringLiteral("HTM"));
        QVERIFY(answers->isVisible() && !paper->isVisible() && pdf->isVisible());
        main->ShowPageArea(QStringLiteral("HOME"));
        QVERIFY(!answers->isVisible() && paper->isVisible() && !pdf->isVisible());
        QVERIFY(!control<QWidget>(main, "Panel_WWW")->isVisible());
    }

    void signInGateWaitsAboutASecondAndStaysResponsive()
    {
        LocalHttpServer server;
        ClientFixture fixture(server.url(QStringLiteral("/webapp/")));
        ExamClient client({QStringLiteral("zeltar-exam")});
        QElapsedTimer clock;
        clock.start();
        client.start();
        // Sign-in is not shown synchronously by start().
        QVERIFY(!client.login()->isVisible());
        bool eventsRan = false;
        // This fires while the gate is still waiting. If the gate blocked the event loop with a
        // sleep, eventsRan would stay false.
        QTimer::singleShot(500, client.mainWindow(), [&eventsRan] { eventsRan = true; });
        QTRY_VERIFY_WITH_TIMEOUT(client.login()->isVisible(), kGateTimeoutMs);
        // On failure the actual elapsed milliseconds are printed.
        QVERIFY2(clock.elapsed() >= 1200, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(eventsRan);
        // Once shown, the login window blocks input to other windows.
        QVERIFY(client.login()->windowModality() != Qt::NonModal);
    }

    void signInFillsTheWindow_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("authoring");
        // Only levels T, W and S show the authoring button. An empty level is treated like the
        // other levels.
        QTest::newRow("T") << "T" << true;
        QTest::newRow("W") << "W" << true;
        QTest::newRow("S") << "S" << true;
        QTest::newRow("A") << "A" << false;
        QTest::newRow("M") << "M" << false;
        QTest::newRow("empty") << "" << false;
    }

    void signInFillsTheWindow()
    {
        QFETCH(QString, level);
        QFETCH(bool, authoring);
        LocalHttpServer server;
        server.answerAlways(CannedResponse::text(Cp949::encode(loginReply(level))));
        ClientFixture fixture(server.url(QStringLiteral("/webapp/")));
        ExamClient client({QStringLiteral("zeltar-exam")});
        TfOstrelTestMain* main = client.mainWindow();
        client.start();
        QVERIFY(signIn(client));

        QCOMPARE(control<QLineEdit>(main, "Ed_School")->text(), QStringLiteral("서울고"));
        QCOMPARE(control<QLineEdit>(main, "Ed_Class")->text(), QStringLiteral("2"));
        QCOMPARE(control<QLineEdit>(main, "Ed_Name")->text(), QStringLiteral("김철수"));
        // The status text is built from the reply's academy and id fields. Despite the blanks
        // around the id in the reply, no blank appears before the name in brackets.
        QCOMPARE(control<QLabel>(main, "SB1Panel1")->text(), QStringLiteral("  ::: User : [하늘학원] u01(김철수)"));
        QVERIFY(control<QPushButton>(main, "Btn_SelectExam")->isEnabled());
        QVERIFY(control<QPushButton>(main, "Btn_Report")->isEnabled());
        QCOMPARE(control<QPushButton>(main, "Btn_MakeTest")->isVisible(), authoring);
    }

    void identityFieldsKeepLongValues()
    {
        LocalHttpServer server;
        // The class field has a blank inside it and must reach the edit whole.
        server.answerAlways(CannedResponse::text(Cp949::encode(QStringLiteral("<OK>A,학교,3학년 2반,김철수,a,u,g"))));
        ClientFixture fixture(server.url(QStringLiteral("/webapp/")));
        ExamClient client({QStringLiteral("zeltar-exam")});
        client.start();
        QVERIFY(signIn(client));
        QCOMPARE(control<QLineEdit>(client.mainWindow(), "Ed_Class")->text(), QStringLiteral("3학년 2반"));
    }

    void gatedButtonsBringBackTheSignIn_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::newRow("select exam") << QByteArray("Btn_SelectExam");
        QTest::newRow("make test") << QByteArray("Btn_MakeTest");
        QTest::newRow("report") << QByteArray("Btn_Report");
    }

    void gatedButtonsBringBackTheSignIn()
    {
        QFETCH(QByteArray, button);
        LocalHttpServer server;
        ClientFixture fixture(server.url(QStringLiteral("/webapp/")));
        ExamClient client({QStringLiteral("zeltar-exam")});
        client.start();
        QVERIFY(cancelSignIn(client));
        QVERIFY(!client.globals().signedInUser.signedIn);

        control<QPushButton>(client.mainWindow(), button.constData())->click();
        // The gate delays the sign-in, so right after the click it is not yet visible.
        QVERIFY(!client.login()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(client.login()->isVisible(), kGateTimeoutMs);
        // None of the three target windows opens while no one is signed in.
        QVERIFY(!client.openExam()->isVisible());
        QVERIFY(!client.makeTest()->isVisible());
        QVERIFY(!client.scoreResult()->isVisible());

        // Clicks while the sign-in is on its way do not stack further sign-ins.
        control<QPushButton>(client.mainWindow(), button.constData())->click();
        QVERIFY(cancelSignIn(client));
        // Waiting out the delay plus 500 ms proves the second click queued no sign-in of its own.
        QTest::qWait(TfOstrelTestMain::kSignInDelayMs + 500);
        QVERIFY(!client.login()->isVisible());
    }

    void gatedButtonsActOnceSignedIn()
    {
        LocalHttpServer server;
        // Level T is needed so the authoring button is shown and can be clicked.
        server.answerAlways(CannedResponse::text(Cp949::encode(loginReply(QStringLiteral("T")))));
        ClientFixture fixture(server.url(QStringLiteral("/webapp/")));
        ExamClient client({QStringLiteral("zeltar-exam")});
        client.start();
        QVERIFY(signIn(client));
        TfOstrelTestMain* main = client.mainWindow();

        // Windows with web views are left to the web tests, which alone start the web engine.
        control<QPushButton>(main, "Btn_MakeTest")->click();
        QVERIFY(client.makeTest()->isVisible());
        // The authoring window blocks input to other windows while open.
        QVERIFY(client.makeTest()->windowModality() != Qt::NonModal);
        client.makeTest()->close();
        // After closing it, a signed-in user gets no sign-in prompt.
        QTest::qWait(TfOstrelTestMain::kSignInDelayMs + 300);
        QVERIFY(!client.login()->isVisible());
    }

    void exitAsksFirst()
    {
        LocalHttpServer server;
        ClientFixture fixture(server.url(QStringLiteral("/webapp/")));
        ExamClient client({QStringLiteral("zeltar-exam")});
        TfOstrelTestMain* main = client.mainWindow();
        QSignalSpy exits(main, &TfOstrelTestMain::exitRequested);
        client.start();
        QPushButton* exit = control<QPushButton>(main, "Btn_Close");

        // Each answer is used for the next message box only. The seam records every question
        // asked, so the list grows with each click.
        MessageBoxSeam::setNextAnswer(QMessageBox::No);
        exit->click();
        QCOMPARE(MessageBoxSeam::messages(), QStringList{kExitQuestion});
        // Pins the exact question text, including its leading CR LF.
        QCOMPARE(kExitQuestion, QStringLiteral("\r\nZELTAR EXAM 프로그램을 끝내시겠습니까? (Yes/No)"));
        QVERIFY(main->isVisible());
        QCOMPARE(exits.size(), 0);

        MessageBoxSeam::setNextAnswer(QMessageBox::Yes);
        exit->click();
        QCOMPARE(MessageBoxSeam::messages().size(), 2);
        QVERIFY(!main->isVisible());
        // Only a Yes answer hides the window and emits exitRequested, and it does so once.
        QCOMPARE(exits.size(), 1);
    }

    void closingTheWindowDoesNotAsk()
    {
        LocalHttpServer server;
        ClientFixture fixture(server.url(QStringLiteral("/webapp/")));
        ExamClient client({QStringLiteral("zeltar-exam")});
        QSignalSpy exits(client.mainWindow(), &TfOstrelTestMain::exitRequested);
        client.start();
        // close() returns true and still reports an exit, without asking first.
        QVERIFY(client.mainWindow()->close());
        QVERIFY(MessageBoxSeam::messages().isEmpty());
        QCOMPARE(exits.size(), 1);
    }

    void commandLinePackageWaitsForSignIn()
    {
        LocalHttpServer server;
        server.answerAlways(CannedResponse::text(Cp949::encode(loginReply(QStringLiteral("A")))));
        ClientFixture fixture(server.url(QStringLiteral("/webapp/")));
        QTemporaryDir outside;
        // The package lives outside the program folder and has a blank in its name. The guid
        // ABCDEF0123 and 20 questions are checked after loading.
        const QString package =
            MakeTestPackage(outside.path(), QStringLiteral("시험 1.QTZ"), QStringLiteral("ABCDEF0123"), 20);
        QVERIFY(!package.isEmpty());
        ExamClient client({QStringLiteral("zeltar-exam"), package});
        QSignalSpy loaded(client.mainWindow(), &TfOstrelTestMain::examPackageLoaded);
        const QString info = fixture.folder() + QStringLiteral("Data/TestInfo.Inf");
        client.start();

        QVERIFY(cancelSignIn(client));
        // Cancelling sign-in leaves the package untouched: nothing is unpacked and no signal is
        // sent.
        QVERIFY(!QFileInfo::exists(info));
        QCOMPARE(loaded.size(), 0);

        // Any gated button brings the sign-in back. The package then loads instead of the score
        // window opening.
        control<QPushButton>(client.mainWindow(), "Btn_Report")->click();
        QVERIFY(signIn(client));
        // The package is unpacked off the GUI thread.
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kGateTimeoutMs);
        const LoadedExamPackage exam = loaded.first().first().value<LoadedExamPackage>();
        QCOMPARE(exam.packagePath, package);
        QCOMPARE(exam.content.questionCount, 20);
        QVERIFY(QFileInfo::exists(info));
        QVERIFY(QFileInfo::exists(fixture.folder() + QStringLiteral("Data/TestData.Zip")));
        // The package is also copied into DataBank under its own file name.
        QVERIFY(QFileInfo::exists(fixture.folder() + QStringLiteral("DataBank/시험 1.QTZ")));
        QCOMPARE(client.globals().ExamGuid, QStringLiteral("ABCDEF0123"));
        // Loading ends with the progress window closed and no message shown.
        QVERIFY(!client.progress()->isVisible());
        QVERIFY(MessageBoxSeam::messages().isEmpty());
        QVERIFY(!client.scoreResult()->isVisible());
    }

    void commandLineOddities_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("message");
        // An empty argument and a missing file are both ignored without a message. Only a file
        // that exists but cannot be opened as a package is reported.
        QTest::newRow("empty argument") << ""
                                        << "";
        QTest::newRow("missing file") << "/nonexistent/x.QTZ"
                                      << "";
        QTest::newRow("not a package") << "garbage"
                                       << "시험지 파일을 열 수 없습니다.";
    }

    void commandLineOddities()
    {
        QFETCH(QString, argument);
        QFETCH(QString, message);
        LocalHttpServer server;
        server.answerAlways(CannedResponse::text(Cp949::encode(loginReply(QStringLiteral("A")))));
        ClientFixture fixture(server.url(QStringLiteral("/webapp/")));
        if (argument == QLatin1String("garbage")) {
            // The rows cannot know the fixture's temporary path, so the "garbage" row is replaced
            // here by a real non-zip file inside it.
            argument = fixture.home.filePath(QStringLiteral("broken.QTZ"));
            QVERIFY(WriteTestFile(argument, "this is no zip"));
        }
        ExamClient client({QStringLiteral("zeltar-exam"), argument});
        QSignalSpy loaded(client.mainWindow(), &TfOstrelTestMain::examPackageLoaded);
        client.start();
        QVERIFY(signIn(client));
        // Waits for loading to finish, so the checks below see the final state rather than one
        // still in progress.
        QTRY_VERIFY_WITH_TIMEOUT(!client.mainWindow()->isLoading(), kGateTimeoutMs);
        QCOMPARE(loaded.size(), 0);
        QVERIFY(!QFileInfo::exists(fixture.folder() + QStringLiteral("Data/TestInfo.Inf")));
        if (message.isEmpty()) {
            QVERIFY(MessageBoxSeam::messages().isEmpty());
        } else {
            QCOMPARE(MessageBoxSeam::messages().size(), 1);
            QVERIFY(MessageBoxSeam::messages().first().contains(message));
        }
        QVERIFY(!client.progress()->isVisible());
    }

    void topThirtyPixelsDragTheWindow_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("drags");
        // y counts from the top of the window frame. The strip is pixels 0 to 29, so 29 drags and
        // 30 does not.
        QTest::newRow("near the top") << 5 << true;
        QTest::newRow("just inside") << 29 << true;
        QTest::newRow("at 30") << 30 << false;
        QTest::newRow("below") << 45 << false;
    }

    void topThirtyPixelsDragTheWindow()
    {
        QFETCH(int, y);
        QFETCH(bool, drags);
        LocalHttpServer server;
        ClientFixture fixture(server.url(QStringLiteral("/webapp/")));
        ExamClient client({QStringLiteral("zeltar-exam")});
        TfOstrelTestMain* main = client.mainWindow();
        main->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QSignalSpy dragged(main, &TfOstrelTestMain::windowDragStarted);
        QWidget* topBar = control<QWidget>(main, "Panel_TOP");
        // Adds the bar's offset inside the window to the title bar height. For example, with the
        // bar at 0 and a 20 pixel title bar, y = 29 becomes 9 inside the bar.
        const int frameOffset =
            topBar->mapTo(main, QPoint(0, 0)).y() + (main->geometry().top() - main->frameGeometry().top());
        QTest::mousePress(topBar, Qt::LeftButton, {}, QPoint(topBar->width() / 2 - 150, y - frameOffset));
        // A press inside the strip emits windowDragStarted exactly once. A press below it emits
        // nothing.
        QCOMPARE(dragged.size(), drags ? 1 : 0);
    }
};

// The main window and its dialogs need a full QApplication.
QTEST_MAIN(TestGuiMainWindow)
#include "TestGuiMainWindow.moc"
