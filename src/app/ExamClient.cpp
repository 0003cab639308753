/*
 * Builds the client's whole object graph in one constructor, in order: shared state, server, web
 * session and windows. It then wires the selection window's callbacks into the main window.
 */
#include "ExamClient.h"

#include "app/TProgressForm.h"
#include "app/TfOstrelTestMain.h"
#include "authoring/TForm_MakeTest.h"
#include "exam/TFormGuide.h"
#include "exam/TForm_Answer.h"
#include "scoring/TFormScoreResult.h"
#include "server/SharedCookieJar.h"
#include "server/TForm_OpenExam.h"
#include "server/TFrm_LOGIN.h"
#include "server/TJoin_Form.h"

// web_ is built from the server's cookie jar, which works because server_ is declared, and so
// constructed, before web_.
ExamClient::ExamClient(const QStringList& arguments) : web_(*server_.cookieJar())
{
    const ClientServices services{globals_, server_, web_};
    main_ = std::make_unique<TfOstrelTestMain>(services);
    QWidget* owner = main_.get();
    scoreResult_ = new TFormScoreResult(services, owner);
    makeTest_ = new TForm_MakeTest(services, owner);
    login_ = new TFrm_LOGIN(services, owner);
    guide_ = new TFormGuide(owner);
    progress_ = new TProgressForm(owner);
    openExam_ = new TForm_OpenExam(services, owner);
    // Must come after progress_ and openExam_ exist, as it uses both.
    connectSelectionWindow();
    answer_ = new TForm_Answer(owner);
    // The join window is a child of the login window, not the main one, and is left out of
    // attachWindows.
    join_ = new TJoin_Form(services, login_);
    login_->setJoinForm(join_);
    main_->attachWindows({scoreResult_, makeTest_, login_, guide_, progress_, openExam_, answer_});
    // value(1) yields an empty string when no package argument was given.
    main_->setCommandLinePackage(arguments.value(1));
}

// Defined here, where TfOstrelTestMain is a complete type, so the unique_ptr can delete it.
ExamClient::~ExamClient() = default;

void ExamClient::connectSelectionWindow()
{
    TfOstrelTestMain* main = main_.get();
    openExam_->setProgressForm(progress_);
    // The lambdas hold a raw main-window pointer, which stays valid because the selection window
    // is the main window's child and goes with it.
    openExam_->setLoadExamPackage([main](const QString& packagePath, const QString& baseFolder) {
        return main->LoadExamPackage(packagePath, baseFolder);
    });
    openExam_->setSelectExamClick([main] { main->SelectExamClick(); });
    openExam_->setRequestSignIn([main] { main->requestSignIn(); });
}

void ExamClient::start()
{
    main_->showMaximized();
}
