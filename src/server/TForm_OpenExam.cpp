/*
 * Shows the server's exam catalogue for the signed-in user in a web view and turns package links
 * clicked there into downloads. Each time the window is shown a short single-shot timer loads the
 * catalogue, or asks the main window for a sign-in and closes when nobody is signed in. The page's
 * navigation hook stops every package link; the link is followed on a later event-loop turn, which
 * hides the window, downloads into the link's target path while the progress window runs, and
 * offers the file to the main window's loader. Every path ends in endPackageLink(), which closes
 * the window and emits packageLinkDone().
 */
#include "TForm_OpenExam.h"

#include "app/ClientGlobals.h"
#include "app/LazyWebView.h"
#include "app/MessageBoxes.h"
#include "app/TProgressForm.h"
#include "app/TopBar.h"
#include "server/NavigationWatchPage.h"
#include "server/PackageDownload.h"
#include "server/PackageLink.h"
#include "server/ServerEndpoints.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kDownloadCaption = QStringLiteral("시험지 파일을 다운로드하고 있습니다..");
// Shown when the loader is missing or refuses the downloaded package.
const QString kPackageNotOpenedNowMessage =
    QStringLiteral("시험 중이거나 다른 시험지를 여는 중이어서 내려받은 시험지를 열지 않았습니다.\n"
                   "시험을 마친 뒤 다시 선택하세요.");

} // namespace

TForm_OpenExam::TForm_OpenExam(ClientServices services, QWidget* parent) : QDialog(parent), services_(services)
{
    FormCreate();
}

TForm_OpenExam::~TForm_OpenExam() = default;

void TForm_OpenExam::FormCreate()
{
    setObjectName(QStringLiteral("Form_OpenExam"));
    setWindowTitle(QStringLiteral(":: 시험지 선택"));
    setFixedSize(852, 588);

    const TopBar bar = MakeTopBar(this, QStringLiteral("* 시험지 선택"));
    QFrame* top = bar.frame;
    Label2 = bar.heading;
    Btn_OpenServer = new QPushButton(QStringLiteral("서버에서 가져오기"), top);
    Btn_OpenServer->setObjectName(QStringLiteral("Btn_OpenServer"));
    // Hidden; its click runs the same catalogue load as the show timer.
    Btn_OpenServer->setVisible(false);
    sBitBtn1 = new QPushButton(QStringLiteral("파일 열기"), top);
    sBitBtn1->setObjectName(QStringLiteral("sBitBtn1"));
    sBitBtn1->setMinimumSize(110, 36);
    sBitBtn2 = new QPushButton(QStringLiteral("닫기"), top);
    sBitBtn2->setObjectName(QStringLiteral("sBitBtn2"));
    sBitBtn2->setMinimumSize(110, 36);
    bar.row->addWidget(Btn_OpenServer);
    bar.row->addWidget(sBitBtn1);
    bar.row->addWidget(sBitBtn2);

    WB2 = new LazyWebView(services_.web, this);
    WB2->setObjectName(QStringLiteral("WB2"));
    // Each page the view creates checks every navigation with WB2BeforeNavigate2().
    WB2->setPageFactory([this](QWebEngineProfile* profile, QObject* parent) {
        return new NavigationWatchPage(
            profile, [this](const QUrl& url) { return WB2BeforeNavigate2(url); }, parent);
    });
    sPanel_Download = new QLabel(QStringLiteral("시험지 데이터를 다운로드 하고 있습니다."), this);
    sPanel_Download->setObjectName(QStringLiteral("sPanel_Download"));
    sPanel_Download->setAlignment(Qt::AlignCenter);
    sPanel_Download->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(WB2, 1);
    layout->addWidget(sPanel_Download);

    TimerURLOpen = new QTimer(this);
    TimerURLOpen->setObjectName(QStringLiteral("TimerURLOpen"));
    TimerURLOpen->setInterval(10);
    // Single-shot and started from every show, so each reopening reloads the catalogue once the
    // show has been handled.
    TimerURLOpen->setSingleShot(true);

    connect(TimerURLOpen, &QTimer::timeout, this, &TForm_OpenExam::TimerURLOpenTimer);
    connect(Btn_OpenServer, &QPushButton::clicked, this, &TForm_OpenExam::sButton1Click);
    connect(sBitBtn1, &QPushButton::clicked, this, &TForm_OpenExam::Btn_FileOpenClick);
    connect(sBitBtn2, &QPushButton::clicked, this, &TForm_OpenExam::sButton3Click);
}

void TForm_OpenExam::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TForm_OpenExam::FormShow()
{
    TimerURLOpen->start();
}

void TForm_OpenExam::TimerURLOpenTimer()
{
    TimerURLOpen->stop();
    sButton1Click();
}

void TForm_OpenExam::sButton1Click()
{
    const ClientGlobals& globals = services_.globals;
    // Without a signed-in user there is no id for the catalogue address.
    if (!globals.signedInUser.signedIn) {
        if (requestSignIn_) {
            requestSignIn_();
        }
        close();
        return;
    }
    const QString catalogueUrl = EndpointAddress(globals.ServerBase, Endpoints::kCatalogue);
    // The user id is percent-encoded into the UIDKEY parameter of the catalogue page.
    WB2->navigate(QUrl(CatalogueAddress(catalogueUrl, globals.signedInUser.userId)));
}

void TForm_OpenExam::Btn_FileOpenClick()
{
    if (selectExamClick_) {
        selectExamClick_();
    }
}

void TForm_OpenExam::sButton3Click()
{
    close();
}

bool TForm_OpenExam::WB2BeforeNavigate2(const QUrl& url)
{
    // The browser hands over the address as the page wrote it, escapes and all.
    const std::optional<PackageLink> link = PackageLink::fromAddress(url.toString(QUrl::FullyEncoded));
    if (!link) {
        // Not a package link: browsing goes on.
        return true;
    }
    // A package link is stopped even while a download runs; it is then dropped.
    if (!isDownloading()) {
        // Out of the browser's callback first: the download may show message boxes.
        QTimer::singleShot(0, this, [this, followed = *link] { followPackageLink(followed); });
    }
    return false;
}

void TForm_OpenExam::followPackageLink(const PackageLink& link)
{
    // Checked again because several links can be queued before the first download starts.
    if (isDownloading()) {
        return;
    }
    hide();
    const Result<QString> target = link.targetPath(services_.globals.ProgramFolder);
    if (!target) {
        InfoBox(link.failureMessage(target.error()));
        endPackageLink(false);
        return;
    }
    // Owned by this window; download_ is a guarded pointer, so isDownloading() turns false once
    // the download is cleared or deleted.
    auto* download = new PackageDownload(services_.server, this);
    download_ = download;
    connect(download, &PackageDownload::progress, this, &TForm_OpenExam::IdHTTP2Work);
    connect(download, &PackageDownload::finished, this,
            [this, link, path = target.value()](const Status& result) { downloadFinished(link, path, result); });
    // Progress is reset and the window shown before the download starts reporting.
    IdHTTP2WorkBegin();
    download->start(link.encodedAddress(), target.value());
}

void TForm_OpenExam::IdHTTP2WorkBegin()
{
    DownloadTotal = 0;
    if (ProgressForm != nullptr) {
        // Shown and updated without pumping events here: the download runs on in the event loop.
        ProgressForm->setCaption(kDownloadCaption);
        ProgressForm->setPosition(0);
        ProgressForm->show();
    }
}

void TForm_OpenExam::IdHTTP2Work(qint64 received, qint64 total)
{
    DownloadTotal = total;
    // Without a position the progress window keeps its last value.
    const std::optional<int> position = PackageDownload::progressPosition(received, DownloadTotal);
    if (ProgressForm != nullptr && position) {
        ProgressForm->setPosition(*position);
    }
}

void TForm_OpenExam::IdHTTP2WorkEnd()
{
    if (ProgressForm != nullptr) {
        ProgressForm->close();
    }
}

void TForm_OpenExam::downloadFinished(const PackageLink& link, const QString& targetPath, const Status& result)
{
    IdHTTP2WorkEnd();
    if (download_ != nullptr) {
        // Deferred, since this runs inside the download's own finished() signal.
        download_->deleteLater();
        download_ = nullptr;
    }
    // A failed download gets the link's own message for its error.
    if (!result) {
        InfoBox(link.failureMessage(result.error()));
        endPackageLink(false);
        return;
    }
    // The main window stays usable during a download, so an exam may have started meanwhile.
    if (!loadExamPackage_ || !loadExamPackage_(targetPath, services_.globals.ProgramFolder)) {
        InfoBox(kPackageNotOpenedNowMessage);
        endPackageLink(false);
        return;
    }
    endPackageLink(true);
}

// handedOver is true only after the loader accepted the file; the window closes before the signal
// goes out.
void TForm_OpenExam::endPackageLink(bool handedOver)
{
    close();
    emit packageLinkDone(handedOver);
}
