/*
 * A one-line answer dialog: the caller sets the text, runs the dialog and reads the text back
 * after it closes. The input button is the default and accepts; the close button clears the text,
 * then rejects.
 */
#include "TForm_Answer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TForm_Answer::TForm_Answer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_Answer"));
    setWindowTitle(QStringLiteral(":: 주관식 입력"));
    // The inside of a 779 x 123 window with a standard frame.
    setFixedSize(763, 84);

    Ed_Answer = new QLineEdit(this);
    Ed_Answer->setObjectName(QStringLiteral("Ed_Answer"));
    QFont font = Ed_Answer->font();
    // The families are tried in order, so the first one installed is used.
    font.setFamilies({QStringLiteral("맑은 고딕"), QStringLiteral("Malgun Gothic"), QStringLiteral("NanumBarunGothic"),
                      QStringLiteral("NanumGothic")});
    // A pixel size keeps the text height the same whatever the screen's font settings.
    font.setPixelSize(16);
    Ed_Answer->setFont(font);
    Ed_Answer->setGeometry(24, 27, 561, 29);

    Btn_PageNext = new QPushButton(QStringLiteral("입력"), this);
    Btn_PageNext->setObjectName(QStringLiteral("Btn_PageNext"));
    Btn_PageNext->setToolTip(QStringLiteral("입력"));
    // As the default, this button is pressed by Enter in the line edit, which accepts.
    Btn_PageNext->setDefault(true);
    Btn_PageNext->setGeometry(587, 24, 78, 39);

    sBitBtn1 = new QPushButton(QStringLiteral("닫기"), this);
    sBitBtn1->setObjectName(QStringLiteral("sBitBtn1"));
    sBitBtn1->setToolTip(QStringLiteral("닫기"));
    // Not auto-default, so focus on this button does not take Enter over from the input button.
    sBitBtn1->setAutoDefault(false);
    sBitBtn1->setGeometry(669, 24, 71, 39);

    connect(Btn_PageNext, &QPushButton::clicked, this, &QDialog::accept);
    connect(sBitBtn1, &QPushButton::clicked, this, &TForm_Answer::sBitBtn1Click);
    Ed_Answer->setFocus();
}

void TForm_Answer::setAnswerText(const QString& text)
{
    Ed_Answer->setText(text);
}

QString TForm_Answer::answerText() const
{
    return Ed_Answer->text();
}

void TForm_Answer::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus is set again on each show; the constructor's call does not cover a reopened dialog.
    Ed_Answer->setFocus();
    // Stays in front of the main window while the student types.
    raise();
}

void TForm_Answer::sBitBtn1Click()
{
    // Cleared before reject, so answerText read after this close gives empty text.
    Ed_Answer->clear();
    reject();
}
