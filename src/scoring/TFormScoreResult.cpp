/*
 * Builds the fixed-size score report dialog and loads server pages into its LazyWebView. Btn_Score
 * shows the report card of RecordId once setRecordId has supplied one, and Btn_History shows the
 * signed-in user's score list. Btn_SendKept only re-emits sendKeptRequested for the dialog's owner
 * to act on. The page addresses come from the ServerEndpoints helpers, fed with ServerBase and the
 * user id from services_.globals.
 */
#include "TFormScoreResult.h"

#include "app/ClientGlobals.h"
#include "app/LazyWebView.h"
#include "scoring/ScoreUploadMessages.h"
#include "server/ServerEndpoints.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormScoreResult::TFormScoreResult(ClientServices services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), services_(services)
{
    setObjectName(QStringLiteral("FormScoreResult"));
    setWindowTitle(QStringLiteral("::: 성적표 확인"));
    setFixedSize(808, 549);

    Panel_Study = new QFrame(this);
    Panel_Study->setObjectName(QStringLiteral("Panel_Study"));
    // Panel_Study covers the whole fixed 808 by 549 window, and every control sits at fixed
    // coordinates inside it.
    Panel_Study->setGeometry(0, 0, 808, 549);

    Label2 = new QLabel(QStringLiteral("* 학습내역 확인"), Panel_Study);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setProperty("heading", true);
    Label2->setGeometry(16, 14, 260, 36);
    Btn_SendKept = new QPushButton(ScoreUploadMessages::kSendKeptCaption, Panel_Study);
    Btn_SendKept->setObjectName(QStringLiteral("Btn_SendKept"));
    Btn_SendKept->setToolTip(ScoreUploadMessages::kSendKeptHint);
    Btn_SendKept->setGeometry(301, 14, 132, 38);
    Btn_Score = new QPushButton(QStringLiteral("성적표 보기"), Panel_Study);
    Btn_Score->setObjectName(QStringLiteral("Btn_Score"));
    Btn_Score->setGeometry(441, 14, 112, 38);
    Btn_History = new QPushButton(QStringLiteral("학습내역 보기"), Panel_Study);
    Btn_History->setObjectName(QStringLiteral("Btn_History"));
    Btn_History->setGeometry(561, 14, 112, 38);
    Btn_Close = new QPushButton(QStringLiteral("닫 기"), Panel_Study);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    Btn_Close->setGeometry(681, 14, 112, 38);

    Panel_WB = new QFrame(Panel_Study);
    Panel_WB->setObjectName(QStringLiteral("Panel_WB"));
    Panel_WB->setGeometry(16, 64, 777, 473);
    WB1 = new LazyWebView(services_.web, Panel_WB);
    WB1->setObjectName(QStringLiteral("WB1"));
    // The zero-margin layout makes the web view fill Panel_WB.
    auto* webLayout = new QVBoxLayout(Panel_WB);
    webLayout->setContentsMargins(0, 0, 0, 0);
    webLayout->addWidget(WB1);

    // This is a signal-to-signal connection, so the dialog itself sends nothing.
    connect(Btn_SendKept, &QPushButton::clicked, this, &TFormScoreResult::sendKeptRequested);
    connect(Btn_Score, &QPushButton::clicked, this, &TFormScoreResult::Btn_ScoreClick);
    connect(Btn_History, &QPushButton::clicked, this, &TFormScoreResult::Btn_HistoryClick);
    connect(Btn_Close, &QPushButton::clicked, this, &TFormScoreResult::sBitBtn1Click);
    // FormCreate only empties RecordId, so the report button does nothing until an id arrives.
    FormCreate();
}

void TFormScoreResult::FormCreate()
{
    RecordId.clear();
}

void TFormScoreResult::sBitBtn1Click()
{
    close();
}

void TFormScoreResult::showReportCard()
{
    showReportCardOf(RecordId);
}

void TFormScoreResult::showReportCardOf(const QString& recordId)
{
    const ClientGlobals& globals = services_.globals;
    // An empty recordId is passed through as it is; only Btn_ScoreClick checks for one.
    WB1->navigate(QUrl(ScoreViewAddress(globals.ServerBase, globals.signedInUser.userId, recordId)));
}

void TFormScoreResult::showHistory()
{
    const ClientGlobals& globals = services_.globals;
    WB1->navigate(QUrl(ScoreListAddress(globals.ServerBase, globals.signedInUser.userId)));
}

void TFormScoreResult::Btn_ScoreClick()
{
    if (!RecordId.isEmpty()) {
        showReportCard();
    }
}

void TFormScoreResult::Btn_HistoryClick()
{
    // Makes the browser panel visible before navigating in it.
    Panel_WB->setVisible(true);
    showHistory();
}
