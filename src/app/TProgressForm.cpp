/*
 * Builds a fixed-size, non-modal, stay-on-top progress window: a panel holding a bold label, a 0
 * to 100 bar and two disabled buttons. The caption is the bar's own format text. showProgress sets
 * the caption, clamps the position and shows the window. It then processes pending events other
 * than user input, so the new state is painted before the caller goes on with its work.
 */
#include "TProgressForm.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

// CustomizeWindowHint with only the title and stay-on-top hints gives a title bar without close,
// minimise or maximise buttons.
TProgressForm::TProgressForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(QStringLiteral(":::진행상태"));
    setModal(false);
    setFixedSize(447, 169);

    sPanel1 = new QFrame(this);
    sPanel1->setObjectName(QStringLiteral("sPanel1"));
    sPanel1->setGeometry(8, 8, 431, 153);

    Msg1 = new QLabel(QStringLiteral("잠시만 기다리세요.."), sPanel1);
    Msg1->setObjectName(QStringLiteral("Msg1"));
    QFont bold = Msg1->font();
    bold.setBold(true);
    Msg1->setFont(bold);
    Msg1->setGeometry(20, 16, 391, 24);

    PB1 = new QProgressBar(sPanel1);
    PB1->setObjectName(QStringLiteral("PB1"));
    PB1->setRange(0, 100);
    PB1->setValue(0);
    PB1->setTextVisible(true);
    PB1->setAlignment(Qt::AlignCenter);
    PB1->setFont(bold);
    // An empty format keeps the bar free of text, including the percentage, until setCaption
    // supplies a caption.
    PB1->setFormat(QString());
    PB1->setGeometry(20, 50, 391, 30);

    // Kept for the look of the window; progress cannot be driven or dismissed by hand.
    Btn_Progress = new QPushButton(QStringLiteral(" 진 행"), sPanel1);
    Btn_Progress->setObjectName(QStringLiteral("Btn_Progress"));
    Btn_Progress->setGeometry(200, 100, 100, 34);
    Btn_Progress->setEnabled(false);
    Btn_Close = new QPushButton(QStringLiteral(" 닫 기"), sPanel1);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    Btn_Close->setGeometry(311, 100, 100, 34);
    Btn_Close->setEnabled(false);
}

void TProgressForm::setCaption(const QString& caption)
{
    PB1->setFormat(caption);
}

void TProgressForm::setPosition(int position)
{
    // Out-of-range values are clamped: 130 shows as 100 and -5 as 0.
    PB1->setValue(qBound(0, position, 100));
}

void TProgressForm::showProgress(const QString& caption, int position)
{
    setCaption(caption);
    setPosition(position);
    show();
    paintNow();
}

void TProgressForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window is raised on every show, so when it is shown again behind other windows it comes
    // to the front.
    raise();
}

void TProgressForm::paintNow()
{
    // Paints what is pending without running user input, so no other handler can start meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
