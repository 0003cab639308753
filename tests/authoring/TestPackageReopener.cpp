/*
 * Tests how a built exam package is reopened into an authoring draft. init() gives each test a
 * fresh temporary work folder and a program folder, and reopening unpacks into that folder's
 * LoadData/Data/. Most tests take one of three routes: build a composed exam with PackageBuilder
 * and reopen it with PackageReopener; pack a hand-made folder with PackageWriter; or call
 * LoadTestInfo directly on CP949 info text, a data folder and a current draft. The current draft
 * supplies values the info leaves out. Failed reopenings must leave the previously unpacked files
 * untouched, and a successful one must replace them.
 */
#include "AuthoringFixtures.h"

#include "app/SharedHelpers.h"

#include "app/Cp949.h"
#include "authoring/PackageBuilder.h"
#include "authoring/PackageReopener.h"
#include "authoring/TestInfoWriter.h"
#include "package/PackageArchive.h"
#include "package/TestInfoReader.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace AuthoringFixtures;

// Registers AnswerGridRow with the meta-type system so keyLinesAndChoiceCounts_data can use it as
// a QTest column type and QFETCH can read it back.
Q_DECLARE_METATYPE(AnswerGridRow)

namespace {

// Info text is written here as a QString and encoded to code page 949, so LoadTestInfo receives
// the same kind of bytes a package's info file holds.
QByteArray infoBytes(const QString& text)
{
    return Cp949::encode(text);
}

} // namespace

class TestPackageReopener : public QObject
{
    Q_OBJECT

private:
    // Recreated in every init(); replacing the pointer destroys the previous QTemporaryDir, which
    // removes that test's files by default.
    std::unique_ptr<QTemporaryDir> work_;
    // Always ends with '/', so paths such as programFolder_ + "LoadData/Data/" can be formed by
    // plain concatenation.
    QString programFolder_;
    QString sources_;

    // A fresh builder and reopener are made on each call, but they share the folder and password,
    // so dataFolder() agrees across calls.
    PackageBuilder builder() const { return {programFolder_, kPassword}; }
    PackageReopener reopener() const { return {programFolder_, kPassword}; }
    QString path(const QString& name) const { return QDir(work_->path()).filePath(name); }

    /// A package holding the given files (name -> content), packed with a password.
    QString handMadePackage(const QString& name, const QList<std::pair<QString, QByteArray>>& files,
                            const QString& password = kPassword) const
    {
        // The files are staged in a "<name>.files" folder beside the package, and that folder is
        // then packed as a whole.
        const QString folder = path(name + QStringLiteral(".files"));
        for (const auto& [file, bytes] : files) {
            writeFile(QDir(folder).filePath(file), bytes);
        }
        QString package = path(name);
        const Status packed = PackageWriter::packFolder(folder, package, password);
        // A packing failure is a setup error rather than a test result, so qFatal aborts the whole
        // run.
        if (!packed) {
            qFatal("cannot pack %s", qPrintable(packed.error()));
        }
        return package;
    }

    // Builds the draft into b.QTZ under a new GUID, reports that GUID through the out-parameter,
    // and reopens the result. The current draft is empty, so every field must come from the
    // package itself.
    ReopenedPackage reopenBuilt(const AuthoringDraft& draft, QString* guid)
    {
        const Result<BuiltPackage> built = builder().BuildPackage(draft, NewGuidHex(), path(QStringLiteral("b.QTZ")));
        if (!built) {
            qFatal("build failed: %s", qPrintable(built.error()));
        }
        *guid = built->guid;
        Result<ReopenedPackage> reopened = reopener().reopen(built->path, AuthoringDraft{});
        if (!reopened) {
            qFatal("reopen failed: %s", qPrintable(reopened.error()));
        }
        return std::move(reopened).value();
    }

private slots:
    void init()
    {
        work_ = std::make_unique<QTemporaryDir>();
        QVERIFY(work_->isValid());
        // The trailing slash matches the convention the builder and reopener are given.
        programFolder_ = QDir(work_->path()).filePath(QStringLiteral("program")) + u'/';
        sources_ = QDir(work_->path()).filePath(QStringLiteral("sources"));
    }

    void everyFieldComesBack()
    {
        const AuthoringDraft composed = composedExam(sources_);
        QString guid;
        const ReopenedPackage reopened = reopenBuilt(composed, &guid);
        const AuthoringDraft& draft = reopened.draft;
        const QString data = reopener().dataFolder();
        // Reopened files always land in LoadData/Data/ under the program folder.
        QCOMPARE(data, programFolder_ + QStringLiteral("LoadData/Data/"));

        QCOMPARE(reopened.guid, guid);
        QCOMPARE(draft.title, composed.title);
        QCOMPARE(draft.message, composed.message);
        QCOMPARE(draft.grade, composed.grade);
        QCOMPARE(draft.category, composed.category);
        // The question count comes back as text rather than a number.
        QCOMPARE(draft.questionCountText, QStringLiteral("20"));
        QCOMPARE(draft.testTimeText, composed.testTimeText);
        // Index 1 is what a stored selnums=5 yields (see keyLinesAndChoiceCounts: 4 gives 0, 5
        // gives 1).
        QCOMPARE(draft.choiceIndex, 1);
        // Stored page names, Hangul included, come back as absolute paths inside the data folder
        // and keep their order.
        QCOMPARE(draft.pageFiles, (QStringList{data + QStringLiteral("문제1.jpg"), data + QStringLiteral("p2.png"),
                                               data + QStringLiteral("p3.jpg")}));
        QCOMPARE(draft.audioPath, data + QStringLiteral("듣기.mp3"));
        QCOMPARE(draft.studyPath, data + QStringLiteral("해설.pdf"));
        QCOMPARE(draft.rows, composed.rows);
        // The bytes must match the composed source files, not just the names.
        for (int i = 0; i < composed.pageFiles.size(); ++i) {
            QCOMPARE(readFile(draft.pageFiles.at(i)), readFile(composed.pageFiles.at(i)));
        }
        QCOMPARE(readFile(draft.audioPath), QByteArray("ID3 audio"));
        QCOMPARE(readFile(draft.studyPath), QByteArray("%PDF explanation"));
    }

    void savingAgainKeepsTheGuidAndTheContent()
    {
        QString guid;
        const ReopenedPackage reopened = reopenBuilt(composedExam(sources_), &guid);
        // GuidForBuild(true, ...) reuses the reopened GUID, so the second build must report the
        // GUID of the first.
        const Result<BuiltPackage> again = builder().BuildPackage(reopened.draft, GuidForBuild(true, reopened.guid),
                                                                  path(QStringLiteral("again.QTZ")));
        QVERIFY2(again.ok(), qPrintable(again.error()));
        QCOMPARE(again->guid, guid);

        PackageReader first;
        PackageReader second;
        QVERIFY(first.open(path(QStringLiteral("b.QTZ")), kPassword).ok());
        QVERIFY(second.open(again->path, kPassword).ok());
        const QString info = QLatin1String(kTestInfoFileName);
        // The two info files must be byte-identical, and both packages must hold the same number
        // of entries.
        QCOMPARE(second.read(second.indexOf(info)).value(), first.read(first.indexOf(info)).value());
        QCOMPARE(second.entries().size(), first.entries().size());
    }

    void defaultsOfAMissingKey()
    {
        AuthoringDraft current;
        current.grade = QStringLiteral("중2");
        current.category = QStringLiteral("과학");
        current.audioPath = QStringLiteral("/elsewhere/listen.mp3");
        current.studyPath = QStringLiteral("/elsewhere/s.pdf");
        // An empty info file: every key is missing, so each field shows its default or the current
        // draft's value.
        const Result<ReopenedPackage> loaded = LoadTestInfo(QByteArray(), QStringLiteral("/d/"), current);
        QVERIFY(loaded.ok());
        const AuthoringDraft& draft = loaded->draft;
        QCOMPARE(loaded->guid, QString());
        QCOMPARE(draft.title, QString());
        QCOMPARE(draft.message, QString());
        QCOMPARE(draft.grade, QStringLiteral("중2"));
        QCOMPARE(draft.category, QStringLiteral("과학"));
        QCOMPARE(draft.questionCountText, QStringLiteral("10")); // the box's text ...
        QCOMPARE(draft.rows.size(), 0);                          // ... and the grid's rows differ
        QCOMPARE(draft.choiceIndex, -1);
        QCOMPARE(draft.testTimeText, QStringLiteral("30"));
        QVERIFY(draft.pageFiles.isEmpty());
        // With no audio or study key at all, the current paths are kept even though they lie
        // outside the data folder.
        QCOMPARE(draft.audioPath, QStringLiteral("/elsewhere/listen.mp3"));
        QCOMPARE(draft.studyPath, QStringLiteral("/elsewhere/s.pdf"));
        // Such a draft cannot be saved with a meaningless choice count.
        QVERIFY(!CheckDraftForBuild(draft).ok());
    }

    void typeCellOfLetter_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("cell");
        // An empty letter gives the same cell as "S". Unknown letters are kept after "?,", and the
        // check is case-sensitive, so "s" counts as unknown.
        QTest::newRow("empty") << ""
                               << "객관식,S";
        QTest::newRow("S") << "S"
                           << "객관식,S";
        QTest::newRow("J") << "J"
                           << "주관식,J";
        QTest::newRow("M") << "M"
                           << "객관식(복수정답),M";
        QTest::newRow("A") << "A"
                           << "객관식(모두선택),A";
        QTest::newRow("unknown letter kept") << "Q"
                                             << "?,Q";
        QTest::newRow("lower case is another letter") << "s"
                                                      << "?,s";
    }
    void typeCellOfLetter()
    {
        QFETCH(QString, letter);
        QFETCH(QString, cell);
        QCOMPARE(TypeCellOfLetter(letter), cell);
        // The reverse mapping turns an empty letter into "S", so only non-empty letters round-trip
        // exactly.
        QCOMPARE(LetterOfTypeCell(cell), letter.isEmpty() ? QStringLiteral("S") : letter);
    }

    void keyLinesAndChoiceCounts_data()
    {
        QTest::addColumn<QString>("test");
        QTest::addColumn<AnswerGridRow>("first");
        QTest::addColumn<int>("choiceIndex");
        // In "J:12:30" the answer stops at the next colon, leaving "12". Four choices give index
        // 0.
        QTest::newRow("colon cuts a subjective answer")
            << "max=1\r\nselnums=4\r\n1=J:12:30" << AnswerGridRow{"주관식,J", "12"} << 0;
        QTest::newRow("five choices") << "max=1\r\nselnums=5\r\n1=M:2,4" << AnswerGridRow{"객관식(복수정답),M", "2,4"}
                                      << 1;
        // Six choices match no selectable count, so the index is -1.
        QTest::newRow("six choices select nothing")
            << "max=1\r\nselnums=6\r\n1=A:1,3" << AnswerGridRow{"객관식(모두선택),A", "1,3"} << -1;
        // Without a "1=" line, the row still exists with the default objective cell and an empty
        // answer, because max=1 fixes the row count. A non-numeric selnums gives -1.
        QTest::newRow("missing line") << "max=1\r\nselnums=x" << AnswerGridRow{"객관식,S", ""} << -1;
        QTest::newRow("unknown letter") << "max=1\r\nselnums=4\r\n1=Q:7" << AnswerGridRow{"?,Q", "7"} << 0;
    }
    void keyLinesAndChoiceCounts()
    {
        QFETCH(QString, test);
        QFETCH(AnswerGridRow, first);
        QFETCH(int, choiceIndex);
        // The cases give only the lines of the [test] section, so the header is prepended here.
        const Result<ReopenedPackage> loaded =
            LoadTestInfo(infoBytes(QStringLiteral("[test]\r\n") + test), QStringLiteral("/d/"), AuthoringDraft{});
        QVERIFY(loaded.ok());
        QCOMPARE(loaded->draft.rows.size(), 1);
        QCOMPARE(loaded->draft.rows.first(), first);
        QCOMPARE(loaded->draft.choiceIndex, choiceIndex);
    }

    void storedGradeAndCategoryAreTakenEvenOffTheList()
    {
        AuthoringDraft current;
        current.grade = QStringLiteral("고1");
        current.category = QStringLiteral("영어");
        // The stored target and subject replace the current grade and category, whatever their
        // values.
        const Result<ReopenedPackage> loaded =
            LoadTestInfo(infoBytes(QStringLiteral("[info]\r\ntarget=대학\r\nsubject=제2외국어\r\n")),
                         QStringLiteral("/d/"), current);
        QVERIFY(loaded.ok());
        QCOMPARE(loaded->draft.grade, QStringLiteral("대학"));
        QCOMPARE(loaded->draft.category, QStringLiteral("제2외국어"));
    }

    void storedNamesStayInsideTheUnpackedFolder()
    {
        const Result<ReopenedPackage> loaded = LoadTestInfo(
            infoBytes(QStringLiteral("[data]\r\npages=2\r\nimage1=..\\..\\evil.jpg\r\nimage2=/etc/p2.png\r\n"
                                     "audio=C:\\Windows\\a.mp3\r\nstudy=../s.pdf\r\n")),
            QStringLiteral("/d/"), AuthoringDraft{});
        QVERIFY(loaded.ok());
        QCOMPARE(loaded->draft.pageFiles, (QStringList{QStringLiteral("/d/evil.jpg"), QStringLiteral("/d/p2.png")}));
        QCOMPARE(loaded->draft.audioPath, QStringLiteral("/d/a.mp3"));
        QCOMPARE(loaded->draft.studyPath, QStringLiteral("/d/s.pdf"));
    }

    void absurdCountsAreRefused_data()
    {
        QTest::addColumn<QString>("info");
        // Question counts above the limit or below zero, and huge page counts, fail the whole load
        // instead of being clamped.
        QTest::newRow("too many questions") << "[test]\r\nmax=5000\r\n";
        QTest::newRow("negative questions") << "[test]\r\nmax=-1\r\n";
        QTest::newRow("too many pages") << "[data]\r\npages=2000000\r\n";
    }
    void absurdCountsAreRefused()
    {
        QFETCH(QString, info);
        const Result<ReopenedPackage> loaded = LoadTestInfo(infoBytes(info), QStringLiteral("/d/"), AuthoringDraft{});
        QVERIFY(!loaded.ok());
        // Only the wording of the reason is checked, not the whole message.
        QVERIFY(loaded.error().contains(QStringLiteral("올바르지 않습니다")));
    }

    void emptyAudioKeyKeepsTheFieldUnlessItsFileIsGone()
    {
        const QString data = reopener().dataFolder();
        AuthoringDraft current;
        // This path lies inside the data folder, but no file is ever written there.
        current.audioPath = data + QStringLiteral("old.mp3");
        current.studyPath = QStringLiteral("/teacher/s.pdf");
        const Result<ReopenedPackage> loaded =
            LoadTestInfo(infoBytes(QStringLiteral("[data]\r\naudio=\r\n")), data, current);
        QVERIFY(loaded.ok());
        QCOMPARE(loaded->draft.audioPath, AuthoringHints::kAudio);
        QCOMPARE(loaded->draft.studyPath, QStringLiteral("/teacher/s.pdf"));
    }

    void failedReopeningKeepsThePreviousFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("not a package") << "garbage";
        QTest::newRow("wrong password") << "password";
        QTest::newRow("no TestInfo.Inf") << "noinfo";
        QTest::newRow("unreadable counts") << "counts";
    }
    // A good package is reopened first. Each kind of bad package must then fail without disturbing
    // those unpacked files.
    void failedReopeningKeepsThePreviousFiles()
    {
        QFETCH(QString, kind);
        QString guid;
        const ReopenedPackage first = reopenBuilt(composedExam(sources_), &guid);

        // The "missing" kind leaves this path unwritten, so the file does not exist.
        QString bad = path(QStringLiteral("bad.QTZ"));
        const QByteArray info = infoBytes(QStringLiteral("[info]\r\ntitle=x\r\n"));
        if (kind == u"garbage") {
            // The bytes start with the zip local-header signature, but what follows is not an
            // archive.
            writeFile(bad, "PK\x03\x04 this is not a zip archive");
        } else if (kind == u"password") {
            // The package is valid but packed with a different password from the one the reopener
            // uses.
            bad = handMadePackage(QStringLiteral("pw.QTZ"), {{QStringLiteral("TestInfo.Inf"), info}},
                                  QStringLiteral("0000@0000@0000"));
        } else if (kind == u"noinfo") {
            bad = handMadePackage(QStringLiteral("noinfo.QTZ"), {{QStringLiteral("p1.jpg"), "page"}});
        } else if (kind == u"counts") {
            // The package opens and holds an info file, but its max=99999 exceeds the allowed
            // question count.
            bad =
                handMadePackage(QStringLiteral("counts.QTZ"),
                                {{QStringLiteral("TestInfo.Inf"), infoBytes(QStringLiteral("[test]\r\nmax=99999\r\n"))},
                                 {QStringLiteral("p1.jpg"), "page"}});
        }

        const Result<ReopenedPackage> failed = reopener().reopen(bad, first.draft);
        QVERIFY(!failed.ok());
        // Every kind of failure gets the same message prefix, whatever the cause.
        QVERIFY2(failed.error().startsWith(QStringLiteral("시험문제 파일을 불러오지 못했습니다.")),
                 qPrintable(failed.error()));
        // Every page, audio and study file from the first reopening must still be on disk.
        for (const QString& file : first.draft.pageFiles + QStringList{first.draft.audioPath, first.draft.studyPath}) {
            QVERIFY2(QFile::exists(file), qPrintable(file));
        }
        // The surviving first page still holds the fixture's original bytes and has not been
        // overwritten.
        QCOMPARE(readFile(first.draft.pageFiles.first()), QByteArray("JPEG page one"));
        // LoadData must hold only Data, with no staging folder left behind by the failed attempt.
        QCOMPARE(QDir(programFolder_ + QStringLiteral("LoadData")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Data")});
    }

    void secondReopeningReplacesTheFirst()
    {
        QString guid;
        const ReopenedPackage first = reopenBuilt(composedExam(sources_), &guid);
        const QString second =
            handMadePackage(QStringLiteral("second.QTZ"),
                            {{QStringLiteral("TestInfo.Inf"),
                              infoBytes(QStringLiteral(
                                  "[info]\r\nguid=ABC\r\ntitle=둘째\r\n[data]\r\npages=1\r\nimage1=only.png\r\n"))},
                             {QStringLiteral("only.png"), "only page"}});

        // The first package's draft is passed as the current draft, yet none of its files may
        // survive.
        const Result<ReopenedPackage> reopened = reopener().reopen(second, first.draft);
        QVERIFY2(reopened.ok(), qPrintable(reopened.error()));
        QCOMPARE(reopened->guid, QStringLiteral("ABC"));
        QCOMPARE(reopened->draft.title, QStringLiteral("둘째"));
        QCOMPARE(reopened->draft.pageFiles, QStringList{reopener().dataFolder() + QStringLiteral("only.png")});
        QCOMPARE(readFile(reopened->draft.pageFiles.first()), QByteArray("only page"));
        // A successful reopening empties the data folder of the previous package's files.
        QVERIFY(!QFile::exists(first.draft.pageFiles.first()));
        // The first package's audio and explanation are gone, so their fields show the hints again.
        QCOMPARE(reopened->draft.audioPath, AuthoringHints::kAudio);
        QCOMPARE(reopened->draft.studyPath, AuthoringHints::kStudy);
        // As after a failure, no extra folders are left beside Data.
        QCOMPARE(QDir(programFolder_ + QStringLiteral("LoadData")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Data")});
    }
};

// Runs the suite with a QCoreApplication only; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestPackageReopener)
#include "TestPackageReopener.moc"
