#include "TfOstrelTestMain.h"

#include "app/ClientArtwork.h"
#include "app/ClientGlobals.h"
#include "app/FileAssociation.h"
#include "app/LazyWebView.h"
#include "app/MainWindowRules.h"
#include "app/MessageBoxes.h"
#include "app/ProgramFolder.h"
#include "app/TProgressForm.h"
#include "authoring/TForm_MakeTest.h"
#include "exam/PageView.h"
#include "scoring/TFormScoreResult.h"
#include "server/ServerClient.h"
#include "server/ServerEndpoints.h"
#include "server/TForm_OpenExam.h"
#include "server/TFrm_LOGIN.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace {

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

QFrame* namedFrame(const char* name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    return frame;
}

} // namespace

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

    TimerLOGIN = new QTimer(this);
    TimerLOGIN->setObjectName(QStringLiteral("TimerLOGIN"));
    TimerLOGIN->setInterval(250);
    TimerLOGIN->setSingleShot(true);
    connect(TimerLOGIN, &QTimer::timeout, this, &TfOstrelTestMain::TimerLOGINTimer);
    signInDelay_ = new QTimer(this);
    signInDelay_->setInterval(kSignInDelayMs);
    signInDelay_->setSingleShot(true);
    connect(signInDelay_, &QTimer::timeout, this, &TfOstrelTestMain::showSignInWindow);
    TimerTEST = new QTimer(this);
    TimerTEST->setObjectName(QStringLiteral("TimerTEST"));
    TimerTEST->setInterval(1200);

    FormCreate();
}

TfOstrelTestMain::~TfOstrelTestMain() = default;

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
    auto* paperLayout = new QVBoxLayout(Panel_PAPER);
    paperLayout->setContentsMargins(0, 0, 0, 0);
    paperLayout->addWidget(ImageShow);

    Panel_PDF = namedFrame("Panel_PDF", Panel_WORK);
    Panel_PDF->setVisible(false);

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

    ScrollBox1 = new QScrollArea(Panel_DAPJI);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setGeometry(10, 136, 204, 400);

    Btn_CheckScore = new QPushButton(ClientArtwork::buttonImage(13), QStringLiteral("   답안지 제출"), Panel_DAPJI);
    Btn_CheckScore->setObjectName(QStringLiteral("Btn_CheckScore"));
    Btn_CheckScore->setIconSize(QSize(24, 24));
    Btn_CheckScore->setToolTip(QStringLiteral("모든 문제를 풀었으면 답안지를 제출하여\n성적을 확인합니다."));
    Btn_CheckScore->setCursor(Qt::PointingHandCursor);
    Btn_CheckScore->resize(169, 40);

    Panel_DAPJI->installEventFilter(this);
    Panel_DAPJI->setVisible(false);
    return Panel_DAPJI;
}

void TfOstrelTestMain::buildStatusBar()
{
    SB1 = new QStatusBar(this);
    SB1->setObjectName(QStringLiteral("SB1"));
    SB1->setSizeGripEnabled(false);
    const int widths[] = {100, 600, 100};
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

    ExamRunning = false;
    Lb_Subject->setText(kChooseSubjectPrompt);
    Lb_Status->clear();
    TimerTEST->stop();

    globals.ServerBase = globals.settings.serverBase;
    CatalogueUrl = EndpointAddress(globals.ServerBase, Endpoints::kCatalogue);
}

void TfOstrelTestMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TfOstrelTestMain::FormShow()
{
    services_.globals.ServerBase = services_.globals.settings.serverBase;
    CatalogueUrl = EndpointAddress(services_.globals.ServerBase, Endpoints::kCatalogue);
    Panel_DAPJI->setVisible(false);
    ShowPageArea(QStringLiteral("HOME"));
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
    if (!signInPending_) {
        TimerLOGIN->start();
    }
}

void TfOstrelTestMain::TimerLOGINTimer()
{
    TimerLOGIN->stop();
    if (signInPending_) {
        return;
    }
    signInPending_ = true;
    // Waits without blocking: the window keeps painting and answering meanwhile.
    signInDelay_->start();
}

void TfOstrelTestMain::showSignInWindow()
{
    if (windows_.login == nullptr) {
        signInPending_ = false;
        return;
    }
    connect(windows_.login, &QDialog::finished, this, &TfOstrelTestMain::signInWindowClosed, Qt::SingleShotConnection);
    windows_.login->open();
}

void TfOstrelTestMain::signInWindowClosed()
{
    signInPending_ = false;
    if (isSignedIn()) {
        applySignedInUser();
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
    const QString package = std::exchange(commandLinePackage_, QString());
    if (!package.isEmpty()) {
        LoadExamPackage(package, ProgramFolder);
    }
}

void TfOstrelTestMain::LoadExamPackage(const QString& packagePath, const QString& baseFolder)
{
    if (!QFileInfo(packagePath).isFile()) {
        return;
    }
    TProgressForm* progress = windows_.progress;
    const auto showStep = [progress](int position) {
        if (progress != nullptr) {
            progress->showProgress(kPreparingPackageCaption, position);
        }
    };
    const Result<LoadedExamPackage> loaded =
        LoadExamPackageFiles(packagePath, baseFolder, services_.globals.settings.packagePassword, showStep);
    if (progress != nullptr) {
        progress->close();
    }
    if (!loaded) {
        InfoBox(PackageLoadFailureMessage(loaded.error()));
        return;
    }
    services_.globals.ExamGuid = loaded->content.info.guid;
    if (!loaded->dataBankStatus.ok()) {
        InfoBox(loaded->dataBankStatus.error());
    }
    emit examPackageLoaded(loaded.value());
}

void TfOstrelTestMain::ShowPageArea(const QString& mode)
{
    const bool home = mode == QLatin1String("HOME");
    const bool pictures = mode == QLatin1String("IMG");
    const bool pdf = mode == QLatin1String("PDF");
    if (!home && !pictures && !pdf) {
        return;
    }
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
    if (watched == Panel_DAPJI && event->type() == QEvent::Resize) {
        layoutAnswerPanel();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfOstrelTestMain::layoutAnswerPanel()
{
    const int sheetTop = 136;
    const int buttonHeight = Btn_CheckScore->height();
    const int sheetHeight = qMax(40, Panel_DAPJI->height() - sheetTop - buttonHeight - 20);
    ScrollBox1->setGeometry(10, sheetTop, 204, sheetHeight);
    Btn_CheckScore->move(29, sheetTop + sheetHeight + 10);
}

void TfOstrelTestMain::mousePressEvent(QMouseEvent* event)
{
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
    if (!ExamRunning && windows_.openExam != nullptr) {
        windows_.openExam->open();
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
    if (ExamRunning) {
        InfoBox(kNotDuringExamMessage);
        return;
    }
    if (windows_.scoreResult != nullptr) {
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
    emit exitRequested();
}
