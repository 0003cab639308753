#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

/// The guide shown before an exam: the author's message and the choice to start or not.
class TFormGuide : public QDialog
{
    Q_OBJECT

public:
    explicit TFormGuide(QWidget* parent = nullptr);

    /// Shows the package's message.
    void setMessage(const QString& message);
    /// True only when the window was closed with the start button.
    bool startChosen() const { return startChoice_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Btn_StartClick();
    void Btn_CancelClick();

    bool startChoice_ = false;
    QLabel* Label2 = nullptr;
    QLabel* Lb_Msg = nullptr;
    QLabel* sLabel1 = nullptr;
    QPlainTextEdit* MemoMSG = nullptr;
    QPushButton* Btn_Start = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
