/*
 * Checks the client's dialogs as built, without a server that answers and without showing most of
 * them. One ExamClient is made for the whole run, so every test sees the same windows, and some
 * tests leave them opened or closed for the ones after. Data-driven rows pin each window's
 * caption, size, resizability and each named control's text and hidden state. Separate tests check
 * the authoring lists and grid, the URL timers, and how the guide, progress and subjective-answer
 * dialogs report their results.
 */
#include "../ClientTestSupport.h"

#include "app/ExamClient.h"
#include "app/TProgressForm.h"
#include "app/TfOstrelTestMain.h"
#include "authoring/TForm_MakeTest.h"
#include "exam/TFormGuide.h"
#include "exam/TForm_Answer.h"
#include "scoring/TFormScoreResult.h"
#include "server/TForm_OpenExam.h"
#include "server/TFrm_LOGIN.h"
#include "server/TJoin_Form.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace {

// The text a control shows: a button's or label's caption, an edit's text, a combo box's text.
QString shownText(const QWidget* widget)
{
    // Each cast is tried in turn. Any other widget type gives an empty string, so a row naming one
    // can only match empty text.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->text();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        return combo->currentText();
    }
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(widget)) {
        return memo->toPlainText();
    }
    return {};
}

} // namespace

class TestGuiClientWindows : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ClientFixture> fixture_;
    std::unique_ptr<ExamClient> client_;

    QWidget* window(const QString& name) const
    {
        // The hash is rebuilt on each call. An unknown name gives a null pointer through
        // QHash::value.
        const QHash<QString, QWidget*> windows{
            {QStringLiteral("main"), client_->mainWindow()}, {QStringLiteral("score"), client_->scoreResult()},
            {QStringLiteral("make"), client_->makeTest()},   {QStringLiteral("login"), client_->login()},
            {QStringLiteral("guide"), client_->guide()},     {QStringLiteral("progress"), client_->progress()},
            {QStringLiteral("open"), client_->openExam()},   {QStringLiteral("answer"), client_->answer()},
            {QStringLiteral("join"), client_->join()}};
        return windows.value(name);
    }

private slots:
    void initTestCase()
    {
        // The fixture must come first: it sets the environment variables and the settings file
        // that the client reads when it is constructed.
        fixture_ = std::make_unique<ClientFixture>(QStringLiteral("http://127.0.0.1:9/webapp/"));
        // The list stands for the program's command line, holding only the program name and no
        // package argument.
        client_ = std::make_unique<ExamClient>(QStringList{QStringLiteral("zeltar-exam")});
    }

    void cleanupTestCase()
    {
        // The client goes before the fixture, whose destructor deletes the program folder and
        // clears the message box answers.
        client_.reset();
        fixture_.reset();
    }

    void windowsAreMadeInOrder()
    {
        QList<QWidget*> dialogs;
        // children() lists the main window's children in the order they were added, so this order
        // is the order the dialogs were created in.
        for (QObject* child : client_->mainWindow()->children()) {
            if (auto* dialog = qobject_cast<QDialog*>(child)) {
                dialogs.append(dialog);
            }
        }
        const QList<QWidget*> expected{client_->scoreResult(), client_->makeTest(), client_->login(), client_->guide(),
                                       client_->progress(),    client_->openExam(), client_->answer()};
        QCOMPARE(dialogs, expected);
        // The registration dialog belongs to the login dialog, which is why it is absent from the
        // main window's list above.
        QCOMPARE(client_->join()->parent(), client_->login());
        for (QWidget* each : expected) {
            QVERIFY(!each->isVisible());
        }
    }

    void captionsAndSizes_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("score report") << "score"
                                      << "::: 성적표 확인" << QSize(808, 549) << true;
        QTest::newRow("authoring") << "make"
                                   << ":: 시험지 만들기" << QSize(900, 652) << false;
        QTest::newRow("login") << "login"
                               << "::: 로그인" << QSize(472, 251) << true;
        QTest::newRow("guide") << "guide"
                               << "::: 시험 안내" << QSize(587, 377) << true;
        QTest::newRow("progress") << "progress"
                                  << ":::진행상태" << QSize(447, 169) << true;
        QTest::newRow("exam selection") << "open"
                                        << ":: 시험지 선택" << QSize(852, 588) << true;
        QTest::newRow("subjective answer") << "answer"
                                           << ":: 주관식 입력" << QSize(763, 84) << true;
        QTest::newRow("registration") << "join"
                                      << ":: 회원 가입" << QSize(954, 648) << false;
    }

    void captionsAndSizes()
    {
        QFETCH(QString, window);
        QFETCH(QSize, size);
        QFETCH(bool, fixed);
        QWidget* shown = this->window(window);
        QVERIFY(shown);
        QTEST(shown->windowTitle(), "caption");
        QCOMPARE(shown->size(), size);
        // Fixed means the minimum and maximum sizes are equal. Only the authoring and registration
        // windows can be resized.
        QCOMPARE(shown->minimumSize() == shown->maximumSize(), fixed);
    }

    void controls_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hidden");
        // Row names come out as "window control", for example "main Btn_Close". The hidden flag
        // defaults to false.
        const auto row = [](const char* window, const char* control, const QString& text, bool hidden = false) {
            QTest::addRow("%s %s", window, control)
                << QString::fromLatin1(window) << QString::fromLatin1(control) << text << hidden;
        };
        row("main", "Lb_Subject", QStringLiteral("* 먼저 시험과목을 선택하세요."));
        row("main", "Btn_MakeTest", QStringLiteral("시험지 제작 (관리자 전용)"), true);
        row("main", "Btn_SelectExam", QStringLiteral("시험문제 선택"));
        row("main", "Btn_Report", QStringLiteral("성적표 보기"));
        row("main", "Btn_Close", QStringLiteral("끝내기"));
        row("main", "Label12", QStringLiteral("소 속"));
        row("main", "Label14", QStringLiteral("반 명"));
        row("main", "Label16", QStringLiteral("이 름"));
        row("main", "Btn_Zoom1", QStringLiteral("1:1"));
        row("main", "Btn_ZoomPage", QStringLiteral("Page"));
        row("main", "Lb_Page", QStringLiteral("1/1"));
        row("main", "Lb_Time", QStringLiteral("00:00:00"));
        row("main", "Btn_CheckScore", QStringLiteral("   답안지 제출"));
        row("score", "Label2", QStringLiteral("* 학습내역 확인"));
        row("score", "Btn_Score", QStringLiteral("성적표 보기"));
        row("score", "Btn_History", QStringLiteral("학습내역 보기"));
        row("score", "Btn_Close", QStringLiteral("닫 기"));
        row("make", "Label2", QStringLiteral("* 시험지 만들기"));
        row("make", "Btn_New", QStringLiteral("새로 만들기"));
        row("make", "Btn_Open", QStringLiteral("불러오기"));
        row("make", "Btn_Save", QStringLiteral("파일 저장"));
        row("make", "Btn_Close", QStringLiteral("닫 기"));
        row("make", "Btn_Upload", QStringLiteral("서버로 업로드"));
        row("make", "Ed_Title", QStringLiteral("시험지 제목을 입력하세요."));
        row("make", "CB_Grade", QStringLiteral("대상 학년"));
        row("make", "CB_Cat", QStringLiteral("시험 분류"));
        row("make", "CB_QNo", QStringLiteral("50"));
        row("make", "CB_QTime", QStringLiteral("60분"));
        row("make", "CB_ANo", QStringLiteral("4지선다형"));
        row("make", "Btn_AddTestImage", QStringLiteral("파일 등록하기"));
        row("make", "Ed_Audio", QStringLiteral("오디오 파일 입력 (필요시)"));
        row("make", "sBitBtn4", QStringLiteral("파일 선택"));
        row("make", "Ed_Study", QStringLiteral("문제 해설지 파일 입력"));
        row("make", "Btn_Study", QStringLiteral("파일 선택"));
        row("make", "Memo_Message", QStringLiteral("학생 전달 사항을 입력해주세요."));
        row("make", "Ed_Subject", QStringLiteral("과목명을 입력하세요."), true);
        row("make", "Lb_Status", QStringLiteral("시험지 출제하기"), true);
        row("make", "BitBtn1", QStringLiteral("test GUID"), true);
        row("guide", "Label2", QStringLiteral("* 시험 안내 사항 입니다."));
        row("guide", "Lb_Msg", QStringLiteral("전달사항을 읽은 다음   [시험 시작] 버튼을 클릭하면 시험이 시작됩니다."));
        row("guide", "sLabel1", QStringLiteral(":: 전달사항"));
        row("guide", "Btn_Start", QStringLiteral(" 시험 시작"));
        row("guide", "Btn_Cancel", QStringLiteral(" 시험 중단"));
        row("progress", "Msg1", QStringLiteral("잠시만 기다리세요.."));
        row("progress", "Btn_Progress", QStringLiteral(" 진 행"));
        row("progress", "Btn_Close", QStringLiteral(" 닫 기"));
        row("open", "Label2", QStringLiteral("* 시험지 선택"));
        row("open", "Btn_OpenServer", QStringLiteral("서버에서 가져오기"), true);
        row("open", "sBitBtn1", QStringLiteral("파일 열기"));
        row("open", "sBitBtn2", QStringLiteral("닫기"));
        row("open", "sPanel_Download", QStringLiteral("시험지 데이터를 다운로드 하고 있습니다."), true);
        row("answer", "Btn_PageNext", QStringLiteral("입력"));
        row("answer", "sBitBtn1", QStringLiteral("닫기"));
        row("join", "Label2", QStringLiteral("* 회원 가입"));
        row("join", "sBitBtn2", QStringLiteral("돌아가기"));
    }

    void controls()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(bool, hidden);
        QWidget* shown = this->window(window);
        // Controls are looked up by objectName anywhere below the window, not only among its
        // direct children.
        QWidget* widget = shown->findChild<QWidget*>(control);
        QVERIFY2(widget, qPrintable(control));
        QTEST(shownText(widget), "text");
        // isHidden reports an explicit hide even though the window itself was never shown.
        // isVisible would be false for every control here.
        QCOMPARE(widget->isHidden(), hidden);
    }

    void authoringLists()
    {
        QWidget* make = client_->makeTest();
        auto* grade = control<QComboBox>(make, "CB_Grade");
        // Eleven grade entries, checked only at the first and last positions. The box is editable,
        // so other grades can be typed.
        QCOMPARE(grade->count(), 11);
        QCOMPARE(grade->itemText(0), QStringLiteral("수능"));
        QCOMPARE(grade->itemText(10), QStringLiteral("초3"));
        QCOMPARE(grade->maxVisibleItems(), 16);
        QVERIFY(grade->isEditable());
        // The category list starts empty.
        QCOMPARE(control<QComboBox>(make, "CB_Cat")->count(), 0);
        QVERIFY(!control<QComboBox>(make, "CB_ANo")->isEditable());
        QCOMPARE(control<QComboBox>(make, "CB_QTime")->count(), 6);
        QCOMPARE(control<QLineEdit>(make, "Ed_Title")->maxLength(), 100);
        QCOMPARE(control<QLineEdit>(make, "Ed_Subject")->maxLength(), 50);

        auto* grid = control<QTableWidget>(make, "AdvStringGrid1");
        // Rows are numbered 1 to 50 in column 0, which cannot be edited.
        QCOMPARE(grid->rowCount(), 50);
        QCOMPARE(grid->columnCount(), 3);
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("문제번호"));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("문제형식"));
        QCOMPARE(grid->horizontalHeaderItem(2)->text(), QStringLiteral("정답"));
        QCOMPARE(grid->columnWidth(0), 60);
        QCOMPARE(grid->columnWidth(1), 130);
        QCOMPARE(grid->rowHeight(0), 22);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("1"));
        QCOMPARE(grid->item(49, 0)->text(), QStringLiteral("50"));
        QVERIFY(!(grid->item(0, 0)->flags() & Qt::ItemIsEditable));
    }

    void timersOfTheWindows()
    {
        // Both the exam selection and registration windows own a 10 ms URL timer, and neither is
        // running after construction.
        for (QWidget* owner : {static_cast<QWidget*>(client_->openExam()), static_cast<QWidget*>(client_->join())}) {
            auto* timer = owner->findChild<QTimer*>(QStringLiteral("TimerURLOpen"));
            QVERIFY(timer);
            QCOMPARE(timer->interval(), 10);
            QVERIFY(!timer->isActive());
        }
    }

    void guideReportsTheStartChoice_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<bool>("start");
        // The two rows run one after the other on the same shared guide window.
        QTest::newRow("start") << QByteArray("Btn_Start") << true;
        QTest::newRow("cancel") << QByteArray("Btn_Cancel") << false;
    }

    void guideReportsTheStartChoice()
    {
        QFETCH(QByteArray, button);
        QFETCH(bool, start);
        TFormGuide* guide = client_->guide();
        // Only the first line is checked below, so how the CR LF break is shown is left open.
        guide->setMessage(QStringLiteral("첫 줄\r\n둘째 줄"));
        guide->open();
        // Opening clears any earlier choice. Without that, the second row would see the first
        // row's "start".
        QVERIFY(!guide->startChosen());
        control<QAbstractButton>(guide, button.constData())->click();
        QVERIFY(!guide->isVisible());
        QCOMPARE(guide->startChosen(), start);
        QVERIFY(control<QPlainTextEdit>(guide, "MemoMSG")->isReadOnly());
        QVERIFY(control<QPlainTextEdit>(guide, "MemoMSG")->toPlainText().startsWith(QStringLiteral("첫 줄")));

        guide->open();
        QVERIFY(!guide->startChosen());
        // Closing without either button counts as not starting.
        guide->close();
        QVERIFY(!guide->startChosen());
    }

    void progressProtocol()
    {
        TProgressForm* progress = client_->progress();
        auto* bar = control<QProgressBar>(progress, "PB1");
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        // The progress window shows without blocking input to other windows and stays on top.
        progress->showProgress(QStringLiteral("시험지 데이터를 준비중 입니다.."), 20);
        QVERIFY(progress->isVisible());
        QVERIFY(!progress->isModal());
        QCOMPARE(progress->windowModality(), Qt::NonModal);
        QVERIFY(progress->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(bar->text(), QStringLiteral("시험지 데이터를 준비중 입니다.."));
        QCOMPARE(bar->value(), 20);
        QVERIFY(bar->isTextVisible());
        QVERIFY(bar->font().bold());
        // A value above the bar's maximum of 100 is expected to show as 100.
        progress->showProgress(QStringLiteral("다운로드"), 150);
        QCOMPARE(bar->value(), 100);
        QCOMPARE(bar->text(), QStringLiteral("다운로드"));
        // Both buttons stay disabled while progress is shown.
        QVERIFY(!control<QAbstractButton>(progress, "Btn_Progress")->isEnabled());
        QVERIFY(!control<QAbstractButton>(progress, "Btn_Close")->isEnabled());
        progress->close();
        QVERIFY(!progress->isVisible());
    }

    void answerDialogKeys()
    {
        TForm_Answer* answer = client_->answer();
        answer->open();
        QVERIFY(control<QPushButton>(answer, "Btn_PageNext")->isDefault());
        // Return in the edit fires the default button, which accepts the dialog.
        QTest::keyClick(control<QLineEdit>(answer, "Ed_Answer"), Qt::Key_Return);
        QVERIFY(!answer->isVisible());
        QCOMPARE(answer->result(), int(QDialog::Accepted));
        answer->open();
        // Escape rejects the dialog.
        QTest::keyClick(control<QLineEdit>(answer, "Ed_Answer"), Qt::Key_Escape);
        QVERIFY(!answer->isVisible());
        QCOMPARE(answer->result(), int(QDialog::Rejected));
    }
};

// The dialogs are widgets, so a full QApplication is required.
QTEST_MAIN(TestGuiClientWindows)
#include "TestGuiClientWindows.moc"
