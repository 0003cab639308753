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

private:
    QLineEdit* Ed_Answer = nullptr;
    QPushButton* Btn_PageNext = nullptr;
    QPushButton* sBitBtn1 = nullptr;
};
