#pragma once

#include <array>
#include <optional>

#include <QMainWindow>
#include <QString>

#include "app/ClientServices.h"
#include "exam/ExamSession.h"
#include "exam/PagePanning.h"
#include "package/ExamPackageLoader.h"
#include "scoring/AnswerSheetSubmission.h"
#include "server/EncodedFormField.h"

#include <QFuture>
#include <QList>
#include <QMap>

class LazyWebView;
class PageView;
class QAudioOutput;
class QMediaPlayer;
class QPdfDocument;
class QPdfView;
class QFrame;
class QKeyEvent;
class QWheelEvent;
class ScoreUploader;
struct ScoreUploadOutcome;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTimer;
class TForm_Answer;
class TForm_MakeTest;
class TForm_OpenExam;
class TFormGuide;
class TFormScoreResult;
class TFrm_LOGIN;
class TProgressForm;

/// The windows the main window opens; all are made once at start-up and live as long as it.
struct ClientWindows
{
    TFormScoreResult* scoreResult = nullptr;
    TForm_MakeTest* makeTest = nullptr;
    TFrm_LOGIN* login = nullptr;
    TFormGuide* guide = nullptr;
    TProgressForm* progress = nullptr;
    TForm_OpenExam* openExam = nullptr;
    TForm_Answer* answer = nullptr;
};

/// The main window: top bar, work area with the page view and the answer panel, status bar.
/// It sets up the working folders and settings at creation, and stands as the gate in front of
/// every action that needs a signed-in user.
class TfOstrelTestMain : public QMainWindow
{
    Q_OBJECT

public:
    /// How long the sign-in gate waits, after its timer, before it shows the login window.
    static constexpr int kSignInDelayMs = 1000;

    explicit TfOstrelTestMain(ClientServices services, QWidget* parent = nullptr);
    ~TfOstrelTestMain() override;

    void attachWindows(const ClientWindows& windows);

    /// A package named on the command line; it is loaded after the first successful sign-in.
    void setCommandLinePackage(const QString& path) { commandLinePackage_ = path; }

    /// Starts the sign-in gate: the login window appears after the gate's delay. Ignored while
    /// a sign-in is already on its way.
    void requestSignIn();

    /// Switches the work area: "HOME" (home picture), "IMG" (pages and answer panel) or "PDF";
    /// any other mode changes nothing.
    void ShowPageArea(const QString& mode);

    /// Makes a package ready in the working folder "Data" and hands it to the guide. The package
    /// is unpacked off the GUI thread; a load asked for while one is under way, or while an exam
    /// runs, is refused: false.
    bool LoadExamPackage(const QString& packagePath, const QString& baseFolder);

    /// The selection window's file button: a package chosen with `OD1` is loaded.
    void SelectExamClick();

    /// Starts an audio file once, from its beginning, at full volume.
    void AudioPlay(const QString& path);

    /// Sends each accepted score to the server; empty sends nothing. By default the score goes
    /// through the outbox to the server and the report card is loaded.
    void setScoreUpload(ScoreUpload upload) { scoreUpload_ = std::move(upload); }

    const QString& catalogueUrl() const { return CatalogueUrl; }
    bool examRunning() const { return session_.ExamRunning(); }
    bool isLoading() const { return loading_; }
    const ExamSession& session() const { return session_; }
    /// The score of the last accepted submission.
    const ScoreRecord& scoreRecord() const { return ScoreRecord_; }
    QMediaPlayer* mediaPlayer() const { return WMP1; }

signals:
    /// The user asked to end the program.
    void exitRequested();
    /// A press in the drag zone started moving the window.
    void windowDragStarted();
    /// A package is unpacked and read; the guide and the exam start from here.
    void examPackageLoaded(const LoadedExamPackage& package);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTopBar();
    QWidget* buildWorkArea();
    QWidget* buildAnswerPanel();
    void buildStatusBar();
    void FormCreate();
    void FormShow();
    void TimerLOGINTimer();
    void showSignInWindow();
    void signInWindowClosed();
    void applySignedInUser();
    void loadCommandLinePackage();
    void packageUnpacked();
    void showFirstPage();
    void showGuide();
    void guideClosed();
    void startExam();
    void stopExam();
    void applyControlState();
    void UpdatePageLabel();
    void showCurrentPage();
    void stopMedia();
    void StartPdfViewer(const QString& path);
    void StopPdfViewer();
    void TimerTESTTimer();
    void ResetAnswerSheet();
    void BuildAnswerSheet();
    void MarkChoice(QLabel* circle);
    void EnterSubjectiveAnswer(QLineEdit* edit);
    bool Ed_SchoolKeyPress(QLineEdit* box, QKeyEvent* event);
    void Btn_CheckScoreClick();
    void uploadScore(const ScoreRecord& record, const TestInfoType& exam);
    std::optional<ScoreUploadOutcome> sendScoreAndWait(const EncodedFormFields& form, const QString& userId);
    void sendKeptScores();
    void Btn_Zoom1Click();
    void Btn_PageNextClick();
    void Btn_PagePrevClick();
    bool ImageShowMouseEvent(QEvent* event);
    void ImageShowMouseWheel(QWheelEvent* event);
    void showHomePicture();
    void layoutAnswerPanel();
    bool isAnswerEdit(const QObject* object) const;
    bool isSignedIn() const;
    void Btn_SelectExamClick();
    void Btn_MakeTestClick();
    void Btn_ReportClick();
    void Btn_CloseClick();

    ClientServices services_;
    ClientWindows windows_;
    QString commandLinePackage_;
    bool signInPending_ = false;

    QString ProgramFolder;
    QString CatalogueUrl;

    ExamSession session_;
    ScoreRecord ScoreRecord_;
    ScoreUpload scoreUpload_;
    ScoreUploader* scoreUploader_ = nullptr;
    PagePanning panning_;
    bool loading_ = false;
    bool showGuidAfterLoad_ = false;
    QString loadBaseFolder_;
    QFuture<Result<LoadedExamPackage>> unpacking_;
    QMap<int, QList<QLabel*>> ChoiceImages;
    QMap<int, QLineEdit*> AnswerEdits;
    QMediaPlayer* WMP1 = nullptr;
    QAudioOutput* audioOutput_ = nullptr;
    QPdfDocument* pdfDocument_ = nullptr;
    QPdfView* pdfView_ = nullptr;

    QFrame* Panel_TOP = nullptr;
    QLabel* Image1 = nullptr;
    QFrame* ImgTopStatus = nullptr; ///< the frame art around the exam line
    QLabel* Image32LOGO = nullptr;
    QLabel* Lb_Subject = nullptr;
    QLabel* Lb_Status = nullptr;
    QPushButton* Btn_MakeTest = nullptr;
    QPushButton* Btn_SelectExam = nullptr;
    QPushButton* Btn_Report = nullptr;
    QPushButton* Btn_Close = nullptr;

    QFrame* Panel_WORK = nullptr;
    QFrame* Panel_PAPER = nullptr;
    PageView* ImageShow = nullptr;
    QFrame* Panel_PDF = nullptr;
    QFrame* Panel_WWW = nullptr;
    LazyWebView* WB1 = nullptr;

    QFrame* Panel_DAPJI = nullptr;
    QLineEdit* Ed_School = nullptr;
    QLineEdit* Ed_Class = nullptr;
    QLineEdit* Ed_Name = nullptr;
    QLabel* Lb_Time = nullptr;
    QLabel* Lb_Page = nullptr;
    QPushButton* Btn_Zoom1 = nullptr;
    QPushButton* Btn_ZoomPage = nullptr;
    QPushButton* Btn_ZoomIn = nullptr;
    QPushButton* Btn_ZoomOut = nullptr;
    QPushButton* Btn_PagePrev = nullptr;
    QPushButton* Btn_PageNext = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QPushButton* Btn_CheckScore = nullptr;

    QStatusBar* SB1 = nullptr;
    std::array<QLabel*, 3> statusPanels_ = {};

    QTimer* TimerLOGIN = nullptr;
    QTimer* TimerTEST = nullptr;
    QTimer* signInDelay_ = nullptr;
};
