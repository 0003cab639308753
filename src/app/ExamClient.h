#pragma once

#include "app/ClientGlobals.h"
#include "server/ServerClient.h"
#include "server/WebSession.h"

#include <QStringList>

#include <memory>

class TFormGuide;
class TForm_Answer;
class TForm_MakeTest;
class TForm_OpenExam;
class TFormScoreResult;
class TFrm_LOGIN;
class TJoin_Form;
class TProgressForm;
class TfOstrelTestMain;

/// The client as a whole: the shared state, the server connection, the web session and the nine
/// windows, made once in a fixed order and kept until the end. The main window owns the others,
/// so they are gone before the web session they use.
class ExamClient
{
public:
    /// Makes the windows. The first argument after the program, when not empty, is a package
    /// loaded after sign-in.
    explicit ExamClient(const QStringList& arguments);
    ~ExamClient();
    ExamClient(const ExamClient&) = delete;
    ExamClient& operator=(const ExamClient&) = delete;

    /// Shows the main window maximised, which starts the sign-in gate.
    void start();

    TfOstrelTestMain* mainWindow() const { return main_.get(); }
    TFormScoreResult* scoreResult() const { return scoreResult_; }
    TForm_MakeTest* makeTest() const { return makeTest_; }
    TFrm_LOGIN* login() const { return login_; }
    TFormGuide* guide() const { return guide_; }
    TProgressForm* progress() const { return progress_; }
    TForm_OpenExam* openExam() const { return openExam_; }
    TForm_Answer* answer() const { return answer_; }
    TJoin_Form* join() const { return join_; }

    ClientGlobals& globals() { return globals_; }
    ServerClient& server() { return server_; }
    WebSession& web() { return web_; }

private:
    /// Lets the selection window load, choose from disk and ask for a sign-in through the main window.
    void connectSelectionWindow();

    ClientGlobals globals_;
    ServerClient server_;
    WebSession web_;
    std::unique_ptr<TfOstrelTestMain> main_;
    TFormScoreResult* scoreResult_ = nullptr;
    TForm_MakeTest* makeTest_ = nullptr;
    TFrm_LOGIN* login_ = nullptr;
    TFormGuide* guide_ = nullptr;
    TProgressForm* progress_ = nullptr;
    TForm_OpenExam* openExam_ = nullptr;
    TForm_Answer* answer_ = nullptr;
    TJoin_Form* join_ = nullptr;
};
