#pragma once

#include <QDialog>

#include "app/ClientServices.h"

class LazyWebView;
class QLabel;
class QPushButton;
class QTimer;

/// The exam selection window: the server's catalogue in a web view, and a button to open a
/// package file instead.
class TForm_OpenExam : public QDialog
{
    Q_OBJECT

public:
    TForm_OpenExam(ClientServices services, QWidget* parent = nullptr);

private:
    void sButton3Click();

    ClientServices services_;
    QLabel* Label2 = nullptr;
    QPushButton* Btn_OpenServer = nullptr;
    QPushButton* sBitBtn1 = nullptr;
    QPushButton* sBitBtn2 = nullptr;
    LazyWebView* WB2 = nullptr;
    QLabel* sPanel_Download = nullptr;
    QTimer* TimerURLOpen = nullptr;
};
