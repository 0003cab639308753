#include "TForm_OpenExam.h"

#include "app/LazyWebView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TForm_OpenExam::TForm_OpenExam(ClientServices services, QWidget* parent) : QDialog(parent), services_(services)
{
    setObjectName(QStringLiteral("Form_OpenExam"));
    setWindowTitle(QStringLiteral(":: 시험지 선택"));
    setFixedSize(852, 588);

    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("sPanel1"));
    top->setProperty("topBar", true);
    Label2 = new QLabel(QStringLiteral("* 시험지 선택"), top);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setProperty("heading", true);
    Btn_OpenServer = new QPushButton(QStringLiteral("서버에서 가져오기"), top);
    Btn_OpenServer->setObjectName(QStringLiteral("Btn_OpenServer"));
    Btn_OpenServer->setVisible(false);
    sBitBtn1 = new QPushButton(QStringLiteral("파일 열기"), top);
    sBitBtn1->setObjectName(QStringLiteral("sBitBtn1"));
    sBitBtn1->setMinimumSize(110, 36);
    sBitBtn2 = new QPushButton(QStringLiteral("닫기"), top);
    sBitBtn2->setObjectName(QStringLiteral("sBitBtn2"));
    sBitBtn2->setMinimumSize(110, 36);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(16, 10, 16, 10);
    topLayout->addWidget(Label2);
    topLayout->addStretch();
    topLayout->addWidget(Btn_OpenServer);
    topLayout->addWidget(sBitBtn1);
    topLayout->addWidget(sBitBtn2);

    WB2 = new LazyWebView(services_.web, this);
    WB2->setObjectName(QStringLiteral("WB2"));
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
    TimerURLOpen->setSingleShot(true);

    connect(sBitBtn2, &QPushButton::clicked, this, &TForm_OpenExam::sButton3Click);
}

void TForm_OpenExam::sButton3Click()
{
    close();
}
