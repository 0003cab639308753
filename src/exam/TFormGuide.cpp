/*
 * A fixed-size dialog laid out by absolute geometry: a heading, an instruction line, a read-only
 * message box and two buttons. The start button sets startChoice_ and accepts; the cancel button
 * clears it and rejects. A show asked for by the program clears the choice, so a reopened dialog
 * starts with none made, and startChosen is read after the dialog closes.
 */
#include "TFormGuide.h"

#include "app/ClientArtwork.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

TFormGuide::TFormGuide(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormGuide"));
    setWindowTitle(QStringLiteral("::: 시험 안내"));
    // No layout is used, so a fixed size keeps every child where its geometry puts it.
    setFixedSize(587, 377);

    Label2 = new QLabel(QStringLiteral("* 시험 안내 사항 입니다."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setProperty("heading", true);
    Label2->setGeometry(24, 16, 540, 36);

    Lb_Msg = new QLabel(QStringLiteral("전달사항을 읽은 다음   [시험 시작] 버튼을 클릭하면 시험이 시작됩니다."), this);
    Lb_Msg->setObjectName(QStringLiteral("Lb_Msg"));
    // This bold copy of the label font is reused for the message box below.
    QFont bold = Lb_Msg->font();
    bold.setBold(true);
    Lb_Msg->setFont(bold);
    Lb_Msg->setWordWrap(true);
    Lb_Msg->setGeometry(24, 56, 540, 40);

    sLabel1 = new QLabel(QStringLiteral(":: 전달사항"), this);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    sLabel1->setGeometry(24, 104, 540, 22);

    MemoMSG = new QPlainTextEdit(this);
    MemoMSG->setObjectName(QStringLiteral("MemoMSG"));
    MemoMSG->setReadOnly(true);
    MemoMSG->setFrameShape(QFrame::NoFrame);
    MemoMSG->viewport()->setCursor(Qt::PointingHandCursor);
    MemoMSG->setFont(bold);
    MemoMSG->setGeometry(24, 130, 539, 170);

    Btn_Start = new QPushButton(ClientArtwork::buttonImage(17), QStringLiteral(" 시험 시작"), this);
    Btn_Start->setObjectName(QStringLiteral("Btn_Start"));
    Btn_Start->setIconSize(QSize(24, 24));
    Btn_Start->setGeometry(307, 316, 124, 42);
    Btn_Cancel = new QPushButton(ClientArtwork::buttonImage(18), QStringLiteral(" 시험 중단"), this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setIconSize(QSize(24, 24));
    Btn_Cancel->setGeometry(439, 316, 124, 42);

    // Both buttons are wired to private handlers rather than straight to accept and reject, so the
    // choice is recorded first.
    connect(Btn_Start, &QPushButton::clicked, this, &TFormGuide::Btn_StartClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFormGuide::Btn_CancelClick);
}

void TFormGuide::setMessage(const QString& message)
{
    MemoMSG->setPlainText(message);
}

void TFormGuide::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window;
    // ignoring them keeps a choice already made.
    if (!event->spontaneous()) {
        startChoice_ = false;
    }
}

void TFormGuide::Btn_StartClick()
{
    // Set before accept, so a caller reading startChosen after exec returns sees true.
    startChoice_ = true;
    accept();
}

void TFormGuide::Btn_CancelClick()
{
    // Esc and the title bar close without passing here, and then the choice keeps the false it got
    // at show.
    startChoice_ = false;
    reject();
}
