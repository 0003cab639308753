/*
 * Runs the authoring window against a separately started web application with its own database.
 * Users sign in over HTTP, so session cookies land in whichever client jar is used. Each slot
 * builds a fresh Client through showWindow, and cleanup destroys it, clears queued dialog answers
 * and restarts the web app if a slot stopped it. Uploads go through the window's button, and
 * results are checked three ways: the recorded message boxes, rows read straight from the server's
 * packages table, and a separate student session that finds the title in the catalogue, downloads
 * the package, loads it with the client's password and scores answers.
 */
#include "../ClientTestSupport.h"

#include "WebAppProcess.h"

#include "app/ClientGlobals.h"
#include "authoring/TForm_MakeTest.h"
#include "authoring/UploadForm.h"
#include "exam/AnswerStore.h"
#include "package/ExamPackageLoader.h"
#include "scoring/Scoring.h"
#include "server/LoginReply.h"
#include "server/ServerClient.h"
#include "server/ServerEndpoints.h"
#include "server/ServerRequest.h"
#include "server/UserAgents.h"
#include "server/WebSession.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>

#include <optional>

namespace {

// One teacher key row: the text for the grid's type column and for its answer column.
struct KeyRow
{
    QString typeCell;
    QString answer;
};

// One question of each kind, twice: what the teacher types into the key grid.
const QList<KeyRow>& teacherKey()
{
    // Question 1 is S with key 3 and question 2 is J with 서울. The M key is 1,4 and the A key is
    // 2,5. Question 2 is the one the wrong-answer check changes.
    static const QList<KeyRow> key = {
        {QStringLiteral("객관식,S"), QStringLiteral("3")},
        {QStringLiteral("주관식,J"), QStringLiteral("서울")},
        {QStringLiteral("객관식(복수정답),M"), QStringLiteral("1,4")},
        {QStringLiteral("객관식(모두선택),A"), QStringLiteral("2,5")},
        {QStringLiteral("객관식,S"), QStringLiteral("5")},
        {QStringLiteral("주관식,J"), QStringLiteral("광합성")},
    };
    return key;
}

// Waits for a request's answer while the event loop runs, as the window does.
ServerReply awaitReply(ServerRequest* request)
{
    // The lambda keeps its own copy of the shared pointer, so the storage stays valid even if the
    // request finishes after this function has given up. The connection's context is the request,
    // so the connection ends with it.
    auto answer = std::make_shared<std::optional<ServerReply>>();
    QObject::connect(request, &ServerRequest::finished, request,
                     [answer](const ServerReply& reply) { *answer = reply; });
    // qWaitFor keeps the event loop running, which the reply needs in order to arrive at all. A
    // timeout becomes a failure reply rather than an exception.
    if (!QTest::qWaitFor([&answer] { return answer->has_value(); }, 30000)) {
        return ServerReply::failure(QStringLiteral("no answer within 30 s"));
    }
    // Two dereferences: first the shared pointer, then the optional.
    return **answer;
}

// Signs in the way the login window does, so the session cookie lands in the client's jar.
LoginOutcome signIn(ServerClient& server, const QString& serverBase, const QString& userId, const QString& password)
{
    // The login form goes out with the login user agent, and the reply text, or its failure text,
    // is parsed into an outcome.
    const ServerReply reply =
        awaitReply(server.postForm(EndpointAddress(serverBase, Endpoints::kLogin), LoginFormFields(userId, password),
                                   QLatin1String(UserAgents::kLogin)));
    return ParseLoginReply(reply.textOrFailure());
}

QString writePage(const QString& folder, const QString& name, Qt::GlobalColor color)
{
    QImage page(60, 80, QImage::Format_RGB32);
    page.fill(color);
    QString path = folder + u'/' + name;
    page.save(path);
    return path;
}

// An unreadable file gives empty bytes, so a later comparison fails instead of crashing.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestLiveAuthoringUpload : public QObject
{
    Q_OBJECT

private:
    // The authoring window with the services the client gives it, on a cookie jar of its own.
    struct Client
    {
        ClientGlobals globals_;
        ServerClient server_;
        WebSession web_{*server_.cookieJar()};
        // web_ and window_ depend on the members above them, which declaration order constructs
        // first.
        TForm_MakeTest window_{ClientServices{globals_, server_, web_}};
    };

    WebAppProcess webapp_;
    std::unique_ptr<ClientFixture> fixture_;
    std::unique_ptr<QTemporaryDir> files_;
    // Recreated by showWindow in every slot, so each slot starts with an empty cookie jar and
    // blank globals.
    std::unique_ptr<Client> client_;
    QStringList pages_;
    QList<std::pair<TForm_MakeTest::FileDialog, QString>> dialogAnswers_;

    TForm_MakeTest* window() const { return &client_->window_; }
    ClientGlobals& globals() const { return client_->globals_; }
    template <typename T> T* find(const char* name) const { return control<T>(window(), name); }

    // ProgramFolder and ServerBase are set before the window is shown, so anything the window does
    // on show uses this fixture and this server.
    void showWindow()
    {
        client_ = std::make_unique<Client>();
        globals().ProgramFolder = fixture_->folder();
        globals().ServerBase = webapp_.serverBase();
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }

    // Pages are queued as ODQ1 answers one click at a time, and no audio is attached here.
    void compose(const QString& title)
    {
        QTest::mouseClick(find<QPushButton>("Btn_New"), Qt::LeftButton);
        for (const QString& page : pages_) {
            dialogAnswers_.append({TForm_MakeTest::FileDialog::ODQ1, page});
            QTest::mouseClick(find<QPushButton>("Btn_AddTestImage"), Qt::LeftButton);
        }
        find<QLineEdit>("Ed_Title")->setText(title);
        find<QPlainTextEdit>("Memo_Message")->setPlainText(QStringLiteral("실제 서버로 올린 시험"));
        find<QComboBox>("CB_Grade")->setCurrentText(QStringLiteral("고1"));
        find<QComboBox>("CB_Cat")->setCurrentText(QStringLiteral("과학"));
        find<QComboBox>("CB_ANo")->setCurrentIndex(1);
        auto* grid = find<QTableWidget>("AdvStringGrid1");
        find<QComboBox>("CB_QNo")->setCurrentText(QString::number(teacherKey().size()));
        // Checks that the count box has grown the grid to six rows before any cell is written into
        // it.
        QCOMPARE(grid->rowCount(), teacherKey().size());
        for (int row = 0; row < teacherKey().size(); ++row) {
            grid->setItem(row, 1, new QTableWidgetItem(teacherKey().at(row).typeCell));
            grid->setItem(row, 2, new QTableWidgetItem(teacherKey().at(row).answer));
        }
    }

    // Answers the question with Yes and waits for the window to report the end of the upload.
    QStringList upload()
    {
        MessageBoxSeam::clear();
        MessageBoxSeam::setDefaultAnswer(QMessageBox::Ok);
        MessageBoxSeam::setNextAnswer(QMessageBox::Yes);
        QSignalSpy finished(window(), &TForm_MakeTest::workFinished);
        QTest::mouseClick(find<QPushButton>("Btn_Upload"), Qt::LeftButton);
        // On timeout a single made-up entry is returned, so callers comparing against two messages
        // fail with a readable text.
        if (!QTest::qWaitFor([&finished] { return finished.count() == 1; }, 60000)) {
            return {QStringLiteral("the upload did not end")};
        }
        return MessageBoxSeam::messages();
    }

    QString builtPackage(const QString& title) const
    {
        return UploadPackagePath(globals().ProgramFolder, title, globals().ExamGuid);
    }

    // Packages the server holds under this guid, read straight from its database.
    int storedPackages(const QString& guid, QString* uploader = nullptr) const
    {
        const QString connection = QStringLiteral("live-upload-check");
        int count = 0;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(webapp_.databasePath());
            if (db.open()) {
                QSqlQuery query(db);
                query.prepare(QStringLiteral("SELECT uploader FROM packages WHERE guid = ?"));
                query.addBindValue(guid);
                if (query.exec()) {
                    while (query.next()) {
                        ++count;
                        if (uploader != nullptr) {
                            *uploader = query.value(0).toString();
                        }
                    }
                }
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return count;
    }

    // The student's side: sign in with a session of its own, find the one catalogue link of the
    // title, and fetch the package it names.
    void downloadAsStudent(const QString& title, QByteArray* package)
    {
        ServerClient student;
        QCOMPARE(signIn(student, webapp_.serverBase(), QStringLiteral("student1"), QStringLiteral("student1234")).kind,
                 LoginOutcome::Kind::SignedIn);
        const ServerReply catalogue = awaitReply(student.get(
            CatalogueAddress(EndpointAddress(webapp_.serverBase(), Endpoints::kCatalogue), QStringLiteral("student1")),
            QLatin1String(UserAgents::kDefault)));
        QVERIFY2(catalogue.ok, qPrintable(catalogue.error));
        const QString page = catalogue.text();
        const QRegularExpression linkToTitle(QStringLiteral("<a href=\"([^\"]*)\">") +
                                             QRegularExpression::escape(title) + QStringLiteral("</a>"));
        QRegularExpressionMatchIterator links = linkToTitle.globalMatch(page);
        QVERIFY2(links.hasNext(), qPrintable(page));
        QString href = links.next().captured(1);
        QVERIFY2(!links.hasNext(), "the catalogue lists the title twice");
        // The catalogue HTML-escapes ampersands in the link, and they must be turned back before
        // the address is requested.
        href.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        QVERIFY(href.contains(QStringLiteral(".QTZ")));
        QVERIFY(href.contains(QStringLiteral("filename=")));

        const ServerReply download =
            awaitReply(student.get(webapp_.serverBase() + href, QLatin1String(UserAgents::kDownload)));
        QVERIFY2(download.ok, qPrintable(download.error));
        *package = download.body;
    }

    // Signs in through the window's own ServerClient so the teacher cookie lands in the jar the
    // upload uses, and copies the returned user into the globals.
    void signInTeacher()
    {
        const LoginOutcome teacher =
            signIn(client_->server_, webapp_.serverBase(), QStringLiteral("teacher1"), QStringLiteral("teacher1234"));
        QCOMPARE(teacher.kind, LoginOutcome::Kind::SignedIn);
        globals().signedInUser = teacher.user;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(webapp_.start(), qPrintable(webapp_.errorString()));
        fixture_ = std::make_unique<ClientFixture>(webapp_.serverBase());
        files_ = std::make_unique<QTemporaryDir>();
        pages_ = {writePage(files_->path(), QStringLiteral("page1.png"), Qt::yellow),
                  writePage(files_->path(), QStringLiteral("page2.png"), Qt::cyan)};
        TForm_MakeTest::setFileDialogSeam([this](TForm_MakeTest::FileDialog dialog, const QString&) {
            if (dialogAnswers_.isEmpty() || dialogAnswers_.first().first != dialog) {
                return QString();
            }
            return dialogAnswers_.takeFirst().second;
        });
    }

    // A slot that stopped the web app gets it restarted here, so the next slot finds it running.
    void cleanup()
    {
        client_.reset();
        dialogAnswers_.clear();
        if (!webapp_.isRunning()) {
            QVERIFY2(webapp_.start(), qPrintable(webapp_.errorString()));
        }
    }

    void cleanupTestCase()
    {
        TForm_MakeTest::setFileDialogSeam({});
        fixture_.reset();
        webapp_.stop();
    }

    // A successful upload must store exactly one row under the guid, uploaded by teacher1, and the
    // student's download must equal the built file byte for byte.
    void uploadedExamReachesTheStudent()
    {
        showWindow();
        signInTeacher();
        const QString title = QStringLiteral("라이브 업로드 과학");
        compose(title);

        const QStringList messages = upload();
        QCOMPARE(messages, QStringList({kUploadQuestion, kUploadedMessage}));
        const QString built = builtPackage(title);
        QVERIFY2(QFile::exists(built), qPrintable(built));
        QString uploader;
        QCOMPARE(storedPackages(globals().ExamGuid, &uploader), 1);
        QCOMPARE(uploader, QStringLiteral("teacher1"));

        // The student, with a session of its own, finds the exam in the catalogue and takes it.
        QByteArray download;
        downloadAsStudent(title, &download);
        // The QVERIFY and QCOMPARE checks inside downloadAsStudent only return from that helper,
        // so the slot checks for failure itself before using the bytes.
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(download, fileBytes(built));
        const QString downloaded = files_->filePath(QStringLiteral("downloaded.QTZ"));
        QFile out(downloaded);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(download);
        out.close();

        QTemporaryDir studentFolder;
        const Result<LoadedExamPackage> loaded =
            LoadExamPackageFiles(downloaded, studentFolder.path() + u'/', globals().settings.packagePassword);
        QVERIFY2(loaded, qPrintable(loaded ? QString() : loaded.error()));
        const TestInfoContent& exam = loaded.value().content;
        QCOMPARE(exam.info.title, title);
        QCOMPARE(exam.info.guid, globals().ExamGuid);
        QCOMPARE(exam.info.pages, 2);
        QCOMPARE(exam.questionCount, teacherKey().size());
        QCOMPARE(exam.choiceCount, 5);

        AnswerStore answers;
        answers.loadKey(exam);
        // Questions are numbered from 1 here, while the key list starts at 0.
        for (int question = 1; question <= teacherKey().size(); ++question) {
            answers.setStudentAnswer(question, teacherKey().at(question - 1).answer);
        }
        ScoreOutcome scored = ScoreAnswers(answers);
        QVERIFY(scored.scored());
        // All six right gives an average of "100" and a ca of "6".
        QCOMPARE(scored.record.avrg, QStringLiteral("100"));
        QCOMPARE(scored.record.ca, QString::number(teacherKey().size()));

        // One wrong answer is marked wrong, and only that one.
        answers.setStudentAnswer(2, QStringLiteral("부산"));
        scored = ScoreAnswers(answers);
        QCOMPARE(scored.record.na, QStringLiteral("1"));
        QCOMPARE(scored.record.ResultLines.at(1).mark, QStringLiteral("X"));
        QCOMPARE(scored.record.ResultLines.at(0).mark, QStringLiteral("O"));
    }

    // After reopening, a second upload keeps the first guid and leaves one row under it, so the
    // server replaces the listed exam and does not add a copy.
    void uploadAfterReopeningReplacesTheListedExam()
    {
        showWindow();
        signInTeacher();
        const QString title = QStringLiteral("다시 올리는 시험");
        compose(title);
        QCOMPARE(upload(), QStringList({kUploadQuestion, kUploadedMessage}));
        const QString firstGuid = globals().ExamGuid;

        // The teacher reopens the uploaded package, corrects the key and uploads again.
        dialogAnswers_.append({TForm_MakeTest::FileDialog::ODL1, builtPackage(title)});
        QSignalSpy reopened(window(), &TForm_MakeTest::workFinished);
        QTest::mouseClick(find<QPushButton>("Btn_Open"), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&reopened] { return reopened.count() == 1; }, 30000));
        QCOMPARE(globals().ExamGuid, firstGuid);
        // Question 1 is changed from 3 to 4, and the download must then give 4 as its key.
        find<QTableWidget>("AdvStringGrid1")->setItem(0, 2, new QTableWidgetItem(QStringLiteral("4")));
        QCOMPARE(upload(), QStringList({kUploadQuestion, kUploadedMessage}));
        QCOMPARE(globals().ExamGuid, firstGuid);
        QCOMPARE(storedPackages(firstGuid), 1);

        QByteArray download;
        downloadAsStudent(title, &download);
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(download, fileBytes(builtPackage(title)));
        const QString downloaded = files_->filePath(QStringLiteral("corrected.QTZ"));
        QFile out(downloaded);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(download);
        out.close();
        QTemporaryDir studentFolder;
        const Result<LoadedExamPackage> loaded =
            LoadExamPackageFiles(downloaded, studentFolder.path() + u'/', globals().settings.packagePassword);
        QVERIFY2(loaded, qPrintable(loaded ? QString() : loaded.error()));
        AnswerStore answers;
        answers.loadKey(loaded.value().content);
        QCOMPARE(answers.answerKey(1), QStringLiteral("4"));

        // Without reopening, the next upload is a new exam beside the first.
        QCOMPARE(upload(), QStringList({kUploadQuestion, kUploadedMessage}));
        QVERIFY(globals().ExamGuid != firstGuid);
        QCOMPARE(storedPackages(globals().ExamGuid), 1);
        QCOMPARE(storedPackages(firstGuid), 1);
    }

    void largePackageGoesUpWhole()
    {
        showWindow();
        signInTeacher();
        const QString title = QStringLiteral("큰 듣기 평가");
        compose(title);
        // Megabytes that do not compress, so the form's body goes out in many chunks.
        const QString audio = files_->filePath(QStringLiteral("listening.mp3"));
        QFile sound(audio);
        QVERIFY(sound.open(QIODevice::WriteOnly));
        QRandomGenerator noise(20261215);
        QByteArray bytes(qsizetype(4) << 20, Qt::Uninitialized);
        for (char& byte : bytes) {
            byte = static_cast<char>(noise.generate() & 0xFFU);
        }
        sound.write(bytes);
        sound.close();
        dialogAnswers_.append({TForm_MakeTest::FileDialog::OD1, audio});
        QTest::mouseClick(find<QPushButton>("sBitBtn4"), Qt::LeftButton);

        QCOMPARE(upload(), QStringList({kUploadQuestion, kUploadedMessage}));
        const QString built = builtPackage(title);
        // The package must be larger than the audio alone, so the audio went into it whole; the
        // download must match it in size and bytes.
        QVERIFY(QFileInfo(built).size() > bytes.size());
        QCOMPARE(storedPackages(globals().ExamGuid), 1);
        QByteArray download;
        downloadAsStudent(title, &download);
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(download.size(), QFileInfo(built).size());
        QVERIFY(download == fileBytes(built));
    }

    // Both rows leave the globals saying the teacher is signed in. Only the window's jar differs:
    // it has no session in one row and a student session in the other.
    void refusalIsShownAndNothingIsListed_data()
    {
        QTest::addColumn<QString>("sessionUser");
        QTest::addColumn<QString>("sessionPassword");
        QTest::addColumn<QString>("reason");
        // The window still believes the teacher is signed in, but the jar holds no session.
        QTest::newRow("no session") << QString() << QString() << QStringLiteral("로그인이 필요합니다.");
        QTest::newRow("student session") << QStringLiteral("student1") << QStringLiteral("student1234")
                                         << QStringLiteral("시험지를 올릴 권한이 없습니다.");
    }

    void refusalIsShownAndNothingIsListed()
    {
        QFETCH(QString, sessionUser);
        QFETCH(QString, sessionPassword);
        QFETCH(QString, reason);
        showWindow();
        // The teacher signs in through a separate client, so the teacher cookie never reaches the
        // window's jar.
        ServerClient elsewhere;
        const LoginOutcome teacher =
            signIn(elsewhere, webapp_.serverBase(), QStringLiteral("teacher1"), QStringLiteral("teacher1234"));
        QCOMPARE(teacher.kind, LoginOutcome::Kind::SignedIn);
        globals().signedInUser = teacher.user;
        if (!sessionUser.isEmpty()) {
            QCOMPARE(signIn(client_->server_, webapp_.serverBase(), sessionUser, sessionPassword).kind,
                     LoginOutcome::Kind::SignedIn);
        }
        // The data tag goes into the title, so each row builds its package under a different name.
        const QString title = QStringLiteral("거절될 시험 ") + QString::fromLatin1(QTest::currentDataTag());
        compose(title);

        const QStringList messages = upload();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.first(), kUploadQuestion);
        QVERIFY(messages.last() != kUploadedMessage);
        // The refusal box must carry both the server's reason and the built package's path.
        QVERIFY2(messages.last().contains(reason), qPrintable(messages.last()));
        const QString built = builtPackage(title);
        QVERIFY2(QFile::exists(built), qPrintable(built));
        QVERIFY(messages.last().contains(built));
        QCOMPARE(storedPackages(globals().ExamGuid), 0);
    }

    void noServerShowsTheFailedTransfer()
    {
        showWindow();
        signInTeacher();
        const QString title = QStringLiteral("서버 없는 업로드");
        compose(title);
        // The web app is stopped only after compose, so the lists and the sign-in have already
        // come from it.
        webapp_.stop();

        const QStringList messages = upload();
        QCOMPARE(messages.size(), 2);
        QVERIFY(messages.last() != kUploadedMessage);
        const QString built = builtPackage(title);
        QVERIFY2(QFile::exists(built), qPrintable(built));
        // The expected text is the first line that InterpretUploadReply produces for a failed
        // transfer, so the check follows whatever wording that function uses.
        const QString failedTransfer =
            InterpretUploadReply(ServerReply::failure(QString()), built).message.section(u'\n', 0, 0);
        QVERIFY2(messages.last().startsWith(failedTransfer), qPrintable(messages.last()));
        QVERIFY(messages.last().contains(built));

        // Nothing reached the server while it was away.
        QVERIFY2(webapp_.start(), qPrintable(webapp_.errorString()));
        QCOMPARE(storedPackages(globals().ExamGuid), 0);
    }
};

QTEST_MAIN(TestLiveAuthoringUpload)
#include "TestLiveAuthoringUpload.moc"
