#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

/// The small dialog in which a subjective answer is typed. Enter takes the answer, Esc drops it.
class TForm_Answer : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_Answer(QWidget* parent = nullptr);

    /// The text in `Ed_Answer`: set before the dialog opens, read after it closes.
    void setAnswerText(const QString& text);
    QString answerText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sBitBtn1Click();

    QLineEdit* Ed_Answer = nullptr;
    QPushButton* Btn_PageNext = nullptr;
    QPushButton* sBitBtn1 = nullptr;
};
