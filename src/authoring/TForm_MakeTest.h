#pragma once

#include <QDialog>
#include <QPoint>
#include <QThreadPool>

#include "app/ClientServices.h"
#include "authoring/AuthoringDraft.h"

#include <functional>
#include <memory>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class TProgressForm;

/// The authoring window: the exam's information, its page files, audio, explanation file,
/// message for the students and the answer key grid. What it decides lives in the authoring
/// core; the window copies its controls into an AuthoringDraft and back.
class TForm_MakeTest : public QDialog
{
    Q_OBJECT

public:
    TForm_MakeTest(ClientServices services, QWidget* parent = nullptr);
    /// Waits for a build still running, so it never reports to a window that is gone.
    ~TForm_MakeTest() override;

    /// Question rows of the answer key grid.
    static constexpr int kDefaultQuestionCount = 50;

    /// The file dialogs of the window, named as their handlers know them.
    enum class FileDialog
    {
        ODQ1, ///< a page file
        OD1,  ///< the audio file
        OSD1, ///< the explanation file
        SD1,  ///< the package to save
        ODL1  ///< the package to reopen
    };
    /// Answers a dialog with a path, or an empty string for a cancelled one.
    using FileDialogSeam = std::function<QString(FileDialog dialog, const QString& filter)>;
    /// Lets tests answer the file dialogs; an empty seam shows the real dialogs again.
    static void setFileDialogSeam(FileDialogSeam seam);
    /// The filter a dialog offers, in Qt's form.
    static QString filterOf(FileDialog dialog);

    /// The window's content as the authoring core sees it.
    AuthoringDraft draft() const;
    /// True while a package is built, reopened or sent.
    bool isBusy() const { return busy_; }

signals:
    /// A save, reopening or upload has ended, whatever its outcome.
    void workFinished();

public slots:
    /// Esc and the close box wait while a package is built or sent.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    /// Moves the page under DragStartPoint to the place of the page under dropPoint.
    void LB_FilesDragDrop(const QPoint& dropPoint);

private:
    QWidget* buildTopBar();
    QWidget* buildExamPanel();
    QWidget* buildKeyPanel();
    void buildHiddenControls();
    void connectHandlers();
    void renumberQuestions();
    void applyDraft(const AuthoringDraft& draft);
    void setRows(const QList<AnswerGridRow>& rows);
    QList<AnswerGridRow> rows() const;
    QString chooseFile(FileDialog dialog);
    void setBusy(bool busy);

    void FormShow();
    void CB_QNoChange(const QString& text);
    void Btn_AddTestImageClick();
    void sBitBtn4Click();
    void Btn_StudyClick();
    void Btn_NewClick();
    void Btn_CloseClick();
    void BitBtn1Click();
    void Btn_SaveClick();
    void Btn_OpenClick();
    void Btn_UploadClick();

    void requestCategoryList();
    void requestGradeList();
    void startBuild(const QString& target, std::function<void(const QString& packagePath)> onBuilt);
    void reportProgress(int position, const QString& caption);
    void finishWork();
    void UploadPackage(const QString& packagePath, const QString& guid, const AuthoringDraft& draft);

    ClientServices services_;
    QThreadPool pool_;
    /// Its own top-level window, so its controls never answer for this window's by name.
    std::unique_ptr<TProgressForm> progress_;
    bool busy_ = false;
    bool LoadedFromPackage = false;
    QString CategoryListReply;
    QString GradeListReply;
    QPoint DragStartPoint;
    qint64 WorkTotal = 0;
    qint64 WorkDone = 0;

    QLabel* Label2 = nullptr;
    QPushButton* Btn_New = nullptr;
    QPushButton* Btn_Open = nullptr;
    QPushButton* Btn_Save = nullptr;
    QPushButton* Btn_Close = nullptr;
    QPushButton* Btn_Upload = nullptr;

    QDateTimeEdit* RzDateTimePicker1 = nullptr;
    QLineEdit* Ed_Title = nullptr;
    QComboBox* CB_Grade = nullptr;
    QComboBox* CB_Cat = nullptr;
    QComboBox* CB_QNo = nullptr;
    QComboBox* CB_QTime = nullptr;
    QComboBox* CB_ANo = nullptr;
    QListWidget* LB_Files = nullptr;
    QPushButton* Btn_AddTestImage = nullptr;
    QLineEdit* Ed_Audio = nullptr;
    QPushButton* sBitBtn4 = nullptr;
    QLineEdit* Ed_Study = nullptr;
    QPushButton* Btn_Study = nullptr;
    QPlainTextEdit* Memo_Message = nullptr;
    QTableWidget* AdvStringGrid1 = nullptr;

    QLineEdit* Ed_Subject = nullptr;
    QComboBox* CB_TestType = nullptr;
    QLabel* Lb_Status = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QProgressBar* PB1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
};
