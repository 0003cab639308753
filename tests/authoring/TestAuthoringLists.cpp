/*
 * Tests the list helpers used while authoring: splitting and trimming the server's bar-separated
 * list replies, the built-in grade, count, time and choice lists, the type file with its type
 * cells in several encodings, and exact matching of combo items. The type file tests also check
 * that writing the file into a program folder does not overwrite a list a teacher already put
 * there.
 */
#include "app/Cp949.h"
#include "authoring/AuthoringLists.h"
#include "authoring/PackageReopener.h"
#include "authoring/TestInfoWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestAuthoringLists : public QObject
{
    Q_OBJECT

private slots:
    void splitListReply_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("three names") << "국어|영어|수학" << QStringList{"국어", "영어", "수학"};
        // Each item is trimmed of blanks, tabs and line ends.
        QTest::newRow("blanks around the middle name") << "국어|  영어 \t|수학\r\n"
                                                       << QStringList{"국어", "영어", "수학"};
        // The first empty or blank item stops the split, so any names after it are dropped, and a
        // leading bar gives an empty list.
        QTest::newRow("two bars end the list") << "국어||영어|수학" << QStringList{"국어"};
        QTest::newRow("blank item ends the list") << "국어| |영어" << QStringList{"국어"};
        QTest::newRow("leading bar gives nothing") << "|국어" << QStringList{};
        QTest::newRow("trailing bar") << "국어|영어|" << QStringList{"국어", "영어"};
        QTest::newRow("blank reply") << " \r\n " << QStringList{};
        QTest::newRow("single name") << "고3" << QStringList{"고3"};
    }
    void splitListReply()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, items);
        QCOMPARE(SplitListReply(reply), items);
    }

    // A reply of 1200 names is cut to 999 items, keeping the first ones in order.
    void splitTakesAtMost999Items()
    {
        QStringList names;
        for (int i = 1; i <= 1200; ++i) {
            names.append(QString::number(i));
        }
        const QStringList items = SplitListReply(names.join(u'|'));
        QCOMPARE(items.size(), 999);
        QCOMPARE(items.last(), QStringLiteral("999"));
    }

    void blankReplyLeavesCacheEmpty_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("cached");
        // TrimListReply trims only the ends of the whole reply: a reply of nothing but whitespace
        // becomes empty, while the bars inside are kept.
        QTest::newRow("blank") << "\r\n\t "
                               << "";
        QTest::newRow("names with a line break") << "수능|고3\r\n"
                                                 << "수능|고3";
    }
    void blankReplyLeavesCacheEmpty()
    {
        QFETCH(QString, reply);
        QFETCH(QString, cached);
        QCOMPARE(TrimListReply(reply), cached);
    }

    void defaultGradesUntilTheServerAnswers()
    {
        const QStringList grades = DefaultGradeItems();
        // These built-in lists are used until the server answers; the count list has 50 at index
        // 4, matching a fresh draft's count.
        QCOMPARE(grades.size(), 11);
        QCOMPARE(grades.first(), QStringLiteral("수능"));
        QCOMPARE(grades.last(), QStringLiteral("초3"));
        QCOMPARE(QuestionCountItems().indexOf(QStringLiteral("50")), 4);
        QVERIFY(TestTimeItems().contains(QStringLiteral("60분")));
        QCOMPARE(ChoiceCountItems(), (QStringList{QStringLiteral("4지선다형"), QStringLiteral("5지선다형")}));
    }

    void shippedTypeFileHoldsTheFourCells()
    {
        // Compares the resource file in the source tree, found relative to the test data path
        // macro, with the bytes the code writes.
        QFile shipped(QStringLiteral(ZELTAR_TEST_DATA "/../../src/authoring/resources/type.dat"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QByteArray bytes = shipped.readAll();
        QCOMPARE(bytes, TypeFileBytes());
        QCOMPARE(ParseTypeFile(bytes), TypeCells());
        // Every offered cell names its letter, and reads back as the same cell.
        for (const QString& cell : TypeCells()) {
            // For every offered cell, the letter taken from the cell must map back to that same
            // cell.
            QCOMPARE(TypeCellOfLetter(LetterOfTypeCell(cell)), cell);
        }
    }

    void typeFileEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = TypeCells().join(QStringLiteral("\r\n"));
        // ParseTypeFile must give the same cells from code page 949, from plain UTF-8, and from
        // UTF-8 with a byte order mark, LF line ends and blank lines between entries.
        QTest::newRow("code page 949") << Cp949::encode(text);
        QTest::newRow("utf-8") << text.toUtf8();
        QTest::newRow("utf-8 with bom, lf, blank lines")
            << QByteArray("\xEF\xBB\xBF" + TypeCells().join(QStringLiteral("\n\n")).toUtf8() + "\n");
    }
    void typeFileEncodings()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(ParseTypeFile(bytes), TypeCells());
    }

    void typeFileInProgramFolder()
    {
        QTemporaryDir folder;
        // An empty folder has no type file, so no choices are read; EnsureTypeFile then writes the
        // default file.
        QVERIFY(ReadTypeChoices(folder.path()).isEmpty());
        QVERIFY(EnsureTypeFile(folder.path()).ok());
        QCOMPARE(ReadTypeChoices(folder.path()), TypeCells());

        // A teacher's own list is kept.
        QFile own(QDir(folder.path()).filePath(QLatin1String(kTypeFileName)));
        // Replaces the file with a one-cell list; a second EnsureTypeFile call must keep it and
        // not restore the default.
        QVERIFY(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
        own.write(Cp949::encode(QStringLiteral("주관식,J\r\n")));
        own.close();
        QVERIFY(EnsureTypeFile(folder.path()).ok());
        QCOMPARE(ReadTypeChoices(folder.path()), QStringList{QStringLiteral("주관식,J")});
    }

    void exactItemMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        // Matching is exact: only text equal to an item gives its index, here 2 in the default
        // grades, while a trailing blank, an unknown name or empty text gives -1.
        QTest::newRow("equal") << "고2" << 2;
        QTest::newRow("trailing blank") << "고2 " << -1;
        QTest::newRow("absent") << "대학" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void exactItemMatch()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QCOMPARE(IndexOfExactItem(DefaultGradeItems(), text), index);
    }
};

QTEST_GUILESS_MAIN(TestAuthoringLists)
#include "TestAuthoringLists.moc"
