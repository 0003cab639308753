/*
 * The client's main window. It holds a top bar; a work area that switches between the page
 * picture, a PDF view and a web view; an answer panel with identity boxes, zoom and paging
 * buttons, a clock and a scrollable answer sheet; and a status bar. Control runs from showing the
 * window, through a timed sign-in, to loading an exam package on a worker thread, then a guide
 * dialog, the running exam, and finally the submission. The submission scores the sheet and
 * uploads the record while a local event loop waits. Exam state lives in session_, which most
 * handlers read through controlState; the other dialogs arrive through attachWindows and may be
 * null.
 */
#include "TfOstrelTestMain.h"

#include "app/ClientArtwork.h"
#include "app/ClientGlobals.h"
#include "app/FileAssociation.h"
#include "app/FileDialogs.h"
#include "app/LazyWebView.h"
#include "app/MainWindowRules.h"
#include "app/MessageBoxes.h"
#include "app/ProgramFolder.h"
#include "app/TProgressForm.h"
#include "authoring/TForm_MakeTest.h"
#include "exam/AnswerSheetLayout.h"
#include "exam/AnswerSheetRules.h"
#include "exam/ChoiceCircles.h"
#include "exam/PagePictureFiles.h"
#include "exam/PageView.h"
#include "exam/TFormGuide.h"
#include "exam/TForm_Answer.h"
#include "exam/ZoomRules.h"
#include "scoring/ScoreUploadForm.h"
#include "scoring/ScoreUploadMessages.h"
#include "scoring/ScoreUploader.h"
#include "scoring/TFormScoreResult.h"
#include "server/ServerClient.h"
#include "server/ServerEndpoints.h"
#include "server/TForm_OpenExam.h"
#include "server/TFrm_LOGIN.h"

#include <QApplication>
#include <QAudioOutput>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {

// Gives the top-bar buttons a shared look. A negative image index means a caption without an icon,
// as for the make-test button.
QPushButton* topButton(const char* name, const QString& caption, int imageIndex, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    if (imageIndex >= 0) {
        button->setIcon(ClientArtwork::buttonImage(imageIndex));
        button->setIconSize(QSize(24, 24));
    }
    button->setMinimumHeight(42);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Answer-panel buttons are placed by absolute geometry rather than a layout, and carry a dynamic
// "compact" property set to true.
QPushButton* panelButton(const char* name, const QString& caption, int imageIndex, const QString& hint,
                         const QRect& place, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    if (imageIndex >= 0) {
        button->setIcon(ClientArtwork::buttonImage(imageIndex));
        button->setIconSize(QSize(18, 18));
    }
    button->setToolTip(hint);
    button->setCursor(Qt::PointingHandCursor);
    button->setGeometry(place);
    button->setProperty("compact", true);
    return button;
}

// The font lists several families, so a later one is used where an earlier one is not installed.
// adjustSize runs after the font is set, so the label fits its text in that font.
QLabel* identityLabel(const char* name, const QString& text, const QPoint& place, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setFamilies({QStringLiteral("돋움"), QStringLiteral("Dotum"), QStringLiteral("NanumGothic")});
    font.setPixelSize(11);
    label->setFont(font);
    label->move(place);
    label->adjustSize();
    return label;
}

// Read-only: filled from the sign-in only. No length limit, which would cut what the server sent.
QLineEdit* identityEdit(const char* name, const QRect& place, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setGeometry(place);
    return edit;
}

/// `OD1`'s filter.
const QString kPackageFilter = QStringLiteral("ZELTAR 시험지 (*.QTZ *.qtz)");
// These are dynamic property names. "tag" holds the layout's tag on every sheet label, box and
// circle. "hint" holds the choice number and is set on circles only, which is how eventFilter
// tells a circle from other labels.
const char* const kTagProperty = "tag";
const char* const kHintProperty = "hint";
const QColor kSheetBackground(249, 249, 249);

QFrame* namedFrame(const char* name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    return frame;
}

} // namespace

// All widgets are built before the timers and the uploader. FormCreate runs last because it writes
// into Lb_Subject, stops TimerTEST and configures scoreUploader_.
TfOstrelTestMain::TfOstrelTestMain(ClientServices services, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      services_(services)
{
    setObjectName(QStringLiteral("fOstrelTestMain"));
    setWindowTitle(kMainWindowCaption);
    setWindowIcon(QIcon(ClientArtwork::emblem(64)));
    resize(1191, 861);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar());
    layout->addWidget(buildWorkArea(), 1);
    setCentralWidget(central);
    buildStatusBar();

    // Sign-in runs through two single-shot timers: 250 ms on TimerLOGIN, then kSignInDelayMs on
    // signInDelay_, before the login window opens.
    TimerLOGIN = new QTimer(this);
    TimerLOGIN->setObjectName(QStringLiteral("TimerLOGIN"));
    TimerLOGIN->setInterval(250);
    TimerLOGIN->setSingleShot(true);
    connect(TimerLOGIN, &QTimer::timeout, this, &TfOstrelTestMain::TimerLOGINTimer);
    signInDelay_ = new QTimer(this);
    signInDelay_->setInterval(kSignInDelayMs);
    signInDelay_->setSingleShot(true);
    connect(signInDelay_, &QTimer::timeout, this, &TfOstrelTestMain::showSignInWindow);
    // Repeats every 1.2 s while started and only refreshes the clock text. applyControlState
    // starts and stops it.
    TimerTEST = new QTimer(this);
    TimerTEST->setObjectName(QStringLiteral("TimerTEST"));
    TimerTEST->setInterval(1200);
    connect(TimerTEST, &QTimer::timeout, this, &TfOstrelTestMain::TimerTESTTimer);

    scoreUploader_ = new ScoreUploader(services_.server, this);
    // Handed to SubmitAnswerSheet in Btn_CheckScoreClick as the way to upload a scored record with
    // its exam.
    scoreUpload_ = [this](const ScoreRecord& record, const TestInfoType& exam) {
        uploadScore(record, exam);
    };

    FormCreate();
}

void TfOstrelTestMain::attachWindows(const ClientWindows& windows)
{
    // The dialogs may be null, and each use of windows_ in this window checks for that. The score
    // window's resend request is connected here.
    windows_ = windows;
    if (windows_.scoreResult != nullptr) {
        connect(windows_.scoreResult, &TFormScoreResult::sendKeptRequested, this, &TfOstrelTestMain::sendKeptScores);
    }
}

TfOstrelTestMain::~TfOstrelTestMain()
{
    // The worker writes into the working folder; it must be done before the folder's owner goes.
    unpacking_.waitForFinished();
    StopPdfViewer();
}

QWidget* TfOstrelTestMain::buildTopBar()
{
    Panel_TOP = namedFrame("Panel_TOP", this);
    Panel_TOP->setFixedHeight(66);

    Image32LOGO = new QLabel(Panel_TOP);
    Image32LOGO->setObjectName(QStringLiteral("Image32LOGO"));
    Image32LOGO->setPixmap(ClientArtwork::emblem(44));
    Image32LOGO->setCursor(Qt::PointingHandCursor);
    Image1 = new QLabel(Panel_TOP);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ClientArtwork::banner(false));

    ImgTopStatus = namedFrame("ImgTopStatus", Panel_TOP);
    Lb_Subject = new QLabel(ImgTopStatus);
    Lb_Subject->setObjectName(QStringLiteral("Lb_Subject"));
    Lb_Subject->setFixedWidth(401);
    Lb_Status = new QLabel(QStringLiteral("준비중"), ImgTopStatus);
    Lb_Status->setObjectName(QStringLiteral("Lb_Status"));
    Lb_Status->setAlignment(Qt::AlignCenter);
    Lb_Status->setMinimumWidth(90);
    auto* statusRow = new QHBoxLayout(ImgTopStatus);
    statusRow->setContentsMargins(14, 4, 14, 4);
    statusRow->addWidget(Lb_Subject);
    statusRow->addWidget(Lb_Status);

    // Hidden until sign-in. applySignedInUser shows it only for user levels that
    // ShowsMakeTestButton accepts.
    Btn_MakeTest = topButton("Btn_MakeTest", QStringLiteral("시험지 제작 (관리자 전용)"), -1, Panel_TOP);
    Btn_MakeTest->setVisible(false);
    Btn_SelectExam = topButton("Btn_SelectExam", QStringLiteral("시험문제 선택"), 8, Panel_TOP);
    Btn_Report = topButton("Btn_Report", QStringLiteral("성적표 보기"), 10, Panel_TOP);
    Btn_Report->setToolTip(QStringLiteral("성적표 보기"));
    Btn_Close = topButton("Btn_Close", QStringLiteral("끝내기"), 12, Panel_TOP);
    Btn_Close->setToolTip(QStringLiteral("프로그램 끝내기"));

    auto* row = new QHBoxLayout(Panel_TOP);
    row->setContentsMargins(14, 5, 14, 5);
    row->setSpacing(10);
    row->addWidget(Image32LOGO);
    row->addWidget(Image1);
    row->addSpacing(12);
    row->addWidget(ImgTopStatus);
    row->addStretch(1);
    for (QPushButton* button : {Btn_MakeTest, Btn_SelectExam, Btn_Report, Btn_Close}) {
        row->addWidget(button);
    }

    connect(Btn_SelectExam, &QPushButton::clicked, this, &TfOstrelTestMain::Btn_SelectExamClick);
    connect(Btn_MakeTest, &QPushButton::clicked, this, &TfOstrelTestMain::Btn_MakeTestClick);
    connect(Btn_Report, &QPushButton::clicked, this, &TfOstrelTestMain::Btn_ReportClick);
    connect(Btn_Close, &QPushButton::clicked, this, &TfOstrelTestMain::Btn_CloseClick);
    return Panel_TOP;
}

QWidget* TfOstrelTestMain::buildWorkArea()
{
    Panel_WORK = namedFrame("Panel_WORK", this);

    Panel_PAPER = namedFrame("Panel_PAPER", Panel_WORK);
    ImageShow = new PageView(Panel_PAPER);
    ImageShow->setObjectName(QStringLiteral("ImageShow"));
    // The filter on the viewport routes wheel, press, move and release events to this window's
    // panning and zoom handling instead of the view's own.
    ImageShow->viewport()->installEventFilter(this);
    auto* paperLayout = new QVBoxLayout(Panel_PAPER);
    paperLayout->setContentsMargins(0, 0, 0, 0);
    paperLayout->addWidget(ImageShow);

    Panel_PDF = namedFrame("Panel_PDF", Panel_WORK);
    Panel_PDF->setVisible(false);
    // The view sits in a layout, so it keeps filling the panel whatever its size.
    auto* pdfLayout = new QVBoxLayout(Panel_PDF);
    pdfLayout->setContentsMargins(0, 0, 0, 0);

    Panel_WWW = namedFrame("Panel_WWW", Panel_WORK);
    WB1 = new LazyWebView(services_.web, Panel_WWW);
    WB1->setObjectName(QStringLiteral("WB1"));
    auto* wwwLayout = new QVBoxLayout(Panel_WWW);
    wwwLayout->setContentsMargins(0, 0, 0, 0);
    wwwLayout->addWidget(WB1);
    Panel_WWW->setVisible(false);

    auto* row = new QHBoxLayout(Panel_WORK);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The three page panels share the stretch. In the code here only one of them is visible at a
    // time, so that panel fills the space beside the fixed-width answer panel.
    row->addWidget(Panel_PAPER, 1);
    row->addWidget(Panel_PDF, 1);
    row->addWidget(Panel_WWW, 1);
    row->addWidget(buildAnswerPanel());
    return Panel_WORK;
}

QWidget* TfOstrelTestMain::buildAnswerPanel()
{
    Panel_DAPJI = namedFrame("Panel_DAPJI", Panel_WORK);
    Panel_DAPJI->setFixedWidth(222);
    Panel_DAPJI->setFrameShadow(QFrame::Sunken);

    identityLabel("Label12", QStringLiteral("소 속"), QPoint(15, 15), Panel_DAPJI);
    Ed_School = identityEdit("Ed_School", QRect(53, 10, 156, 19), Panel_DAPJI);
    identityLabel("Label14", QStringLiteral("반 명"), QPoint(16, 38), Panel_DAPJI);
    Ed_Class = identityEdit("Ed_Class", QRect(52, 33, 77, 19), Panel_DAPJI);
    identityLabel("Label16", QStringLiteral("이 름"), QPoint(15, 62), Panel_DAPJI);
    Ed_Name = identityEdit("Ed_Name", QRect(53, 56, 76, 19), Panel_DAPJI);

    Btn_Zoom1 = panelButton("Btn_Zoom1", QStringLiteral("1:1"), -1, QStringLiteral("원래 크기로 보기"),
                            QRect(11, 80, 33, 25), Panel_DAPJI);
    Btn_ZoomPage = panelButton("Btn_ZoomPage", QStringLiteral("Page"), -1, QStringLiteral("페이지 전체보기"),
                               QRect(48, 80, 33, 25), Panel_DAPJI);
    Btn_ZoomIn = panelButton("Btn_ZoomIn", QString(), 15, QStringLiteral("확대"), QRect(85, 80, 21, 25), Panel_DAPJI);
    Btn_ZoomOut =
        panelButton("Btn_ZoomOut", QString(), 16, QStringLiteral("축소"), QRect(109, 80, 21, 25), Panel_DAPJI);
    Btn_PagePrev =
        panelButton("Btn_PagePrev", QString(), 3, QStringLiteral("이전 페이지"), QRect(10, 107, 47, 25), Panel_DAPJI);
    Btn_PageNext =
        panelButton("Btn_PageNext", QString(), 4, QStringLiteral("다음 페이지"), QRect(88, 107, 43, 25), Panel_DAPJI);
    Lb_Page = new QLabel(QStringLiteral("1/1"), Panel_DAPJI);
    Lb_Page->setObjectName(QStringLiteral("Lb_Page"));
    Lb_Page->setAlignment(Qt::AlignCenter);
    Lb_Page->setGeometry(58, 113, 30, 13);

    Lb_Time = new QLabel(QStringLiteral("00:00:00"), Panel_DAPJI);
    Lb_Time->setObjectName(QStringLiteral("Lb_Time"));
    Lb_Time->setAlignment(Qt::AlignCenter);
    Lb_Time->setGeometry(136, 80, 76, 52);

    // A first sheet area. ResetAnswerSheet deletes it and creates a new one for every loaded exam.
    ScrollBox1 = new QScrollArea(Panel_DAPJI);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setGeometry(10, 136, 204, 400);

    Btn_CheckScore = new QPushButton(ClientArtwork::buttonImage(13), QStringLiteral("   답안지 제출"), Panel_DAPJI);
    Btn_CheckScore->setObjectName(QStringLiteral("Btn_CheckScore"));
    Btn_CheckScore->setIconSize(QSize(24, 24));
    Btn_CheckScore->setToolTip(QStringLiteral("모든 문제를 풀었으면 답안지를 제출하여\n성적을 확인합니다."));
    Btn_CheckScore->setCursor(Qt::PointingHandCursor);
    // Only sized here. layoutAnswerPanel places it below the sheet on every resize of the panel.
    Btn_CheckScore->resize(169, 40);

    // All four zoom buttons share one slot, which tells them apart by the sender's object name.
    for (QPushButton* zoom : {Btn_Zoom1, Btn_ZoomPage, Btn_ZoomIn, Btn_ZoomOut}) {
        connect(zoom, &QPushButton::clicked, this, &TfOstrelTestMain::Btn_Zoom1Click);
    }
    connect(Btn_PageNext, &QPushButton::clicked, this, &TfOstrelTestMain::Btn_PageNextClick);
    connect(Btn_PagePrev, &QPushButton::clicked, this, &TfOstrelTestMain::Btn_PagePrevClick);
    connect(Btn_CheckScore, &QPushButton::clicked, this, &TfOstrelTestMain::Btn_CheckScoreClick);
    for (QLineEdit* box : {Ed_School, Ed_Class, Ed_Name}) {
        // Enter walks through the three boxes, so they must be able to hold the focus.
        box->setFocusPolicy(Qt::ClickFocus);
        // The filter turns Enter into a move to the next identity box.
        box->installEventFilter(this);
    }

    // Watched for resizes, which lay out the sheet and the submit button again.
    Panel_DAPJI->installEventFilter(this);
    Panel_DAPJI->setVisible(false);
    return Panel_DAPJI;
}

void TfOstrelTestMain::buildStatusBar()
{
    SB1 = new QStatusBar(this);
    SB1->setObjectName(QStringLiteral("SB1"));
    SB1->setSizeGripEnabled(false);
    // Three fixed-width text panels. Index 1 shows the signed-in user; index 2 shows the exam GUID
    // after a package chosen through the file dialog.
    const std::array<int, 3> widths = {100, 600, 100};
    for (int i = 0; i < 3; ++i) {
        statusPanels_[i] = new QLabel(SB1);
        statusPanels_[i]->setObjectName(QStringLiteral("SB1Panel%1").arg(i));
        statusPanels_[i]->setFixedWidth(widths[i]);
        SB1->addWidget(statusPanels_[i]);
    }
    setStatusBar(SB1);
}

void TfOstrelTestMain::FormCreate()
{
    setWindowTitle(CaptionWithYear(windowTitle(), QDate::currentDate().year()));

    ClientGlobals& globals = services_.globals;
    // The assignment target is the member ProgramFolder; the leading :: calls the free function of
    // the same name.
    ProgramFolder = ::ProgramFolder();
    globals.ProgramFolder = ProgramFolder;
    CreateWorkingFolders(ProgramFolder);
    // A broken settings file must not keep the program from starting; the defaults serve.
    const Result<Settings> settings = Settings::load(ProgramFolder);
    globals.settings = settings ? settings.value() : Settings{};
    services_.server.setRequestTimeoutSeconds(globals.settings.requestTimeoutSeconds);
    ClientArtwork::ensureHomePictureFile(ProgramFolder);
    // Without the association only double-clicking packages is lost; the program works on.
    (void)RegisterFileType(QStringLiteral("QTZ"), QCoreApplication::applicationFilePath());

    Lb_Subject->setText(kChooseSubjectPrompt);
    Lb_Status->clear();
    // No exam is loaded yet, so the clock timer stays off.
    TimerTEST->stop();

    // The server addresses are derived from the settings here, and FormShow derives them again on
    // every programmatic show.
    globals.ServerBase = globals.settings.serverBase;
    CatalogueUrl = EndpointAddress(globals.ServerBase, Endpoints::kCatalogue);
    scoreUploader_->setOutboxFolder(ScoreOutbox::folderOf(ProgramFolder));
    scoreUploader_->setAddress(EndpointAddress(globals.ServerBase, Endpoints::kScoreWrite));
}

void TfOstrelTestMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example when the window is
    // restored. Only shows requested by the program run FormShow again.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TfOstrelTestMain::FormShow()
{
    services_.globals.ServerBase = services_.globals.settings.serverBase;
    CatalogueUrl = EndpointAddress(services_.globals.ServerBase, Endpoints::kCatalogue);
    scoreUploader_->setAddress(EndpointAddress(services_.globals.ServerBase, Endpoints::kScoreWrite));
    Panel_DAPJI->setVisible(false);
    ShowPageArea(QStringLiteral("HOME"));
    // Sign-in is requested only while nobody is signed in. requestSignIn also ignores calls while
    // a login is already pending.
    if (!isSignedIn()) {
        requestSignIn();
    }
}

bool TfOstrelTestMain::isSignedIn() const
{
    return services_.globals.signedInUser.signedIn;
}

void TfOstrelTestMain::requestSignIn()
{
    // While a sign-in is pending, requests are dropped. Otherwise start() on the running
    // single-shot timer only pushes its 250 ms back, so a burst of requests leads to one login
    // window.
    if (!signInPending_) {
        TimerLOGIN->start();
    }
}

void TfOstrelTestMain::TimerLOGINTimer()
{
    TimerLOGIN->stop();
    // The pending flag is set here rather than in requestSignIn. It covers both the delay and the
    // open login window, until signInWindowClosed or a missing window clears it.
    if (signInPending_) {
        return;
    }
    signInPending_ = true;
    // Waits without blocking: the window keeps painting and answering meanwhile.
    signInDelay_->start();
}

void TfOstrelTestMain::showSignInWindow()
{
    // Without a login window the flag is cleared, so a later request can try again.
    if (windows_.login == nullptr) {
        signInPending_ = false;
        return;
    }
    // SingleShotConnection drops the connection after the first finished(), so each opening of the
    // window gets exactly one close handler.
    connect(windows_.login, &QDialog::finished, this, &TfOstrelTestMain::signInWindowClosed, Qt::SingleShotConnection);
    windows_.login->open();
}

void TfOstrelTestMain::signInWindowClosed()
{
    signInPending_ = false;
    // Closing the login window without signing in changes nothing; the next button that needs a
    // user asks again.
    if (isSignedIn()) {
        applySignedInUser();
        // Scores that could not be sent earlier go now, in the background, oldest first.
        scoreUploader_->resend(services_.globals.signedInUser.userId);
        loadCommandLinePackage();
    }
}

void TfOstrelTestMain::applySignedInUser()
{
    const SignedInUser& user = services_.globals.signedInUser;
    Ed_School->setText(user.school);
    Ed_Class->setText(user.className);
    Ed_Name->setText(user.name);
    statusPanels_[1]->setText(UserStatusLine(user));
    Btn_SelectExam->setEnabled(true);
    Btn_Report->setEnabled(true);
    Btn_MakeTest->setVisible(ShowsMakeTestButton(user.level));
}

void TfOstrelTestMain::loadCommandLinePackage()
{
    // exchange empties the stored path, so the command-line package is tried at most once, after
    // the first sign-in that succeeds.
    const QString package = std::exchange(commandLinePackage_, QString());
    if (!package.isEmpty()) {
        LoadExamPackage(package, ProgramFolder);
    }
}

bool TfOstrelTestMain::LoadExamPackage(const QString& packagePath, const QString& baseFolder)
{
    // One load at a time, and never underneath a running exam or a submission.
    if (!QFileInfo(packagePath).isFile() || loading_ || session_.ExamRunning() || session_.submitting()) {
        return false;
    }
    // loading_ stays true until packageUnpacked runs on the GUI thread. While it is true, a second
    // load, SelectExamClick and the choose-exam window are refused.
    loading_ = true;
    loadBaseFolder_ = baseFolder;
    TProgressForm* progress = windows_.progress;
    if (progress != nullptr) {
        progress->showProgress(kPreparingPackageCaption, 0);
    }
    // The worker reports its steps to the progress window on the GUI thread.
    const LoadProgress showStep = [this, progress](int position) {
        if (progress != nullptr) {
            // invokeMethod with this as context queues each step onto this object's thread, so the
            // progress window is only touched from the GUI thread.
            QMetaObject::invokeMethod(
                this, [progress, position] { progress->showProgress(kPreparingPackageCaption, position); },
                Qt::QueuedConnection);
        }
    };
    // The password and paths are captured by value, so the worker reads nothing from this object
    // while it runs.
    const QString password = services_.globals.settings.packagePassword;
    unpacking_ = QtConcurrent::run([packagePath, baseFolder, password, showStep] {
        return LoadExamPackageFiles(packagePath, baseFolder, password, showStep);
    });
    // then() with this as context runs the continuation on this object's thread once the worker
    // returns. The result is read from unpacking_ there.
    unpacking_.then(this, [this](const Result<LoadedExamPackage>&) { packageUnpacked(); });
    return true;
}

void TfOstrelTestMain::packageUnpacked()
{
    const Result<LoadedExamPackage> loaded = unpacking_.result();
    loading_ = false;
    // The GUID flag is consumed whether or not the load succeeds, so it never carries over to a
    // later load.
    const bool showGuid = std::exchange(showGuidAfterLoad_, false);
    if (windows_.progress != nullptr) {
        windows_.progress->close();
    }
    if (!loaded) {
        InfoBox(PackageLoadFailureMessage(loaded.error()));
        return;
    }
    services_.globals.ExamGuid = loaded->content.info.guid;
    if (showGuid) {
        statusPanels_[2]->setText(services_.globals.ExamGuid);
    }
    if (!loaded->dataBankStatus.ok()) {
        InfoBox(loaded->dataBankStatus.error());
    }
    // If the session rejects the content, the window stays as it was: no new sheet and no guide.
    if (!session_.load(loaded->content, loadBaseFolder_ + QStringLiteral("Data")).ok()) {
        return;
    }
    // A fresh scroll area must exist before BuildAnswerSheet, which hands the new sheet to
    // ScrollBox1.
    ResetAnswerSheet();
    UpdatePageLabel();
    // The fit comes first, so the first page and its neighbours are decoded at the size shown.
    ImageShow->setScaleMode(PageView::ScaleMode::OptimalScaled);
    showFirstPage();
    BuildAnswerSheet();
    Panel_WWW->setVisible(false);
    Panel_PDF->setVisible(false);
    Panel_DAPJI->setVisible(true);
    Panel_PAPER->setVisible(true);
    emit examPackageLoaded(loaded.value());
    // The guide opens last, after the sheet and first page are shown. The exam starts only if the
    // guide closes with start chosen.
    showGuide();
}

void TfOstrelTestMain::showFirstPage()
{
    // The view decodes the pages next to the one shown ahead, from the exam's page files.
    ImageShow->setPageFiles(PagePictureFiles(session_.info(), loadBaseFolder_ + QStringLiteral("Data")));
    // For kinds other than IMG only the page file list is set here. A PDF document is opened in
    // startExam.
    if (session_.info().pageKind != QLatin1String("IMG")) {
        return;
    }
    // A missing or unreadable first page leaves the picture from before.
    if (ImageShow->loadPicture(session_.currentPagePath())) {
        // Exam pages use draft resampling, whereas showHomePicture turns it off for its single
        // still picture.
        ImageShow->setDraftResampling(true);
    }
}

void TfOstrelTestMain::showGuide()
{
    TFormGuide* guide = windows_.guide;
    if (guide == nullptr) {
        return;
    }
    guide->setMessage(session_.info().message);
    // Modal, but without a nested event loop: the answer arrives through finished().
    connect(guide, &QDialog::finished, this, &TfOstrelTestMain::guideClosed, Qt::SingleShotConnection);
    guide->open();
}

void TfOstrelTestMain::guideClosed()
{
    // When start was not chosen, the session decides whether anything needs undoing, and the
    // controls are refreshed only when it says so.
    if (windows_.guide != nullptr && windows_.guide->startChosen()) {
        startExam();
    } else if (session_.cancelGuide()) {
        applyControlState();
    }
    if (windows_.progress != nullptr) {
        windows_.progress->close();
    }
}

void TfOstrelTestMain::startExam()
{
    // A refused start leaves the controls, the clock and the media untouched.
    if (!session_.start(QDateTime::currentDateTime())) {
        return;
    }
    applyControlState();
    const TestInfoType& info = session_.info();
    // HTM pages only get a message; the start has already been applied and the clock runs.
    if (info.pageKind == QLatin1String("HTM")) {
        InfoBox(kHtmPagesUnsupportedMessage);
    }
    const QString audio = session_.audioPath();
    if (!audio.isEmpty()) {
        AudioPlay(audio);
    }
    if (info.pageKind == QLatin1String("PDF")) {
        // The current page path is loaded as one document, shown in multi-page mode at the width
        // of the view.
        StartPdfViewer(session_.currentPagePath());
    }
}

void TfOstrelTestMain::stopExam()
{
    // Media stops and the controls refresh only when the session actually stopped an exam.
    if (session_.stop()) {
        stopMedia();
        applyControlState();
    }
}

void TfOstrelTestMain::applyControlState()
{
    // The session computes everything the top bar and answer panel show for this moment. This
    // method only copies those values into the widgets and starts or stops the clock timer to
    // match.
    const ControlState state = session_.controlState(QDateTime::currentDateTime());
    Btn_SelectExam->setText(state.selectExamCaption);
    Btn_SelectExam->setIcon(ClientArtwork::buttonImage(state.selectExamImage));
    Lb_Status->setText(state.statusText);
    Lb_Subject->setText(state.subjectText);
    Lb_Time->setText(state.timeText);
    if (state.clockRunning) {
        TimerTEST->start();
    } else {
        TimerTEST->stop();
    }
    Btn_MakeTest->setEnabled(state.makeTestEnabled);
    Lb_Page->setText(state.pageLabel);
    ShowPageArea(state.pageArea);
}

void TfOstrelTestMain::TimerTESTTimer()
{
    // Each tick changes only the clock text; all other controls follow applyControlState.
    Lb_Time->setText(session_.clockText(QDateTime::currentDateTime()));
}

void TfOstrelTestMain::UpdatePageLabel()
{
    Lb_Page->setText(session_.controlState(QDateTime::currentDateTime()).pageLabel);
}

void TfOstrelTestMain::showCurrentPage()
{
    // A missing or unreadable page leaves the picture from before; the number moves anyway.
    ImageShow->loadPicture(session_.currentPagePath());
    UpdatePageLabel();
}

void TfOstrelTestMain::Btn_PageNextClick()
{
    if (session_.nextPage()) {
        Btn_PageNext->setEnabled(false);
        showCurrentPage();
        Btn_PageNext->setEnabled(true);
    }
}

void TfOstrelTestMain::Btn_PagePrevClick()
{
    if (session_.previousPage()) {
        Btn_PagePrev->setEnabled(false);
        showCurrentPage();
        Btn_PagePrev->setEnabled(true);
    }
}

namespace {

PageView::ScaleMode toViewMode(PageScaleMode mode)
{
    // Every mode other than smScale maps to the view's fit-to-page mode.
    return mode == PageScaleMode::smScale ? PageView::ScaleMode::Scale : PageView::ScaleMode::OptimalScaled;
}

void applyZoom(PageView* view, const ViewZoom& zoom)
{
    view->setScaleMode(toViewMode(zoom.scaleMode));
    view->setScale(zoom.scale);
    view->Scroll(zoom.scrollBy);
}

} // namespace

void TfOstrelTestMain::Btn_Zoom1Click()
{
    static const QMap<QString, ZoomButton> buttons{{QStringLiteral("Btn_Zoom1"), ZoomButton::Btn_Zoom1},
                                                   {QStringLiteral("Btn_ZoomPage"), ZoomButton::Btn_ZoomPage},
                                                   {QStringLiteral("Btn_ZoomIn"), ZoomButton::Btn_ZoomIn},
                                                   {QStringLiteral("Btn_ZoomOut"), ZoomButton::Btn_ZoomOut}};
    // Dispatch goes by the sender's object name. A direct call without a sender, or an unknown
    // name, does nothing.
    const QObject* sender = QObject::sender();
    if (sender == nullptr || !buttons.contains(sender->objectName())) {
        return;
    }
    const ZoomView view{ImageShow->scale(), ImageShow->size(), ImageShow->bitmapSize()};
    // When ZoomButtonResult gives no zoom for this button, view and page kind, the view is left
    // unchanged.
    if (const std::optional<ViewZoom> zoom =
            ZoomButtonResult(buttons.value(sender->objectName()), view, session_.info().pageKind)) {
        applyZoom(ImageShow, *zoom);
    }
}

bool TfOstrelTestMain::ImageShowMouseEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    switch (type) {
    case QEvent::MouseButtonPress:
        // A right press zooms at once. Any other button starts a drag, and each move then scrolls
        // the page by the offset panning_ reports.
        if (mouse->button() == Qt::RightButton) {
            applyZoom(ImageShow, RightClickZoom({ImageShow->scale(), ImageShow->size(), ImageShow->bitmapSize()}));
        } else {
            panning_.press(at);
            ImageShow->viewport()->setCursor(Qt::SizeAllCursor);
        }
        // Every press, move and release on the viewport is consumed, so the view never handles
        // mouse input itself.
        return true;
    case QEvent::MouseMove:
        if (const std::optional<QPoint> offset = panning_.move(at)) {
            ImageShow->Scroll(*offset);
            // repaint() paints at once instead of scheduling an update, so the page follows the
            // pointer during the drag.
            ImageShow->viewport()->repaint();
        }
        return true;
    case QEvent::MouseButtonRelease:
        panning_.release();
        ImageShow->viewport()->unsetCursor();
        return true;
    default:
        return false;
    }
}

void TfOstrelTestMain::ImageShowMouseWheel(QWheelEvent* event)
{
    // Only the sign of the vertical delta counts. Any step up scrolls by one fixed offset and any
    // step down by the other, whatever the wheel's speed.
    const int steps = event->angleDelta().y();
    if (steps != 0) {
        ImageShow->Scroll(WheelScrollOffset(steps > 0));
    }
}

void TfOstrelTestMain::AudioPlay(const QString& path)
{
    // The player and its output are created on first use and reused afterwards. The output is a
    // child of the player, so both are destroyed together.
    if (WMP1 == nullptr) {
        WMP1 = new QMediaPlayer(this);
        WMP1->setObjectName(QStringLiteral("WMP1"));
        audioOutput_ = new QAudioOutput(WMP1);
        WMP1->setAudioOutput(audioOutput_);
    }
    audioOutput_->setVolume(1.0F);
    WMP1->stop();
    WMP1->setSource(QUrl::fromLocalFile(path));
    // Failures stay silent: the exam runs on without sound.
    WMP1->play();
}

void TfOstrelTestMain::stopMedia()
{
    if (WMP1 != nullptr) {
        WMP1->stop();
    }
    StopPdfViewer();
}

void TfOstrelTestMain::StartPdfViewer(const QString& path)
{
    // The document and view are created on the first PDF exam and added to the layout prepared in
    // buildWorkArea; later PDF exams reuse them with a new file.
    if (pdfDocument_ == nullptr) {
        pdfDocument_ = new QPdfDocument(this);
        pdfView_ = new QPdfView(Panel_PDF);
        pdfView_->setObjectName(QStringLiteral("PdfView"));
        pdfView_->setPageMode(QPdfView::PageMode::MultiPage);
        pdfView_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        pdfView_->setDocument(pdfDocument_);
        Panel_PDF->layout()->addWidget(pdfView_);
    }
    pdfDocument_->load(path);
}

void TfOstrelTestMain::StopPdfViewer()
{
    // Closing empties the document but keeps both objects for the next PDF exam. Before any PDF
    // exam there is nothing to close.
    if (pdfDocument_ != nullptr) {
        pdfDocument_->close();
    }
}

void TfOstrelTestMain::ShowPageArea(const QString& mode)
{
    // Only "HOME", "IMG" and "PDF" are acted on; any other text leaves the panels as they are.
    const bool home = mode == QLatin1String("HOME");
    const bool pictures = mode == QLatin1String("IMG");
    const bool pdf = mode == QLatin1String("PDF");
    if (!home && !pictures && !pdf) {
        return;
    }
    // The answer panel shows for IMG and PDF, the picture panel for HOME and IMG, and the PDF
    // panel for PDF alone. The web panel is always hidden here.
    Panel_DAPJI->setVisible(!home);
    Panel_PAPER->setVisible(!pdf);
    Panel_PDF->setVisible(pdf);
    Panel_WWW->setVisible(false);
    if (home) {
        showHomePicture();
    }
}

void TfOstrelTestMain::showHomePicture()
{
    // A picture file from the program folder takes the place of the built-in home picture. An
    // empty path or an unreadable file falls back to the built-in one.
    const QString file = HomePictureFile(ProgramFolder);
    QImage picture = file.isEmpty() ? QImage() : QImageReader(file).read();
    if (picture.isNull()) {
        picture = ClientArtwork::homePicture();
    }
    ImageShow->setImage(picture);
    ImageShow->setScaleMode(PageView::ScaleMode::OptimalScaled);
    // One still picture: smooth scaling costs nothing noticeable and keeps its text readable.
    ImageShow->setDraftResampling(false);
}

bool TfOstrelTestMain::eventFilter(QObject* watched, QEvent* event)
{
    // A resize of the answer panel is not consumed: the filter lays the panel out again and lets
    // the event go on.
    if (watched == Panel_DAPJI && event->type() == QEvent::Resize) {
        layoutAnswerPanel();
    }
    // Viewport events are handled first. Every wheel event is consumed there, and so are mouse
    // presses, moves and releases.
    if (watched == ImageShow->viewport()) {
        if (event->type() == QEvent::Wheel) {
            ImageShowMouseWheel(static_cast<QWheelEvent*>(event));
            return true;
        }
        if (ImageShowMouseEvent(event)) {
            return true;
        }
    }
    if (event->type() == QEvent::Wheel && isAnswerEdit(watched)) {
        // Over a subjective answer box the wheel does nothing: it neither scrolls the sheet nor
        // reaches the box.
        return true;
    }
    // ScrollBox1 is null only during ResetAnswerSheet's swap, while the old sheet's child events
    // can still arrive.
    if (ScrollBox1 != nullptr && watched == ScrollBox1->viewport() && event->type() == QEvent::Wheel) {
        // One line per wheel step, whichever control has the focus.
        const bool up = static_cast<QWheelEvent*>(event)->angleDelta().y() > 0;
        ScrollBox1->verticalScrollBar()->triggerAction(up ? QAbstractSlider::SliderSingleStepSub
                                                          : QAbstractSlider::SliderSingleStepAdd);
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        // Only line edits placed directly on the answer panel, which are the three identity boxes,
        // get the Enter handling. Answer boxes sit on the sheet widget instead.
        if (auto* box = qobject_cast<QLineEdit*>(watched); box != nullptr && box->parentWidget() == Panel_DAPJI) {
            return Ed_SchoolKeyPress(box, static_cast<QKeyEvent*>(event));
        }
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (auto* circle = qobject_cast<QLabel*>(watched);
            circle != nullptr && circle->property(kHintProperty).isValid()) {
            MarkChoice(circle);
            return true;
        }
        if (isAnswerEdit(watched)) {
            // A click in an answer box opens the answer dialog, and the release still goes on to
            // the box.
            EnterSubjectiveAnswer(static_cast<QLineEdit*>(watched));
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TfOstrelTestMain::isAnswerEdit(const QObject* object) const
{
    const auto* edit = qobject_cast<const QLineEdit*>(object);
    // A linear search over the map's values, one value per subjective question on the sheet.
    return edit != nullptr && std::find(AnswerEdits.cbegin(), AnswerEdits.cend(), edit) != AnswerEdits.cend();
}

void TfOstrelTestMain::layoutAnswerPanel()
{
    // The height follows the panel, which leaves the submit button room below the sheet.
    const int sheetHeight = qMax(40, SheetHeightOnPaint(Panel_DAPJI->height()));
    ScrollBox1->setGeometry(kSheetLeft, kSheetTop, kSheetWidth, sheetHeight);
    // The submit button's x is fixed at 29; CheckScoreTop gives its y from the sheet's top and
    // height.
    Btn_CheckScore->move(29, CheckScoreTop(kSheetTop, sheetHeight));
}

void TfOstrelTestMain::ResetAnswerSheet()
{
    // Cleared first: the event filter sees the old sheet's child events while it is being destroyed.
    delete std::exchange(ScrollBox1, nullptr);
    // Both maps held pointers into the deleted sheet, so they are emptied before a new sheet is
    // built.
    ChoiceImages.clear();
    AnswerEdits.clear();
    ScrollBox1 = new QScrollArea(Panel_DAPJI);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // Not widget-resizable: the sheet keeps the size BuildAnswerSheet gives it and scrolls inside
    // the smaller viewport.
    ScrollBox1->setWidgetResizable(false);
    QPalette palette = ScrollBox1->palette();
    palette.setColor(QPalette::Window, kSheetBackground);
    ScrollBox1->setPalette(palette);
    // The first height comes from the window's height. layoutAnswerPanel then replaces it with one
    // derived from the panel's height.
    ScrollBox1->setGeometry(kSheetLeft, kSheetTop, kSheetWidth, qMax(40, SheetHeightOnReset(height())));
    // The viewport is filtered so that each wheel step scrolls exactly one line.
    ScrollBox1->viewport()->installEventFilter(this);
    ScrollBox1->show();
    layoutAnswerPanel();
}

void TfOstrelTestMain::BuildAnswerSheet()
{
    // Created without a parent. setWidget at the end gives the sheet to ScrollBox1, which owns it
    // from then on.
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("AnswerSheet"));
    sheet->setAutoFillBackground(true);
    QFont numberFont = font();
    numberFont.setPointSize(10);
    numberFont.setBold(true);
    // The layout computes every label, box and circle position from the session's answers; this
    // method only creates the widgets.
    const AnswerSheetLayout layout = BuildAnswerSheetLayout(session_.answers());
    const auto addLabel = [sheet](const SheetLabel& place, const QFont& labelFont) {
        auto* label = new QLabel(place.text, sheet);
        label->setProperty(kTagProperty, place.tag);
        label->setFont(labelFont);
        label->move(place.topLeft);
        return label;
    };
    for (const SheetRow& row : layout.rows) {
        addLabel(row.number, numberFont);
        // A row with an edit is a subjective question: it gets a text box and no circles.
        if (row.edit) {
            auto* edit = new QLineEdit(sheet);
            edit->setProperty(kTagProperty, row.edit->tag);
            edit->setGeometry(QRect(row.edit->topLeft, QSize(row.edit->width, 21)));
            edit->installEventFilter(this);
            // Boxes and circle rows are stored by question number, for MarkChoice and
            // Btn_CheckScoreClick.
            AnswerEdits.insert(row.question, edit);
            continue;
        }
        QList<QLabel*> circles;
        for (const SheetCircle& place : row.circles) {
            auto* circle = new QLabel(sheet);
            circle->setProperty(kTagProperty, place.tag);
            circle->setProperty(kHintProperty, place.hint);
            circle->setPixmap(ChoiceCircles::unmarked(place.choice));
            circle->setGeometry(QRect(place.topLeft, QSize(ChoiceCircles::kSize, ChoiceCircles::kSize)));
            circle->setCursor(Qt::PointingHandCursor);
            circle->installEventFilter(this);
            circles.append(circle);
        }
        ChoiceImages.insert(row.question, circles);
    }
    QLabel* trailer = addLabel(layout.trailer, font());
    // The sheet is as tall as its trailer label's bottom plus 10 pixels, and 24 pixels narrower
    // than the sheet area.
    sheet->resize(kSheetWidth - 24, trailer->geometry().bottom() + 10);
    ScrollBox1->setWidget(sheet);
}

void TfOstrelTestMain::MarkChoice(QLabel* circle)
{
    // The question comes from the circle's tag and the choice from its hint. The session returns
    // the choices now marked for that question, and every circle in the row is redrawn from that
    // list. For example, if {2} comes back, circle 2 shows marked and all the others unmarked.
    const int q = QuestionOfTag(circle->property(kTagProperty).toInt());
    const QList<int> marked = session_.markChoice(q, circle->property(kHintProperty).toInt());
    const QList<QLabel*> row = ChoiceImages.value(q);
    for (int j = 1; j <= row.size(); ++j) {
        row.at(j - 1)->setPixmap(marked.contains(j) ? ChoiceCircles::marked(j) : ChoiceCircles::unmarked(j));
    }
}

void TfOstrelTestMain::EnterSubjectiveAnswer(QLineEdit* edit)
{
    TForm_Answer* dialog = windows_.answer;
    // Only one answer dialog at a time: a click while it is visible is ignored.
    if (dialog == nullptr || dialog->isVisible()) {
        return;
    }
    dialog->setAnswerText(edit->text());
    // The QPointer turns null if the box is deleted before the dialog finishes, and the dialog's
    // result is then dropped.
    const QPointer<QLineEdit> target(edit);
    connect(
        dialog, &QDialog::finished, this,
        [dialog, target](int result) {
            if (target != nullptr) {
                // SubjectiveEntryResult chooses the final text from the box's text, the dialog's
                // text and whether the dialog was accepted.
                target->setText(
                    SubjectiveEntryResult(target->text(), dialog->answerText(), result == QDialog::Accepted));
            }
        },
        Qt::SingleShotConnection);
    dialog->open();
}

bool TfOstrelTestMain::Ed_SchoolKeyPress(QLineEdit* box, QKeyEvent* event)
{
    // Any key other than Enter goes on to the box. Enter is consumed and moves the focus to the
    // box NextIdentityBox names, if such a box exists.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        return false;
    }
    if (auto* next = Panel_DAPJI->findChild<QLineEdit*>(NextIdentityBox(box->objectName()))) {
        next->setFocus();
    }
    return true;
}

void TfOstrelTestMain::Btn_CheckScoreClick()
{
    QMap<int, QString> subjectiveTexts;
    // Subjective answers are read from the boxes by question number; the choice marks are already
    // in the session through markChoice.
    for (auto it = AnswerEdits.cbegin(); it != AnswerEdits.cend(); ++it) {
        subjectiveTexts.insert(it.key(), it.value()->text());
    }
    const SubmissionResult result =
        SubmitAnswerSheet(session_, subjectiveTexts, QDateTime::currentDateTime(), scoreUpload_);
    switch (result.kind) {
    // Ignored returns without a message, and Refused shows the session's message. Only Scored goes
    // on.
    case SubmissionResult::Kind::Ignored:
        return;
    case SubmissionResult::Kind::Refused:
        InfoBox(result.message);
        return;
    case SubmissionResult::Kind::Scored:
        break;
    }
    // The record is kept on the window; then media stops and the controls show the finished exam.
    ScoreRecord_ = result.record;
    stopMedia();
    applyControlState();
    if (windows_.scoreResult != nullptr) {
        windows_.scoreResult->setWindowTitle(result.scoreWindowCaption);
        // Modal without a nested event loop, so nothing runs inside this handler afterwards.
        windows_.scoreResult->open();
    }
}

void TfOstrelTestMain::uploadScore(const ScoreRecord& record, const TestInfoType& exam)
{
    const SignedInUser& user = services_.globals.signedInUser;
    // Without a signed-in user nothing is sent and no message shows.
    if (!user.signedIn) {
        return;
    }
    const FormFields form =
        ScoreUploadForm::build(record, exam, user, session_.answers().choiceCount(), QDateTime::currentDateTime());
    // Waits in a local event loop until the uploader reports this record. An empty result means
    // the wait ended without an outcome.
    const std::optional<ScoreUploadOutcome> finished = sendScoreAndWait(ScoreUploadForm::encode(form), user.userId);
    if (!finished) {
        return;
    }
    const ScoreUploadOutcome& outcome = *finished;
    // A record that was not sent is reported as either kept for later or lost, as the outcome
    // says.
    if (!outcome.sent) {
        InfoBox(outcome.kept ? ScoreUploadMessages::kKept : ScoreUploadMessages::kLost);
    }
    if (windows_.scoreResult != nullptr) {
        if (outcome.sent) {
            windows_.scoreResult->setRecordId(outcome.recordId);
            windows_.scoreResult->showReportCard();
        } else {
            // The last acknowledged record stays for Btn_Score, but its card is another exam's.
            windows_.scoreResult->showReportCardOf(QString());
        }
    }
}

std::optional<ScoreUploadOutcome> TfOstrelTestMain::sendScoreAndWait(const EncodedFormFields& form,
                                                                     const QString& userId)
{
    // The window keeps painting and answering while the record goes; the session refuses another
    // submission, a stop and a load until this returns, and the request's time-out ends the wait.
    QEventLoop wait;
    QString key;
    std::optional<ScoreUploadOutcome> outcome;
    // Outcomes for other records, such as kept scores being resent, are ignored by comparing
    // against the key send() returns.
    connect(scoreUploader_, &ScoreUploader::recordFinished, &wait, [&](const ScoreUploadOutcome& finished) {
        if (finished.record == key) {
            outcome = finished;
            wait.quit();
        }
    });
    key = scoreUploader_->send(form, userId);
    // When the outcome is already set the loop is not entered, because quit() called before exec()
    // does not end a later exec().
    if (!outcome) {
        wait.exec();
    }
    // Without an outcome the program is closing; a record on disk is sent at a later start.
    return outcome;
}

void TfOstrelTestMain::sendKeptScores()
{
    if (!isSignedIn()) {
        requestSignIn();
        return;
    }
    // One resend at a time: a busy uploader gets a message rather than a second queue.
    if (scoreUploader_->isBusy()) {
        InfoBox(ScoreUploadMessages::kBusy);
        return;
    }
    // A zero from resend means nothing is kept, so the message shows at once and no summary is
    // awaited.
    if (scoreUploader_->resend(services_.globals.signedInUser.userId) == 0) {
        InfoBox(ScoreUploadMessages::kNothingKept);
        return;
    }
    // The summary shows once, when the queue finishes, with the counts of sent and still-kept
    // records.
    connect(
        scoreUploader_, &ScoreUploader::queueFinished, this,
        [](int sent, int kept) { InfoBox(ScoreUploadMessages::sentKept(sent, kept)); }, Qt::SingleShotConnection);
}

void TfOstrelTestMain::mousePressEvent(QMouseEvent* event)
{
    // A left press whose screen y IsInDragZone accepts against the frame's top hands the move to
    // the window system. The event is consumed, so the base class never sees it.
    if (event->button() == Qt::LeftButton && IsInDragZone(qRound(event->globalPosition().y()), frameGeometry().top())) {
        emit windowDragStarted();
        if (windowHandle() != nullptr) {
            windowHandle()->startSystemMove();
        }
        event->accept();
        return;
    }
    QMainWindow::mousePressEvent(event);
}

void TfOstrelTestMain::Btn_SelectExamClick()
{
    if (!isSignedIn()) {
        requestSignIn();
        return;
    }
    // The session picks the action from its own state: choosing an exam, asking to stop a running
    // one, or nothing while it is busy.
    switch (session_.selectExamAction(isSignedIn())) {
    case SelectExamAction::SignIn:
        requestSignIn();
        return;
    case SelectExamAction::ChooseExam:
        // The choose-exam window is not opened while a package is loading.
        if (windows_.openExam != nullptr && !loading_) {
            windows_.openExam->open();
        }
        return;
    case SelectExamAction::AskToStop:
        if (AskBox(kStopExamQuestion, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
            stopExam();
        }
        return;
    case SelectExamAction::Busy:
        return;
    }
}

void TfOstrelTestMain::SelectExamClick()
{
    if (windows_.openExam != nullptr) {
        windows_.openExam->close();
    }
    if (!isSignedIn()) {
        requestSignIn();
        return;
    }
    // Both checks repeat those in LoadExamPackage, so no file dialog opens when the load would be
    // refused anyway.
    if (session_.ExamRunning() || loading_) {
        return;
    }
    const QString file = OpenFileName(this, kPackageFilter);
    if (!file.isEmpty()) {
        // Packages chosen this way show their GUID in the status bar after loading; the
        // command-line package does not.
        showGuidAfterLoad_ = true;
        LoadExamPackage(file, ProgramFolder);
    }
}

void TfOstrelTestMain::Btn_MakeTestClick()
{
    if (!isSignedIn()) {
        requestSignIn();
        return;
    }
    if (windows_.makeTest != nullptr) {
        windows_.makeTest->open();
    }
}

void TfOstrelTestMain::Btn_ReportClick()
{
    if (!isSignedIn()) {
        requestSignIn();
        return;
    }
    // The report window is refused while an exam runs.
    if (session_.ExamRunning()) {
        InfoBox(kNotDuringExamMessage);
        return;
    }
    if (windows_.scoreResult != nullptr) {
        windows_.scoreResult->showHistory();
        windows_.scoreResult->open();
    }
}

void TfOstrelTestMain::Btn_CloseClick()
{
    if (AskBox(kExitQuestion, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
        close();
    }
}

void TfOstrelTestMain::closeEvent(QCloseEvent* event)
{
    // Closing is always allowed; the program ends with its main window.
    event->accept();
    // The signal goes out on every accepted close, including one started from Btn_CloseClick.
    emit exitRequested();
}
