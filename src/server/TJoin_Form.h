#pragma once

#include <QDialog>

#include "app/ClientServices.h"

class LazyWebView;
class QLabel;
class QPushButton;
class QTimer;

/// The member registration window: the server's registration page in a web view. Registration
/// happens entirely in that page.
class TJoin_Form : public QDialog
{
    Q_OBJECT

public:
    TJoin_Form(ClientServices services, QWidget* parent = nullptr);

private:
    void FormCreate();
    void sBitBtn2Click();

    ClientServices services_;
    QLabel* Label2 = nullptr;
    QPushButton* sBitBtn2 = nullptr;
    LazyWebView* WB2 = nullptr;
    QTimer* TimerURLOpen = nullptr;
};
