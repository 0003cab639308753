#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

/// The small stay-on-top window that shows how far a long step has come. Callers set the bar's
/// caption and position and show it without modality; the window repaints at once, so it stays
/// current even while the caller works on; close() ends it.
class TProgressForm : public QDialog
{
    Q_OBJECT

public:
    explicit TProgressForm(QWidget* parent = nullptr);

    /// Sets the bar's caption and position (0 to 100), shows the window and paints it.
    void showProgress(const QString& caption, int position);
    void setCaption(const QString& caption);
    void setPosition(int position);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void paintNow();

    QFrame* sPanel1 = nullptr;
    QLabel* Msg1 = nullptr;
    QProgressBar* PB1 = nullptr;
    QPushButton* Btn_Progress = nullptr;
    QPushButton* Btn_Close = nullptr;
};
