#include "TJoin_Form.h"

#include "app/ClientGlobals.h"
#include "app/LazyWebView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

TJoin_Form::TJoin_Form(ClientServices services, QWidget* parent) : QDialog(parent), services_(services)
{
    setObjectName(QStringLiteral("Join_Form"));
    setWindowTitle(QStringLiteral(":: 회원 가입"));
    resize(954, 648);

    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("sPanel1"));
    top->setProperty("topBar", true);
    Label2 = new QLabel(QStringLiteral("* 회원 가입"), top);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setProperty("heading", true);
    sBitBtn2 = new QPushButton(QStringLiteral("돌아가기"), top);
    sBitBtn2->setObjectName(QStringLiteral("sBitBtn2"));
    sBitBtn2->setMinimumSize(110, 36);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(16, 10, 16, 10);
    topLayout->addWidget(Label2);
    topLayout->addStretch();
    topLayout->addWidget(sBitBtn2);

    WB2 = new LazyWebView(services_.web, this);
    WB2->setObjectName(QStringLiteral("WB2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(WB2, 1);

    TimerURLOpen = new QTimer(this);
    TimerURLOpen->setObjectName(QStringLiteral("TimerURLOpen"));
    TimerURLOpen->setInterval(10);
    TimerURLOpen->setSingleShot(true);

    connect(sBitBtn2, &QPushButton::clicked, this, &TJoin_Form::sBitBtn2Click);
    FormCreate();
}

void TJoin_Form::FormCreate()
{
    // The page loads when the window is first shown; the web view is made only then.
    WB2->navigate(QUrl(services_.globals.settings.registrationUrl));
}

void TJoin_Form::sBitBtn2Click()
{
    close();
}
