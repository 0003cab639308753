/*
 * Runs the sign-in dialog: the login button posts the typed id and password to the login endpoint,
 * and the parsed answer replaces the shared signed-in user. A guarded pointer to the pending
 * request disables the button while it runs and is cleared when the answer comes or the dialog is
 * cancelled, which aborts the request so no late answer applies. Enter moves from the id to the
 * password and on to the login button, and the window is kept from minimising or maximising.
 */
#include "TFrm_LOGIN.h"

#include "app/ClientArtwork.h"
#include "app/ClientGlobals.h"
#include "app/MessageBoxes.h"
#include "server/LoginReply.h"
#include "server/ServerClient.h"
#include "server/ServerEndpoints.h"
#include "server/ServerRequest.h"
#include "server/TJoin_Form.h"
#include "server/UserAgents.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Both edits accept at most this many characters.
constexpr int kMaxInputLength = 16;

QLineEdit* makeEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(kMaxInputLength);
    edit->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    return edit;
}

} // namespace

// A title bar with no window buttons, kept above other windows.
TFrm_LOGIN::TFrm_LOGIN(ClientServices services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      services_(services)
{
    setObjectName(QStringLiteral("Frm_LOGIN"));
    setWindowTitle(QStringLiteral("::: 로그인"));
    // Neither minimised, maximised nor resized.
    setFixedSize(472, 251);
    buildControls();
    FormCreate();
}

void TFrm_LOGIN::buildControls()
{
    auto* header = new QLabel(this);
    header->setObjectName(QStringLiteral("LoginHeader"));
    header->setGeometry(0, 0, 472, 72);
    auto* mark = new QLabel(header);
    mark->setPixmap(ClientArtwork::banner());
    mark->setGeometry(24, 8, 236, 56);

    Label_ID = new QLabel(QStringLiteral("사용자 ID :"), this);
    Label_ID->setObjectName(QStringLiteral("Label_ID"));
    Label_ID->setGeometry(56, 97, 100, 30);
    Label_ID->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Ed_ID = makeEdit("Ed_ID", this);
    Ed_ID->setGeometry(166, 96, 240, 32);

    Label_PWD = new QLabel(QStringLiteral("비밀번호 : "), this);
    Label_PWD->setObjectName(QStringLiteral("Label_PWD"));
    Label_PWD->setGeometry(56, 141, 100, 30);
    Label_PWD->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Ed_PWD = makeEdit("Ed_PWD", this);
    Ed_PWD->setEchoMode(QLineEdit::Password);
    Ed_PWD->setGeometry(166, 140, 240, 32);

    Btn_LOGIN = new QPushButton(QStringLiteral("로그인"), this);
    Btn_LOGIN->setObjectName(QStringLiteral("Btn_LOGIN"));
    Btn_LOGIN->setGeometry(166, 192, 116, 38);
    Btn_CANCEL = new QPushButton(QStringLiteral("취 소"), this);
    Btn_CANCEL->setObjectName(QStringLiteral("Btn_CANCEL"));
    Btn_CANCEL->setGeometry(290, 192, 116, 38);
    Btn_Join = new QPushButton(QStringLiteral("회원가입"), this);
    Btn_Join->setObjectName(QStringLiteral("Btn_Join"));
    Btn_Join->setGeometry(24, 192, 116, 38);
    // Hidden; its click opens the join form when one was set.
    Btn_Join->setVisible(false);

    // Lets eventFilter() see the edits' key presses before they do.
    Ed_ID->installEventFilter(this);
    Ed_PWD->installEventFilter(this);
    connect(Btn_LOGIN, &QPushButton::clicked, this, &TFrm_LOGIN::Btn_LOGINClick);
    connect(Btn_CANCEL, &QPushButton::clicked, this, &TFrm_LOGIN::Btn_CANCELClick);
    connect(Btn_Join, &QPushButton::clicked, this, &TFrm_LOGIN::Btn_JoinClick);
}

void TFrm_LOGIN::FormCreate()
{
    // Constructing the dialog marks the shared user as signed out.
    services_.globals.signedInUser.signedIn = false;
}

void TFrm_LOGIN::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, e.g. restoring, and leave focus as it was.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFrm_LOGIN::FormShow()
{
    if (Ed_ID->text().trimmed().isEmpty()) {
        Ed_ID->setFocus();
    } else {
        Ed_PWD->setFocus();
    }
}

void TFrm_LOGIN::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Any minimised, maximised or full-screen state is undone at once.
    if (event->type() == QEvent::WindowStateChange &&
        (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        setWindowState(Qt::WindowNoState);
    }
}

bool TFrm_LOGIN::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Returning true swallows Enter; every other key reaches the edit.
        return Ed_IDKeyPress(watched, static_cast<QKeyEvent*>(event)->key());
    }
    return QDialog::eventFilter(watched, event);
}

bool TFrm_LOGIN::Ed_IDKeyPress(QObject* edit, int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
        return false;
    }
    if (edit == Ed_ID) {
        Ed_PWD->setFocus();
    } else {
        // Moves focus to the login button without starting the login.
        Btn_LOGIN->setFocus();
    }
    return true;
}

void TFrm_LOGIN::Btn_LOGINClick()
{
    // Ignores a second click while the first answer is outstanding.
    if (isSigningIn()) {
        return;
    }
    SignedInUser& user = services_.globals.signedInUser;
    user = SignedInUser{};
    // Until an answer arrives the shared user is empty, not signed in, with level "X".
    user.level = QStringLiteral("X");
    ServerRequest* request =
        services_.server.postForm(EndpointAddress(services_.globals.ServerBase, Endpoints::kLogin),
                                  LoginFormFields(Ed_ID->text(), Ed_PWD->text()), QLatin1String(UserAgents::kLogin));
    // Connected before the request can finish; a request that failed to start reports on the next
    // event-loop turn.
    connect(request, &ServerRequest::finished, this, &TFrm_LOGIN::loginAnswered);
    setSigningIn(request);
}

void TFrm_LOGIN::setSigningIn(ServerRequest* request)
{
    pendingLogin_ = request;
    // The button is enabled again only when no request is pending.
    Btn_LOGIN->setEnabled(request == nullptr);
}

void TFrm_LOGIN::loginAnswered(const ServerReply& reply)
{
    setSigningIn(nullptr);
    const LoginOutcome outcome = ParseLoginReply(reply.textOrFailure());
    // The parsed user is stored whatever the outcome; the cases below only decide what the window
    // does.
    services_.globals.signedInUser = outcome.user;
    switch (outcome.kind) {
    case LoginOutcome::Kind::Failed:
        InfoBox(kLoginFailedMessage);
        Ed_PWD->clear();
        Ed_ID->setFocus();
        break;
    case LoginOutcome::Kind::NotApproved:
        InfoBox(kNotApprovedMessage);
        break;
    case LoginOutcome::Kind::SignedIn:
        accept();
        break;
    }
}

void TFrm_LOGIN::Btn_CANCELClick()
{
    reject();
}

// Also reached by Escape and by the cancel button.
void TFrm_LOGIN::reject()
{
    // An answer arriving after Cancel must not sign anyone in.
    if (pendingLogin_ != nullptr) {
        // abort() suppresses finished(), so loginAnswered() never runs for this request.
        pendingLogin_->abort();
    }
    setSigningIn(nullptr);
    services_.globals.signedInUser.signedIn = false;
    QDialog::reject();
}

void TFrm_LOGIN::Btn_JoinClick()
{
    if (joinForm_ != nullptr) {
        joinForm_->open();
    }
}
