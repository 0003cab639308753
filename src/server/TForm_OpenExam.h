#pragma once

#include <QDialog>
#include <QPointer>

#include "app/ClientServices.h"

#include <functional>
#include <optional>

class LazyWebView;
class PackageDownload;
class PackageLink;
class QLabel;
class QPushButton;
class QTimer;
class QUrl;
class TProgressForm;
class Status;

/// The exam selection window: the server's catalogue in a web view, and a button to open a
/// package file instead. A package link followed in the catalogue is not browsed: the window
/// hides, downloads the package into "Temp" with the progress window, hands it to the main
/// window's loader when it arrived whole, and closes.
class TForm_OpenExam : public QDialog
{
    Q_OBJECT

public:
    /// Starts loading the package; false when the main window refuses it now.
    using LoadExamPackage = std::function<bool(const QString& packagePath, const QString& baseFolder)>;
    using MainWindowAction = std::function<void()>;

    TForm_OpenExam(ClientServices services, QWidget* parent = nullptr);
    ~TForm_OpenExam() override;

    /// The main window's package loader, which takes each downloaded package.
    void setLoadExamPackage(LoadExamPackage load) { loadExamPackage_ = std::move(load); }
    /// The main window's file choice, behind the file button.
    void setSelectExamClick(MainWindowAction select) { selectExamClick_ = std::move(select); }
    /// The main window's sign-in prompt, for a window opened without a signed-in user.
    void setRequestSignIn(MainWindowAction request) { requestSignIn_ = std::move(request); }
    /// The progress window shown during a download.
    void setProgressForm(TProgressForm* progress) { ProgressForm = progress; }

    /// True while a package is being downloaded.
    bool isDownloading() const { return !download_.isNull(); }

signals:
    /// A followed package link has come to an end: loaded (handed to the loader) or not.
    void packageLinkDone(bool handedOver);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void TimerURLOpenTimer();
    void sButton1Click();
    void Btn_FileOpenClick();
    void sButton3Click();
    bool WB2BeforeNavigate2(const QUrl& url);
    void followPackageLink(const PackageLink& link);
    void IdHTTP2WorkBegin();
    void IdHTTP2Work(qint64 received, qint64 total);
    void IdHTTP2WorkEnd();
    void downloadFinished(const PackageLink& link, const QString& targetPath, const Status& result);
    void endPackageLink(bool handedOver);

    ClientServices services_;
    LoadExamPackage loadExamPackage_;
    MainWindowAction selectExamClick_;
    MainWindowAction requestSignIn_;
    TProgressForm* ProgressForm = nullptr;
    QPointer<PackageDownload> download_;
    qint64 DownloadTotal = 0;

    QLabel* Label2 = nullptr;
    QPushButton* Btn_OpenServer = nullptr;
    QPushButton* sBitBtn1 = nullptr;
    QPushButton* sBitBtn2 = nullptr;
    LazyWebView* WB2 = nullptr;
    QLabel* sPanel_Download = nullptr;
    QTimer* TimerURLOpen = nullptr;
};
