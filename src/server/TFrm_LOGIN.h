#pragma once

#include <QDialog>
#include <QPointer>

#include "app/ClientServices.h"

class QLabel;
class QLineEdit;
class QPushButton;
class ServerRequest;
class TJoin_Form;
struct ServerReply;

/// The sign-in window. A successful login fills the shared signed-in user and closes the window;
/// a failed or refused one says so and stays open. The request runs in the background: the
/// login button is disabled until its answer arrives.
class TFrm_LOGIN : public QDialog
{
    Q_OBJECT

public:
    TFrm_LOGIN(ClientServices services, QWidget* parent = nullptr);

    /// The registration window that the (hidden) join button opens.
    void setJoinForm(TJoin_Form* joinForm) { joinForm_ = joinForm; }

    /// True while a login request is waiting for its answer.
    bool isSigningIn() const { return !pendingLogin_.isNull(); }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void FormCreate();
    void FormShow();
    bool Ed_IDKeyPress(QObject* edit, int key);
    void Btn_LOGINClick();
    void Btn_CANCELClick();
    void Btn_JoinClick();
    void loginAnswered(const ServerReply& reply);
    void setSigningIn(ServerRequest* request);

    ClientServices services_;
    TJoin_Form* joinForm_ = nullptr;
    QPointer<ServerRequest> pendingLogin_;

    QLabel* Label_ID = nullptr;
    QLabel* Label_PWD = nullptr;
    QLineEdit* Ed_ID = nullptr;
    QLineEdit* Ed_PWD = nullptr;
    QPushButton* Btn_LOGIN = nullptr;
    QPushButton* Btn_CANCEL = nullptr;
    QPushButton* Btn_Join = nullptr;
};
