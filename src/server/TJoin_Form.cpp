/*
 * Builds the member registration dialog: a top bar holding the heading and a back button, above a
 * web view that fills the rest. The web view is pointed at the registration address from the
 * client's settings. The back button only closes the dialog.
 */
#include "TJoin_Form.h"

#include "app/ClientGlobals.h"
#include "app/LazyWebView.h"
#include "app/TopBar.h"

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

    // The shared top bar supplies the frame, the heading label (kept as Label2) and a row that the
    // back button is appended to.
    const TopBar bar = MakeTopBar(this, QStringLiteral("* 회원 가입"));
    QFrame* top = bar.frame;
    Label2 = bar.heading;
    sBitBtn2 = new QPushButton(QStringLiteral("돌아가기"), top);
    sBitBtn2->setObjectName(QStringLiteral("sBitBtn2"));
    sBitBtn2->setMinimumSize(110, 36);
    bar.row->addWidget(sBitBtn2);

    WB2 = new LazyWebView(services_.web, this);
    WB2->setObjectName(QStringLiteral("WB2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    // Stretch 1 gives the web view all height the top bar leaves free.
    layout->addWidget(WB2, 1);

    TimerURLOpen = new QTimer(this);
    TimerURLOpen->setObjectName(QStringLiteral("TimerURLOpen"));
    TimerURLOpen->setInterval(10);
    TimerURLOpen->setSingleShot(true);

    connect(sBitBtn2, &QPushButton::clicked, this, &TJoin_Form::sBitBtn2Click);
    // Must run after WB2 exists, since it navigates that view.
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
