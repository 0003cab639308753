/*
 * Drives the exam-authoring window through its widgets, with a local HTTP server giving fixed
 * replies to the category, grade and upload requests, and checks what the window saves, reopens
 * and uploads. One window is built once in initTestCase, with its own globals, server client and
 * web session. Qt Test runs the slots in the order they are declared, so each slot inherits what
 * the one before it left in the window. File dialogs are answered from a queue that answerDialog
 * fills and a seam drains, and message boxes go through MessageBoxSeam, which records their texts.
 * Saved packages are read back with the loader and password a student's client uses, so the checks
 * compare what the teacher typed with what the student receives.
 */
#include "../ClientTestSupport.h"
#include "../server/LocalHttpServer.h"

#include "app/ClientGlobals.h"
#include "app/ClientStyle.h"
#include "app/Cp949.h"
#include "authoring/AuthoringLists.h"
#include "authoring/PackageBuilder.h"
#include "authoring/TForm_MakeTest.h"
#include "authoring/UploadForm.h"
#include "package/ExamPackageLoader.h"
#include "package/TestInfoReader.h"
#include "scoring/IsAnswerRight.h"
#include "server/ServerClient.h"
#include "server/WebSession.h"

#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

namespace {

// One answer-key row: typeCell goes into the grid's type column, answer into the answer column,
// and letter is the type letter expected back from the loaded package.
struct KeyRow
{
    QString typeCell;
    QString letter;
    QString answer;
};

// Five questions of each type, in the grid's cell form.
QList<KeyRow> composedKey()
{
    // The rows repeat in the order S, J, M, A, so row 2 is the M row (key "1,3") and row 3 is the
    // A row (key "2,4"); composedExamIsWhatTheStudentGets indexes these rows directly at its end.
    QList<KeyRow> key;
    // Twenty rows in all. The S answers run 1 to 5 and the J answers run 서울0 to 서울4, so rows of
    // the same type still differ.
    for (int each = 0; each < 5; ++each) {
        key.append({QStringLiteral("객관식,S"), QStringLiteral("S"), QString::number(each + 1)});
        key.append({QStringLiteral("주관식,J"), QStringLiteral("J"), QStringLiteral("서울%1").arg(each)});
        key.append({QStringLiteral("객관식(복수정답),M"), QStringLiteral("M"), QStringLiteral("1,3")});
        key.append({QStringLiteral("객관식(모두선택),A"), QStringLiteral("A"), QStringLiteral("2,4")});
    }
    return key;
}

// Fills a 40x60 image with one colour so the reopen test can tell pages apart by their pixels; the
// return value of save is not checked, so the path is returned even if writing failed.
QString writePage(const QString& folder, const QString& name, Qt::GlobalColor color)
{
    QImage page(40, 60, QImage::Format_RGB32);
    page.fill(color);
    const QString path = folder + u'/' + name;
    page.save(path);
    return path;
}

} // namespace

class TestGuiMakeTest : public QObject
{
    Q_OBJECT

private:
    // Records every request it receives, which is what lets tests count requests and read the
    // multipart upload back.
    std::unique_ptr<LocalHttpServer> server_;
    std::unique_ptr<ClientFixture> fixture_;
    // The window alone, with the services the client gives it, so no other window takes part.
    struct Client
    {
        // The members are constructed in declaration order, and web_ takes server_'s cookie jar
        // while window_ takes all three, so this order must be kept.
        ClientGlobals globals_;
        ServerClient server_;
        WebSession web_{*server_.cookieJar()};
        TForm_MakeTest window_{ClientServices{globals_, server_, web_}};

        ClientGlobals& globals() { return globals_; }
        TForm_MakeTest* makeTest() { return &window_; }
    };
    // Created after server_ and fixture_, and reset before them in cleanupTestCase, so the window
    // never outlives the server it talks to.
    std::unique_ptr<Client> client_;
    std::unique_ptr<QTemporaryDir> files_;
    QStringList pages_;
    QString audio_;
    // A FIFO of the dialog kind each click is expected to open, paired with the path to hand back.
    QList<std::pair<TForm_MakeTest::FileDialog, QString>> dialogAnswers_;
    // The request handler reads this member on every request, so upload() can change the reply for
    // each data row before it clicks.
    CannedResponse uploadResponse_ = CannedResponse::text("ok");

    TForm_MakeTest* window() const { return client_->makeTest(); }
    template <typename T> T* find(const char* name) const { return control<T>(window(), name); }
    QTableWidget* grid() const { return find<QTableWidget>("AdvStringGrid1"); }
    // The grid's cell editor now shown, or null; editors closed earlier may not be deleted yet.
    template <typename T> T* openEditor(const char* name) const
    {
        // A cell editor that has closed can linger as a hidden child with the same name, so only a
        // visible one counts as open.
        for (T* each : grid()->findChildren<T*>(QLatin1String(name))) {
            if (each->isVisible()) {
                return each;
            }
        }
        return nullptr;
    }
    QListWidget* pageList() const { return find<QListWidget>("LB_Files"); }

    void answerDialog(TForm_MakeTest::FileDialog dialog, const QString& path) { dialogAnswers_.append({dialog, path}); }

    QStringList requestedPaths() const
    {
        QStringList paths;
        for (const RecordedRequest& request : server_->requests()) {
            paths.append(QString::fromLatin1(request.target));
        }
        return paths;
    }

    // Clears the recorded texts, and any box without a queued answer then gets Ok, so a
    // confirmation cannot block a test.
    static void resetMessages()
    {
        MessageBoxSeam::clear();
        MessageBoxSeam::setDefaultAnswer(QMessageBox::Ok);
    }

    void setCell(int row, int column, const QString& text) { grid()->setItem(row, column, new QTableWidgetItem(text)); }

    // Drives a button that ends in the worker thread and waits for it to report back.
    void clickAndWait(const char* button)
    {
        // The spy is created before the click so that a finish signalled during the click is still
        // counted.
        QSignalSpy finished(window(), &TForm_MakeTest::workFinished);
        QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
        // Exactly one finish within 30 s is required; a second signal or a timeout fails the test.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QVERIFY(!window()->isBusy());
    }

    // Btn_New comes first so earlier slots leave nothing behind. Each page's ODQ1 answer is queued
    // just before its click, so the seam hands the paths back in order: p1, p2, p3.
    void compose()
    {
        QTest::mouseClick(find<QPushButton>("Btn_New"), Qt::LeftButton);
        for (const QString& page : pages_) {
            answerDialog(TForm_MakeTest::FileDialog::ODQ1, page);
            QTest::mouseClick(find<QPushButton>("Btn_AddTestImage"), Qt::LeftButton);
        }
        // The audio path goes out through the OD1 dialog that sBitBtn4 opens.
        answerDialog(TForm_MakeTest::FileDialog::OD1, audio_);
        QTest::mouseClick(find<QPushButton>("sBitBtn4"), Qt::LeftButton);
        find<QLineEdit>("Ed_Title")->setText(QStringLiteral("중간고사 영어"));
        find<QPlainTextEdit>("Memo_Message")->setPlainText(QStringLiteral("첫째 줄\n둘째 줄"));
        find<QComboBox>("CB_Grade")->setCurrentText(QStringLiteral("고2"));
        find<QComboBox>("CB_Cat")->setCurrentText(QStringLiteral("영어"));
        find<QComboBox>("CB_QTime")->setCurrentText(QStringLiteral("30분"));
        // The later check expects this index to give a package with 5 choices.
        find<QComboBox>("CB_ANo")->setCurrentIndex(1);
        const QList<KeyRow> key = composedKey();
        // The count is set to 20 before the cells are written, so the grid already has a row for
        // each key row.
        find<QComboBox>("CB_QNo")->setCurrentText(QString::number(key.size()));
        for (int row = 0; row < key.size(); ++row) {
            setCell(row, 1, key.at(row).typeCell);
            setCell(row, 2, key.at(row).answer);
        }
    }

    // Queues the SD1 answer, clears the recorded messages and waits for the save to finish. It
    // returns the path the package is expected at: for "midterm" the caller expects a name ending
    // in midterm.QTZ.
    QString save(const QString& name)
    {
        const QString chosen = files_->filePath(name);
        answerDialog(TForm_MakeTest::FileDialog::SD1, chosen);
        resetMessages();
        clickAndWait("Btn_Save");
        return PackageTargetPath(chosen);
    }

    // The temporary folder is deleted when this returns, so only the parsed content survives. A
    // failed load logs its error and returns empty content, so the caller's comparisons fail
    // instead of crashing.
    TestInfoContent loadAsStudent(const QString& package)
    {
        QTemporaryDir student;
        const Result<LoadedExamPackage> loaded =
            LoadExamPackageFiles(package, student.path() + u'/', client_->globals().settings.packagePassword);
        if (!loaded) {
            qWarning() << loaded.error();
            return {};
        }
        return loaded.value().content;
    }

private slots:
    void initTestCase()
    {
        server_ = std::make_unique<LocalHttpServer>();
        QVERIFY(server_->isListening());
        // The category list is matched by prefix because its query string carries the group id,
        // while the other endpoints must match exactly. Anything else gets an empty 404.
        server_->setHandler([this](const RecordedRequest& request) {
            if (request.target.startsWith("/webapp/catlist.php")) {
                // The category names come with spaces around them and a CRLF ending, and the grade
                // list has an empty entry. listsComeFromTheServerOnce checks how the window reads
                // these replies.
                return CannedResponse::text(Cp949::encode(QStringLiteral(" 국어| 영어 |수학\r\n")));
            }
            if (request.target == "/webapp/gradelist.php") {
                return CannedResponse::text(Cp949::encode(QStringLiteral("고1|고2||고3")));
            }
            if (request.target == "/webapp/up.php") {
                return uploadResponse_;
            }
            return CannedResponse::text("", 404);
        });
        fixture_ = std::make_unique<ClientFixture>(server_->url(QStringLiteral("/webapp/")));
        client_ = std::make_unique<Client>();
        client_->globals().ProgramFolder = fixture_->folder();
        client_->globals().ServerBase = server_->url(QStringLiteral("/webapp/"));
        // The last field, G7, is what the category request carries as GID, and
        // listsComeFromTheServerOnce asserts that query.
        client_->globals().signedInUser = {true,
                                           QStringLiteral("T"),
                                           QStringLiteral("학교"),
                                           QStringLiteral("1반"),
                                           QStringLiteral("김교사"),
                                           QStringLiteral("학원"),
                                           QStringLiteral("teacher1"),
                                           QStringLiteral("G7")};
        files_ = std::make_unique<QTemporaryDir>();
        pages_ = {writePage(files_->path(), QStringLiteral("p1.png"), Qt::red),
                  writePage(files_->path(), QStringLiteral("p2.png"), Qt::green),
                  writePage(files_->path(), QStringLiteral("p3.png"), Qt::blue)};
        // The bytes written are arbitrary; the tests only compare the file's name and the bytes
        // the window copies.
        audio_ = files_->filePath(QStringLiteral("listen.mp3"));
        QFile audio(audio_);
        QVERIFY(audio.open(QIODevice::WriteOnly));
        audio.write("ID3 not really sound");
        audio.close();
        // An empty answer is returned when the queue is empty or when its head is for a different
        // dialog kind; in that case the head stays queued.
        TForm_MakeTest::setFileDialogSeam([this](TForm_MakeTest::FileDialog dialog, const QString&) {
            if (dialogAnswers_.isEmpty() || dialogAnswers_.first().first != dialog) {
                return QString();
            }
            return dialogAnswers_.takeFirst().second;
        });
        // The first slot waits, after this show, for the server lists to fill the combo boxes.
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }

    void cleanupTestCase()
    {
        // The static seam is cleared before the window goes, so no later window reaches into this
        // destroyed test object.
        TForm_MakeTest::setFileDialogSeam({});
        client_.reset();
        fixture_.reset();
        server_.reset();
    }

    void listsComeFromTheServerOnce()
    {
        // QTRY waits for the asynchronous list request to land before checking the counts and item
        // texts.
        QTRY_COMPARE(find<QComboBox>("CB_Grade")->count(), 2);
        const QComboBox* categories = find<QComboBox>("CB_Cat");
        QCOMPARE(categories->count(), 3);
        QCOMPARE(categories->itemText(1), QStringLiteral("영어"));
        QCOMPARE(categories->currentText(), QStringLiteral("시험 분류"));
        QCOMPARE(find<QComboBox>("CB_Grade")->itemText(1), QStringLiteral("고2"));
        QVERIFY(requestedPaths().contains(QStringLiteral("/webapp/catlist.php?GID=G7")));
        // Snapshot of the request count. Hiding and showing again, then giving it 50 ms, must add
        // no request.
        const qsizetype asked = server_->requests().size();
        window()->hide();
        window()->show();
        QTest::qWait(50);
        QCOMPARE(server_->requests().size(), asked);
    }

    // Opening an editor on the type column must offer every entry of TypeCells. The editor is
    // closed and the current cell moved afterwards, so the next slot starts with no editor open.
    void typeEditorOffersTheFourTypes()
    {
        QVERIFY(grid()->item(0, 1) != nullptr);
        grid()->openPersistentEditor(grid()->item(0, 1));
        const auto* editor = grid()->findChild<QComboBox*>(QStringLiteral("TypeEditor"));
        QVERIFY(editor != nullptr);
        QStringList offered;
        for (int index = 0; index < editor->count(); ++index) {
            offered.append(editor->itemText(index));
        }
        for (const QString& cell : TypeCells()) {
            QVERIFY2(offered.contains(cell), qPrintable(cell));
        }
        grid()->closePersistentEditor(grid()->item(0, 1));
        grid()->setCurrentCell(0, 0);
    }

    // Return in the answer editor commits the text and moves to the next row's type column, where
    // the type editor opens. The cell is then emptied again so compose starts clean.
    void enterTakesTheCellAndOpensTheNext()
    {
        // Moving onto an editable cell opens its editor.
        grid()->setCurrentCell(0, 0);
        grid()->setCurrentCell(0, 2);
        QLineEdit* editor = nullptr;
        QTRY_VERIFY((editor = openEditor<QLineEdit>("AnswerEditor")) != nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("7"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(grid()->item(0, 2)->text(), QStringLiteral("7"));
        QCOMPARE(grid()->currentRow(), 1);
        QCOMPARE(grid()->currentColumn(), 1);
        QTRY_VERIFY(openEditor<QComboBox>("TypeEditor") != nullptr);
        grid()->setCurrentCell(0, 0);
        setCell(0, 2, QString());
    }

    // The row count follows the count box on every keystroke. Typing 2 gives 2 rows and then 5
    // gives 25. A letter leaves 25 in place, and 5000 is clamped to kMaxQuestions.
    void gridFollowsTheCountAsItIsTyped()
    {
        QComboBox* count = find<QComboBox>("CB_QNo");
        count->lineEdit()->clear();
        QTest::keyClick(count->lineEdit(), Qt::Key_2);
        QCOMPARE(grid()->rowCount(), 2);
        QTest::keyClick(count->lineEdit(), Qt::Key_5);
        QCOMPARE(grid()->rowCount(), 25);
        QCOMPARE(grid()->item(24, 0)->text(), QStringLiteral("25"));
        QTest::keyClick(count->lineEdit(), Qt::Key_X);
        QCOMPARE(grid()->rowCount(), 25);
        count->lineEdit()->clear();
        QTest::keyClicks(count->lineEdit(), QStringLiteral("5000"));
        QCOMPARE(grid()->rowCount(), kMaxQuestions);
        QCOMPARE(grid()->horizontalHeaderItem(0)->text(), QStringLiteral("문제번호"));
        // The count is left at 50 for the slots that follow.
        count->setCurrentText(QStringLiteral("50"));
        QCOMPARE(grid()->rowCount(), 50);
    }

    // Focus events are only delivered to the active window, so the window is activated first.
    void placeholdersComeBackOnLeaving()
    {
        QApplication::setActiveWindow(window());
        QVERIFY(QTest::qWaitForWindowActive(window()));
        QLineEdit* title = find<QLineEdit>("Ed_Title");
        QLineEdit* audio = find<QLineEdit>("Ed_Audio");
        QPlainTextEdit* memo = find<QPlainTextEdit>("Memo_Message");
        // Hint text in the title clears when the field gains focus and comes back when focus
        // leaves while it is empty.
        title->setText(AuthoringHints::kTitle);
        title->setFocus();
        QTRY_VERIFY(title->hasFocus());
        QCOMPARE(title->text(), QString());
        audio->setFocus();
        QTRY_VERIFY(audio->hasFocus());
        QCOMPARE(title->text(), AuthoringHints::kTitle);

        // Btn_New empties the fields without putting the hints back.
        QTest::mouseClick(find<QPushButton>("Btn_New"), Qt::LeftButton);
        QCOMPARE(title->text(), QString());
        QCOMPARE(memo->toPlainText(), QString());
        title->setFocus();
        QTRY_VERIFY(title->hasFocus());
        QTest::keyClicks(title, QStringLiteral("Words"));
        // A memo holding only the hint, surrounded by whitespace, still counts as the hint and is
        // cleared on focus. Typed title text stays when focus leaves.
        memo->setPlainText(QStringLiteral("  ") + AuthoringHints::kMessage + QStringLiteral("\n"));
        memo->setFocus();
        QTRY_VERIFY(memo->hasFocus());
        QCOMPARE(title->text(), QStringLiteral("Words"));
        QCOMPARE(memo->toPlainText(), QString());
        title->setFocus();
        QTRY_VERIFY(title->hasFocus());
        QCOMPARE(memo->toPlainText(), AuthoringHints::kMessage);
    }

    // The row list is filled directly, with names only, so reordering and deletion are tested
    // without real page files.
    void pagesMoveByDraggingAndGoWithDelete()
    {
        QTest::mouseClick(find<QPushButton>("Btn_New"), Qt::LeftButton);
        pageList()->addItems({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
        const auto centre = [this](int row) {
            return pageList()->visualItemRect(pageList()->item(row)).center();
        };
        // A drop event cannot be delivered without a drag running, so the drop handler is called
        // directly with the point; the press that starts the drag is a real one.
        const auto drop = [this](QPoint at) {
            QVERIFY(QMetaObject::invokeMethod(window(), "LB_FilesDragDrop", Q_ARG(QPoint, at)));
        };
        const auto order = [this] {
            QStringList names;
            for (int row = 0; row < pageList()->count(); ++row) {
                names.append(pageList()->item(row)->text());
            }
            return names;
        };
        // The press and release on row 2 set the drag source, and the drop on row 0 moves c.png to
        // the front.
        QTest::mousePress(pageList()->viewport(), Qt::LeftButton, {}, centre(2));
        QTest::mouseRelease(pageList()->viewport(), Qt::LeftButton, {}, centre(2));
        drop(centre(0));
        QCOMPARE(order(), QStringList({QStringLiteral("c.png"), QStringLiteral("a.png"), QStringLiteral("b.png")}));

        // A drop below the last item moves nothing.
        QTest::mousePress(pageList()->viewport(), Qt::LeftButton, {}, centre(0));
        // Two pixels above the bottom of the viewport lies below all three rows, so no target item
        // exists.
        drop(QPoint(centre(0).x(), pageList()->viewport()->height() - 2));
        QCOMPARE(order(), QStringList({QStringLiteral("c.png"), QStringLiteral("a.png"), QStringLiteral("b.png")}));

        // Delete removes the current row. With the selection cleared, a second Delete removes
        // nothing.
        pageList()->setCurrentRow(1);
        QTest::keyClick(pageList(), Qt::Key_Delete);
        QCOMPARE(order(), QStringList({QStringLiteral("c.png"), QStringLiteral("b.png")}));
        pageList()->clearSelection();
        QTest::keyClick(pageList(), Qt::Key_Delete);
        QCOMPARE(pageList()->count(), 2);
    }

    void composedExamIsWhatTheStudentGets()
    {
        // compose and save run in sequence, and the save must report exactly one message,
        // kSavedMessage.
        compose();
        const QString package = save(QStringLiteral("midterm"));
        QVERIFY(package.endsWith(QStringLiteral("midterm.QTZ")));
        QCOMPARE(MessageBoxSeam::messages(), QStringList{kSavedMessage});

        const TestInfoContent exam = loadAsStudent(package);
        QCOMPARE(exam.info.title, QStringLiteral("중간고사 영어"));
        // The memo's LF line break comes back from the package as CRLF.
        QCOMPARE(exam.info.message, QStringLiteral("첫째 줄\r\n둘째 줄"));
        // Only file names are stored for the pages and the audio, not the folders they were picked
        // from.
        QCOMPARE(exam.info.image,
                 QStringList({QStringLiteral("p1.png"), QStringLiteral("p2.png"), QStringLiteral("p3.png")}));
        QCOMPARE(exam.info.pages, 3);
        QCOMPARE(exam.info.audio, QStringLiteral("listen.mp3"));
        QCOMPARE(exam.info.guid, client_->globals().ExamGuid);
        QCOMPARE(exam.choiceCount, 5);
        const QList<KeyRow> key = composedKey();
        QCOMPARE(exam.questionCount, key.size());
        // For each question the letter must match, the typed answer must score as right, and 9
        // must score as wrong.
        for (int question = 0; question < key.size(); ++question) {
            const AnswerKeyLine& line = exam.key.at(question);
            const QString type = QString::number(line.type);
            QCOMPARE(line.letter, key.at(question).letter);
            QVERIFY(IsAnswerRight(line.answer, key.at(question).answer, type));
            QVERIFY(!IsAnswerRight(line.answer, QStringLiteral("9"), type));
        }
        // Several accepted choices take either one; "all of them" takes only both.
        QVERIFY(IsAnswerRight(exam.key.at(2).answer, QStringLiteral("3"), QString::number(exam.key.at(2).type)));
        QVERIFY(!IsAnswerRight(exam.key.at(3).answer, QStringLiteral("4"), QString::number(exam.key.at(3).type)));
    }

    // Btn_New clears the guid, and opening the saved package through ODL1 must bring every draft
    // field and the same guid back.
    void reopeningBringsEveryFieldBackAndKeepsTheGuid()
    {
        compose();
        const QString package = save(QStringLiteral("reopen"));
        const QString savedGuid = client_->globals().ExamGuid;
        const AuthoringDraft saved = window()->draft();

        QTest::mouseClick(find<QPushButton>("Btn_New"), Qt::LeftButton);
        QVERIFY(client_->globals().ExamGuid.isEmpty());
        answerDialog(TForm_MakeTest::FileDialog::ODL1, package);
        clickAndWait("Btn_Open");
        const AuthoringDraft reopened = window()->draft();
        QCOMPARE(client_->globals().ExamGuid, savedGuid);
        QCOMPARE(reopened.title, saved.title);
        QCOMPARE(reopened.grade, saved.grade);
        QCOMPARE(reopened.category, saved.category);
        QCOMPARE(reopened.questionCountText, saved.questionCountText);
        QCOMPARE(reopened.testTimeText, saved.testTimeText);
        QCOMPARE(reopened.choiceIndex, saved.choiceIndex);
        QCOMPARE(reopened.message, saved.message);
        QCOMPARE(reopened.rows, saved.rows);
        QCOMPARE(reopened.pageFiles.size(), 3);
        for (int page = 0; page < 3; ++page) {
            // The reopened pages are compared by pixels rather than by path, since the draft may
            // point at other files.
            QCOMPARE(QImage(reopened.pageFiles.at(page)), QImage(pages_.at(page)));
        }
        QCOMPARE(QFileInfo(reopened.audioPath).fileName(), QStringLiteral("listen.mp3"));

        // The first save after reopening keeps the guid. The save after that gets a new, non-empty
        // one.
        const QString again = save(QStringLiteral("again"));
        QCOMPARE(loadAsStudent(again).info.guid, savedGuid);
        const QString third = save(QStringLiteral("third"));
        const QString thirdGuid = loadAsStudent(third).info.guid;
        QVERIFY(thirdGuid != savedGuid);
        QVERIFY(!thirdGuid.isEmpty());
    }

    // Grid types entered through compose survive close and show. An emptied type cell shows 객관식
    // after hide and show.
    void typesChosenSurviveClosingTheWindow()
    {
        compose();
        window()->close();
        window()->show();
        QCOMPARE(grid()->item(1, 1)->text(), QStringLiteral("주관식,J"));
        setCell(0, 1, QString());
        window()->hide();
        window()->show();
        QCOMPARE(grid()->item(0, 1)->text(), QStringLiteral("객관식"));
    }

    // Rows run in order: an accepted reply, a refusal with an <ERR> prefix at status 200, the same
    // kind of refusal at 403, and a server that cannot be reached. The expected message must
    // appear inside the last box shown.
    void upload_data()
    {
        QTest::addColumn<bool>("serverThere");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expectedMessage");
        QTest::newRow("accepted") << true << QByteArray("ok") << 200 << kUploadedMessage;
        QTest::newRow("refused") << true << Cp949::encode(QStringLiteral("<ERR>중복된 시험지")) << 200
                                 << QStringLiteral("중복된 시험지");
        // The real server refuses with 403 and its reason.
        QTest::newRow("refused with an error status")
            << true << Cp949::encode(QStringLiteral("<ERR>시험지를 올릴 권한이 없습니다.")) << 403
            << QStringLiteral("시험지를 올릴 권한이 없습니다.");
        QTest::newRow("no server") << false << QByteArray() << 0 << QString();
    }

    // ServerBase is set again for every row. The no-server row points at a closed port, so no
    // request reaches the local server.
    void upload()
    {
        QFETCH(bool, serverThere);
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, expectedMessage);
        compose();
        uploadResponse_ = CannedResponse::text(reply, status);
        client_->globals().ServerBase =
            serverThere ? server_->url(QStringLiteral("/webapp/"))
                        : QStringLiteral("http://127.0.0.1:%1/webapp/").arg(LocalHttpServer::closedPort());
        const qsizetype asked = server_->requests().size();
        resetMessages();
        // Yes answers the upload question, and the result box then takes the default Ok.
        MessageBoxSeam::setNextAnswer(QMessageBox::Yes);
        clickAndWait("Btn_Upload");

        // The package is built before the transfer, so it exists even when the upload fails.
        const QString built = UploadPackagePath(client_->globals().ProgramFolder, QStringLiteral("중간고사 영어"),
                                                client_->globals().ExamGuid);
        QVERIFY2(QFile::exists(built), qPrintable(built));
        const QStringList messages = MessageBoxSeam::messages();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.first(), kUploadQuestion);
        // Unreachable server: the request count is unchanged, and the message must not be the
        // success text but must mention the server (서버).
        if (!serverThere) {
            QCOMPARE(server_->requests().size(), asked);
            QVERIFY(messages.last() != kUploadedMessage);
            QVERIFY(messages.last().contains(QStringLiteral("서버")));
            return;
        }
        QVERIFY(messages.last().contains(expectedMessage));
        if (expectedMessage != kUploadedMessage) {
            QVERIFY(messages.last() != kUploadedMessage);
        }
        // The last request must be the upload. Its final multipart part, file1, must carry the
        // built file's bytes exactly.
        const RecordedRequest& post = server_->requests().constLast();
        QCOMPARE(post.target, QByteArray("/webapp/up.php"));
        const QList<FormPart> parts = ParseMultipart(post.header("content-type"), post.body);
        QVERIFY(!parts.isEmpty());
        QCOMPARE(parts.constLast().name, QByteArray("file1"));
        QFile file(built);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(parts.constLast().body, file.readAll());
        QByteArrayList names;
        for (const FormPart& part : parts) {
            names.append(part.name);
        }
        // The part names must match, in order, the fields BuildUploadForm produces from the same
        // inputs, followed by file1.
        const UploadForm form = BuildUploadForm(client_->globals().ServerBase, client_->globals().signedInUser,
                                                client_->globals().ExamGuid, window()->draft(), built);
        QByteArrayList expectedNames;
        for (const FormField& field : form.fields) {
            expectedNames.append(field.name.toLatin1());
        }
        expectedNames.append("file1");
        QCOMPARE(names, expectedNames);
    }

    void screenshot()
    {
        // The skip check comes after compose, so the slot still fills the window with composed
        // data before a screenshot is skipped.
        compose();
        window()->resize(900, 652);
        // Only on request: a test run must not write into the source tree.
        const QString folder = qEnvironmentVariable("ZELTAR_SCREENSHOTS");
        if (folder.isEmpty()) {
            QSKIP("ZELTAR_SCREENSHOTS is not set");
        }
        // The look the program gives every window.
        ApplyClientStyle(*qApp);
        // Gives the restyled window time to repaint before it is grabbed.
        QTest::qWait(50);
        QVERIFY(window()->grab().save(folder + QStringLiteral("/authoring-window.png")));
    }
};

QTEST_MAIN(TestGuiMakeTest)
#include "TestGuiMakeTest.moc"
