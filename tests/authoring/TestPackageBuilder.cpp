/*
 * Exercises the package builder end to end: each test prepares a draft, builds a
 * password-protected package with PackageBuilder, then reopens it with PackageReader or the
 * exam-side loader and compares what comes back against the draft. The init slot runs before every
 * test and gives it a new temporary work folder with its own program and sources paths, so staging
 * folders, scratch archives and targets never carry over between tests. Data-driven tests pair a
 * _data slot that fills QTest rows with a slot that fetches them. The helpers at the top read back
 * the info entry, list the archive's entry names and make a draft with only category and grade
 * set.
 */
#include "AuthoringFixtures.h"

#include "app/SharedHelpers.h"

#include "authoring/PackageBuilder.h"
#include "authoring/UploadForm.h"
#include "package/ExamPackageLoader.h"
#include "package/PackageArchive.h"
#include "package/TestInfoReader.h"
#include "scoring/IsAnswerRight.h"

#include <QDir>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace AuthoringFixtures;

namespace {

/// A package as the exam side sees it after loading.
Result<LoadedExamPackage> loadOnExamSide(const QString& packagePath, const QString& baseFolder)
{
    // The exam side unpacks into an "exam" subfolder of the base, passed with a trailing slash;
    // tests then read the unpacked files from exam/Data.
    return LoadExamPackageFiles(packagePath, QDir(baseFolder).filePath(QStringLiteral("exam")) + u'/', kPassword);
}

// Opens the archive with the shared password and parses only the info entry. A failure to open, or
// a missing entry, comes back as a failed Result rather than as empty content.
Result<TestInfoContent> infoInside(const QString& packagePath)
{
    PackageReader reader;
    if (Status opened = reader.open(packagePath, kPassword); !opened) {
        return opened;
    }
    const int index = reader.indexOf(QLatin1String(kTestInfoFileName));
    if (index < 0) {
        return Result<TestInfoContent>::failure(QStringLiteral("no TestInfo.Inf"));
    }
    const Result<QByteArray> bytes = reader.read(index);
    // A failed read forwards its Status, which converts into a failed Result of the content type.
    return bytes ? ReadTestInfoBytes(bytes.value()) : bytes.status();
}

// Sorting lets the result compare directly with a sorted directory listing. An archive that fails
// to open yields an empty list, which then shows up as a comparison failure rather than an error.
QStringList entryNames(const QString& packagePath)
{
    PackageReader reader;
    QStringList names;
    if (reader.open(packagePath, kPassword)) {
        for (const ArchiveEntry& entry : reader.entries()) {
            names.append(entry.name);
        }
    }
    names.sort();
    return names;
}

// Every other field keeps the AuthoringDraft defaults, which untouchedFieldsAreSavedAsShown
// expects to be written unchanged.
AuthoringDraft minimalDraft()
{
    AuthoringDraft draft;
    draft.category = QStringLiteral("수학");
    draft.grade = QStringLiteral("중1");
    return draft;
}

} // namespace

class TestPackageBuilder : public QObject
{
    Q_OBJECT

private:
    // Replaced in init for each test; the previous QTemporaryDir removes its folder when it is
    // destroyed.
    std::unique_ptr<QTemporaryDir> work_;
    // Ends with a slash because tests append relative names such as "MakeTest" straight onto it.
    QString programFolder_;
    QString sources_;

    // A new builder for each call. The two-thread test shows that separate builders over the same
    // program folder still run one after the other.
    PackageBuilder builder() const { return {programFolder_, kPassword}; }
    QString target(const QString& name) const { return QDir(work_->path()).filePath(name); }

private slots:
    void init()
    {
        // A fresh temporary folder per test keeps the staging folder and targets of one test from
        // leaking into the next.
        work_ = std::make_unique<QTemporaryDir>();
        QVERIFY(work_->isValid());
        programFolder_ = QDir(work_->path()).filePath(QStringLiteral("program")) + u'/';
        sources_ = QDir(work_->path()).filePath(QStringLiteral("sources"));
    }

    void composedExamIsWhatTheStudentGets()
    {
        const AuthoringDraft draft = composedExam(sources_);
        const Result<BuiltPackage> built =
            builder().BuildPackage(draft, GuidForBuild(false, {}), target(QStringLiteral("중간.QTZ")));
        QVERIFY2(built.ok(), qPrintable(built.error()));
        // GuidForBuild(false, {}) gives a new GUID, and the build must return it as 32 upper-case
        // hex digits.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(built->guid).hasMatch());

        const Result<LoadedExamPackage> loaded = loadOnExamSide(built->path, work_->path());
        QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
        const TestInfoContent& content = loaded->content;
        QCOMPARE(content.info.guid, built->guid);
        QCOMPARE(content.info.title, draft.title);
        QCOMPARE(content.info.subject, draft.category);
        QCOMPARE(content.info.grade, draft.grade);
        QCOMPARE(content.info.message, draft.message);
        // Three pages match the three page files, in the order listed in image.
        QCOMPARE(content.info.pages, 3);
        QCOMPARE(content.info.image,
                 (QStringList{QStringLiteral("문제1.jpg"), QStringLiteral("p2.png"), QStringLiteral("p3.jpg")}));
        QCOMPARE(content.info.pageKind, QStringLiteral("IMG"));
        QCOMPARE(content.info.audio, QStringLiteral("듣기.mp3"));
        QCOMPARE(content.choiceCount, 5);
        QCOMPARE(content.questionCount, 20);

        // Every page, the audio and the explanation arrive with their content.
        const QDir data(QDir(work_->path()).filePath(QStringLiteral("exam/Data")));
        QCOMPARE(readFile(data.filePath(QStringLiteral("문제1.jpg"))), QByteArray("JPEG page one"));
        QCOMPARE(readFile(data.filePath(QStringLiteral("p3.jpg"))), QByteArray("JPEG page three"));
        QCOMPARE(readFile(data.filePath(QStringLiteral("듣기.mp3"))), QByteArray("ID3 audio"));
        QCOMPARE(readFile(data.filePath(QStringLiteral("해설.pdf"))), QByteArray("%PDF explanation"));

        // The key scores as the teacher entered it.
        const QList<AnswerGridRow> rows = fiveOfEachType();
        // Key lines line up by index with the grid rows from fiveOfEachType, and each stored
        // answer must score as right against itself for its own type.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const AnswerKeyLine& key = content.key.at(i);
            QCOMPARE(key.letter, LetterOfTypeCell(rows.at(i).typeCell));
            QCOMPARE(key.answer, rows.at(i).answer);
            QVERIFY(IsAnswerRight(key.answer, rows.at(i).answer, QString::number(key.type)));
        }
        // Key 2,4 of type 1: one of the listed values alone still counts as right.
        QCOMPARE(content.key.at(10).type, 1);                                                           // M
        QVERIFY(IsAnswerRight(content.key.at(10).answer, QStringLiteral("4"), QStringLiteral("1")));    // M:2,4
        // Key 1,3 of type 3: giving only one of the values counts as wrong.
        QCOMPARE(content.key.at(15).type, 3);                                                           // A
        QVERIFY(!IsAnswerRight(content.key.at(15).answer, QStringLiteral("1"), QStringLiteral("3")));   // A:1,3
        // A text answer that differs from the stored text is wrong.
        QVERIFY(!IsAnswerRight(content.key.at(5).answer, QStringLiteral("부산"), QStringLiteral("2"))); // J:서울
    }

    void progressRunsFromZeroToHundred()
    {
        QList<int> positions;
        QStringList captions;
        const Result<BuiltPackage> built =
            builder().BuildPackage(composedExam(sources_), NewGuidHex(), target(QStringLiteral("p.QTZ")),
                                   [&](int position, const QString& caption) {
                                       positions.append(position);
                                       captions.append(caption);
                                   });
        QVERIFY2(built.ok(), qPrintable(built.error()));
        // Progress starts at 0, ends at 100 and never goes back, passing at least the 10, 30, 50
        // and 70 marks.
        QCOMPARE(positions.first(), 0);
        QCOMPARE(positions.last(), 100);
        QVERIFY(std::is_sorted(positions.cbegin(), positions.cend()));
        QVERIFY(positions.contains(10) && positions.contains(30) && positions.contains(50) && positions.contains(70));
        // Every step reports the same single caption.
        captions.removeDuplicates();
        QCOMPARE(captions, QStringList{QStringLiteral("문제지 파일로 저장하고 있습니다..")});
    }

    void stagingFolderHoldsExactlyThePackedFiles()
    {
        // A file left from an earlier build is planted in the staging folder; the build must clear
        // it.
        QVERIFY(QDir().mkpath(programFolder_ + QStringLiteral("MakeTest")));
        writeFile(programFolder_ + QStringLiteral("MakeTest/old-build.jpg"), "left over");
        const Result<BuiltPackage> built =
            builder().BuildPackage(composedExam(sources_), NewGuidHex(), target(QStringLiteral("p.QTZ")));
        QVERIFY2(built.ok(), qPrintable(built.error()));

        QStringList staged = QDir(programFolder_ + QStringLiteral("MakeTest")).entryList(QDir::Files);
        staged.sort();
        // After the build the staging folder mirrors the archive exactly: the same file names and
        // no extras.
        QCOMPARE(staged, entryNames(built->path));
        QCOMPARE(staged.size(), 6); // TestInfo.Inf, three pages, audio, explanation
        // No scratch folder or archive is left behind.
        QCOMPARE(QDir(programFolder_).entryList({QStringLiteral("MakeTest.new-*")}, QDir::Dirs), QStringList());
        QVERIFY(!QFile::exists(builder().scratchArchivePath()));
    }

    void pagePickedFromTheStagingFolderSurvives()
    {
        // The page lives inside the staging folder itself, so clearing that folder must not
        // destroy the source before it has been packed.
        const QString page = writeFile(programFolder_ + QStringLiteral("MakeTest/scan.jpg"), "scanned page");
        AuthoringDraft draft = minimalDraft();
        draft.pageFiles = {page};
        const Result<BuiltPackage> built = builder().BuildPackage(draft, NewGuidHex(), target(QStringLiteral("s.QTZ")));
        QVERIFY2(built.ok(), qPrintable(built.error()));
        QCOMPARE(readFile(page), QByteArray("scanned page"));
        QVERIFY(loadOnExamSide(built->path, work_->path()).ok());
        QCOMPARE(readFile(QDir(work_->path()).filePath(QStringLiteral("exam/Data/scan.jpg"))),
                 QByteArray("scanned page"));
    }

    void failedCopiesAreAllReportedAndNothingIsWritten()
    {
        AuthoringDraft draft = composedExam(sources_);
        const QString missingPage = QDir(sources_).filePath(QStringLiteral("pages/없는쪽.jpg"));
        const QString folderAsPage = QDir(sources_).filePath(QStringLiteral("pages"));
        // One missing page, one folder in place of a page and one missing audio file; the error
        // must name all three, not just the first.
        draft.pageFiles.insert(1, missingPage);
        draft.pageFiles.append(folderAsPage);
        draft.audioPath = QDir(sources_).filePath(QStringLiteral("audio/gone.mp3"));
        const QString existing = writeFile(target(QStringLiteral("old.QTZ")), "the teacher's earlier package");

        const Result<BuiltPackage> built = builder().BuildPackage(draft, NewGuidHex(), existing);
        QVERIFY(!built.ok());
        QVERIFY2(built.error().contains(missingPage), qPrintable(built.error()));
        QVERIFY(built.error().contains(folderAsPage));
        QVERIFY(built.error().contains(QStringLiteral("gone.mp3")));
        QVERIFY(built.error().contains(QStringLiteral("복사하지 못했습니다")));
        // A failed build leaves the existing target byte for byte as it was.
        QCOMPARE(readFile(existing), QByteArray("the teacher's earlier package"));
    }

    void laterFileOfTheSameNameWins()
    {
        AuthoringDraft draft = minimalDraft();
        // Two different sources share the base name p.jpg. The archive keeps one entry, the info
        // file still lists both pages, and the content of the later file wins.
        draft.pageFiles = {writeFile(QDir(sources_).filePath(QStringLiteral("a/p.jpg")), "first"),
                           writeFile(QDir(sources_).filePath(QStringLiteral("b/p.jpg")), "second")};
        const Result<BuiltPackage> built = builder().BuildPackage(draft, NewGuidHex(), target(QStringLiteral("d.QTZ")));
        QVERIFY2(built.ok(), qPrintable(built.error()));
        QCOMPARE(entryNames(built->path), (QStringList{QStringLiteral("TestInfo.Inf"), QStringLiteral("p.jpg")}));
        const Result<TestInfoContent> info = infoInside(built->path);
        QCOMPARE(info->info.image, (QStringList{QStringLiteral("p.jpg"), QStringLiteral("p.jpg")}));
        QVERIFY(loadOnExamSide(built->path, work_->path()).ok());
        QCOMPARE(readFile(QDir(work_->path()).filePath(QStringLiteral("exam/Data/p.jpg"))), QByteArray("second"));
    }

    void audioField_data()
    {
        QTest::addColumn<QString>("audioField");
        QTest::addColumn<bool>("hasKey");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("hasFile");
        // Rows: the placeholder hint writes no audio key at all, an empty field writes the key
        // with an empty value, and a chosen file writes its bare name and packs it.
        QTest::newRow("hint: no key, no file") << AuthoringHints::kAudio << false << "" << false;
        QTest::newRow("emptied by a new exam: empty key") << "" << true << "" << false;
        QTest::newRow("chosen file") << "sources/audio/listen.mp3" << true << "listen.mp3" << true;
    }
    void audioField()
    {
        QFETCH(QString, audioField);
        QFETCH(bool, hasKey);
        QFETCH(QString, value);
        QFETCH(bool, hasFile);
        AuthoringDraft draft = minimalDraft();
        // Rows starting with "sources/" become a real file under the work folder, so the draft
        // holds an absolute path.
        if (audioField.startsWith(QStringLiteral("sources/"))) {
            audioField = writeFile(QDir(work_->path()).filePath(audioField), "mp3");
        }
        draft.audioPath = audioField;
        const Result<BuiltPackage> built = builder().BuildPackage(draft, NewGuidHex(), target(QStringLiteral("a.QTZ")));
        QVERIFY2(built.ok(), qPrintable(built.error()));
        PackageReader reader;
        QVERIFY(reader.open(built->path, kPassword).ok());
        const QByteArray info = reader.read(reader.indexOf(QLatin1String(kTestInfoFileName))).value();
        // The CRLF prefix matches the key only at the start of a line.
        QCOMPARE(info.contains("\r\naudio="), hasKey);
        // The trailing CRLF pins the exact value. For the chosen file the info must contain
        // "\r\naudio=listen.mp3\r\n"; for an empty field it must contain "\r\naudio=\r\n".
        QCOMPARE(info.contains("\r\naudio=" + value.toUtf8() + "\r\n"), hasKey);
        QCOMPARE(reader.indexOf(QStringLiteral("listen.mp3")) >= 0, hasFile);
    }

    // A draft whose text fields still hold their placeholders is saved with those placeholders, no
    // pages, 50 questions, 4 choices, and every key line has letter S and an empty answer.
    void untouchedFieldsAreSavedAsShown()
    {
        const Result<BuiltPackage> built =
            builder().BuildPackage(minimalDraft(), NewGuidHex(), target(QStringLiteral("u.QTZ")));
        QVERIFY2(built.ok(), qPrintable(built.error()));
        const Result<TestInfoContent> info = infoInside(built->path);
        QVERIFY(info.ok());
        QCOMPARE(info->info.title, QStringLiteral("시험지 제목을 입력하세요."));
        QCOMPARE(info->info.message, QStringLiteral("학생 전달 사항을 입력해주세요."));
        QCOMPARE(info->info.pages, 0);
        QCOMPARE(info->questionCount, 50);
        QCOMPARE(info->choiceCount, 4);
        for (const AnswerKeyLine& key : info->key) {
            QCOMPARE(key.letter, QStringLiteral("S"));
            QCOMPARE(key.answer, QString());
        }
    }

    // Only the last extension of the final path component is replaced with QTZ. For example,
    // exam.tar.gz becomes exam.tar.QTZ. An existing .QTZ is kept in either case, a dot in a folder
    // name is ignored, a leading dot is kept as part of the name, and backslashes count as
    // separators.
    void packageTargetPath_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("target");
        QTest::newRow("no extension") << "/home/t/중간고사"
                                      << "/home/t/중간고사.QTZ";
        QTest::newRow("other extension") << "/home/t/exam.zip"
                                         << "/home/t/exam.QTZ";
        QTest::newRow("last extension only") << "/home/t/exam.tar.gz"
                                             << "/home/t/exam.tar.QTZ";
        QTest::newRow("already a package") << "/home/t/exam.QTZ"
                                           << "/home/t/exam.QTZ";
        QTest::newRow("lower-case package kept") << "/home/t/exam.qtz"
                                                 << "/home/t/exam.qtz";
        QTest::newRow("dot in a folder only") << "/home/t.v2/exam"
                                              << "/home/t.v2/exam.QTZ";
        QTest::newRow("trailing dot") << "/home/t/exam."
                                      << "/home/t/exam.QTZ";
        QTest::newRow("hidden file") << "/home/t/.exam"
                                     << "/home/t/.exam.QTZ";
        QTest::newRow("windows folders") << "C:\\시험.2024\\기말"
                                         << "C:\\시험.2024\\기말.QTZ";
    }
    void packageTargetPath()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, target);
        QCOMPARE(PackageTargetPath(chosen), target);
    }

    void existingTargetIsReplaced()
    {
        // A plain file at the target is replaced by the package rather than refused.
        const QString existing = writeFile(target(QStringLiteral("exam.QTZ")), "not a package");
        const Result<BuiltPackage> built = builder().BuildPackage(minimalDraft(), NewGuidHex(), existing);
        QVERIFY2(built.ok(), qPrintable(built.error()));
        QVERIFY(infoInside(existing).ok());
    }

    void folderAsTargetIsRefused()
    {
        // A folder at the target path is refused, and the error must contain the expected word.
        QVERIFY(QDir().mkpath(target(QStringLiteral("folder.QTZ"))));
        const Result<BuiltPackage> built =
            builder().BuildPackage(minimalDraft(), NewGuidHex(), target(QStringLiteral("folder.QTZ")));
        QVERIFY(!built.ok());
        QVERIFY(built.error().contains(QStringLiteral("폴더")));
    }

    void guidRule_data()
    {
        // The GUID is kept only when the draft was just loaded from a package and has a non-empty
        // GUID. Every result, kept or new, is 32 upper-case hex digits.
        QTest::addColumn<bool>("loadedFromPackage");
        QTest::addColumn<QString>("examGuid");
        QTest::addColumn<bool>("kept");
        QTest::newRow("just reopened") << true << "0123456789ABCDEF0123456789ABCDEF" << true;
        QTest::newRow("reopened without a guid") << true << "" << false;
        QTest::newRow("saved before") << false << "0123456789ABCDEF0123456789ABCDEF" << false;
        QTest::newRow("new exam") << false << "" << false;
    }
    void guidRule()
    {
        QFETCH(bool, loadedFromPackage);
        QFETCH(QString, examGuid);
        QFETCH(bool, kept);
        const QString guid = GuidForBuild(loadedFromPackage, examGuid);
        QCOMPARE(guid == examGuid, kept);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(guid).hasMatch());
    }

    void twoSavesGiveTwoGuids()
    {
        const AuthoringDraft draft = composedExam(sources_);
        QString examGuid;
        QStringList written;
        for (const QString& name : {QStringLiteral("one.QTZ"), QStringLiteral("two.QTZ")}) {
            // Passing false with the previous save's GUID still forces a new one, so two saves of
            // one draft write two different GUIDs.
            const Result<BuiltPackage> built =
                builder().BuildPackage(draft, GuidForBuild(false, examGuid), target(name));
            QVERIFY2(built.ok(), qPrintable(built.error()));
            examGuid = built->guid;
            written.append(infoInside(built->path)->info.guid);
        }
        QCOMPARE(written.size(), 2);
        QVERIFY(written.at(0) != written.at(1));
    }

    void checkDraft_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // The message column is a substring of the expected error. The rows cover category and
        // grade left as their labels or blank, choice indexes -1 and 2, colons and line breaks in
        // an answer or type cell, line breaks or an unstorable character in the title, and a page
        // named like the info file in other letter case. A two-line message and an unrecognized
        // type letter are accepted.
        QTest::addColumn<QString>("message"); // empty: the draft is fine
        QTest::newRow("category label") << "category"
                                        << "시험 분류"
                                        << "시험 분류를 선택하거나 입력하세요.";
        QTest::newRow("blank category") << "category"
                                        << " "
                                        << "시험 분류를 선택하거나 입력하세요.";
        QTest::newRow("typed category") << "category"
                                        << "논술"
                                        << "";
        QTest::newRow("grade label") << "grade"
                                     << "대상 학년"
                                     << "대상 학년을 선택하거나 입력하세요.";
        QTest::newRow("no choice count") << "choice"
                                         << "-1"
                                         << "객관식 문항 수";
        QTest::newRow("six choices") << "choice"
                                     << "2"
                                     << "객관식 문항 수";
        QTest::newRow("colon in an answer") << "answer"
                                            << "12:30"
                                            << "2번 문제의 정답에는 콜론(:)";
        QTest::newRow("colon in a type letter") << "type"
                                                << "시간,T:1"
                                                << "2번 문제의 형식에는 콜론(:)";
        QTest::newRow("line break in an answer") << "answer"
                                                 << "1\n2"
                                                 << "2번 문제의 정답에는 줄바꿈";
        QTest::newRow("line break in the title") << "title"
                                                 << "a\r\nb"
                                                 << "시험 제목에는 줄바꿈";
        QTest::newRow("emoji in the title") << "title"
                                            << "기말😀"
                                            << "시험 제목에 저장할 수 없는 문자가 있습니다: 😀";
        QTest::newRow("page named like the info file") << "page"
                                                       << "testinfo.inf"
                                                       << "시험 정보 파일과 이름이 같습니다";
        QTest::newRow("two-line message") << "message"
                                          << "a\r\nb"
                                          << "";
        QTest::newRow("unknown type letter") << "type"
                                             << "?,Q"
                                             << "";
    }
    void checkDraft()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // field picks which draft member receives value. rows[1] is the second row, which the
        // expected messages name by the number 2.
        AuthoringDraft draft = minimalDraft();
        if (field == u"category") {
            draft.category = value;
        } else if (field == u"grade") {
            draft.grade = value;
        } else if (field == u"choice") {
            // The choice count is stored as a combo index, so the row's text is converted to int.
            draft.choiceIndex = value.toInt();
        } else if (field == u"answer") {
            draft.rows[1].answer = value;
        } else if (field == u"type") {
            draft.rows[1].typeCell = value;
        } else if (field == u"title") {
            draft.title = value;
        } else if (field == u"message") {
            draft.message = value;
        } else if (field == u"page") {
            // Only the page's file name matters here, so the file is created with placeholder
            // content.
            draft.pageFiles = {writeFile(QDir(sources_).filePath(value), "x")};
        }
        const Status checked = CheckDraftForBuild(draft);
        if (message.isEmpty()) {
            QVERIFY2(checked.ok(), qPrintable(checked.error()));
            return;
        }
        QVERIFY(!checked.ok());
        QVERIFY2(checked.error().contains(message), qPrintable(checked.error()));
        // A refused draft builds nothing.
        const Result<BuiltPackage> built = builder().BuildPackage(draft, NewGuidHex(), target(QStringLiteral("r.QTZ")));
        // BuildPackage runs the same check and returns the identical error without creating the
        // target.
        QCOMPARE(built.error(), checked.error());
        QVERIFY(!QFile::exists(target(QStringLiteral("r.QTZ"))));
    }

    void placeholderTitleUploadsWithTwoFullStops()
    {
        const QString guid = NewGuidHex();
        // The placeholder title already ends in a full stop, so the upload file name in the
        // program folder's Temp folder gets a second dot before QTZ. Building to that path must
        // still work, and the package must carry the given GUID.
        const QString path = UploadPackagePath(programFolder_, AuthoringHints::kTitle, guid);
        QVERIFY(path.endsWith(QStringLiteral("/Temp/시험지 제목을 입력하세요..QTZ")));
        const Result<BuiltPackage> built = builder().BuildPackage(minimalDraft(), guid, path);
        QVERIFY2(built.ok(), qPrintable(built.error()));
        QCOMPARE(infoInside(path)->info.guid, guid);
    }

    void buildsFromTwoThreadsRunOneAfterTheOther()
    {
        const AuthoringDraft base = composedExam(sources_);
        // Each slot stays empty until its thread stores a result, and each thread writes only its
        // own index.
        std::vector<std::optional<Result<BuiltPackage>>> results(2);
        QMutex logMutex;
        QList<int> builderOfEachStep;
        std::vector<std::unique_ptr<QThread>> threads;
        threads.reserve(2);
        for (int i = 0; i < 2; ++i) {
            // Both threads capture everything by reference except i, which is copied so each
            // thread keeps its own number.
            threads.emplace_back(QThread::create([&, i] {
                AuthoringDraft draft = base;
                draft.title = QStringLiteral("시험 %1").arg(i);
                results[i] = builder().BuildPackage(draft, NewGuidHex(), target(QStringLiteral("t%1.QTZ").arg(i)),
                                                    [&](int, const QString&) {
                                                        // The progress callbacks of both threads append to
                                                        // one list, so the mutex keeps the appends whole and
                                                        // in order.
                                                        QMutexLocker lock(&logMutex);
                                                        builderOfEachStep.append(i);
                                                    });
            }));
        }
        for (const auto& thread : threads) {
            thread->start();
        }
        for (const auto& thread : threads) {
            thread->wait();
        }
        // They share the scratch archive and "MakeTest": one build ends before the other begins.
        const qsizetype switches = std::count_if(builderOfEachStep.cbegin() + 1, builderOfEachStep.cend(),
                                                 [&, previous = builderOfEachStep.first()](int who) mutable {
                                                     const bool switched = who != previous;
                                                     previous = who;
                                                     return switched;
                                                 });
        QCOMPARE(switches, 1);
        // Although the builds were serialized, both must succeed, each with its own title and its
        // own GUID.
        for (int i = 0; i < 2; ++i) {
            const Result<BuiltPackage>& built = *results.at(i);
            QVERIFY2(built.ok(), qPrintable(built.error()));
            const Result<TestInfoContent> info = infoInside(built->path);
            QVERIFY(info.ok());
            QCOMPARE(info->info.title, QStringLiteral("시험 %1").arg(i));
            QCOMPARE(info->info.guid, built->guid);
        }
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application object. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPackageBuilder)
#include "TestPackageBuilder.moc"
