/*
 * Tests IniProfile's reading, writing and file handling. For reading, section and key lookup
 * ignores case, names and values are trimmed, a value loses one matched pair of surrounding
 * quotes, and the first occurrence of a key or section wins. The data-driven readRules parses each
 * row with fromBytes. It checks readString against the "<default>" sentinel and checks contains
 * against whether that sentinel came back. The other slots build profiles with writeString and
 * compare toBytes output, rewrite a loaded file, and round-trip save and load through a temporary
 * directory, including a missing file and an unwritable path.
 */
#include "app/Cp949.h"
#include "app/IniProfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestIniProfile : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives raw file bytes, a section and key whose case may differ from the file, and
    // the expected value; an expected "<default>" means the lookup must miss.
    void readRules_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // Mixes CRLF line ends, capitalised names and a value with two trailing spaces, so the
        // first rows check case folding and trimming together.
        const QByteArray base = "[Info]\r\nTitle = Hello World  \r\n[data]\r\npages=3\r\n";
        QTest::newRow("key case") << base << "info"
                                  << "TITLE"
                                  << "Hello World";
        QTest::newRow("section case") << base << "DATA"
                                      << "pages"
                                      << "3";
        QTest::newRow("missing key") << base << "info"
                                     << "subject"
                                     << "<default>";
        QTest::newRow("missing section") << base << "test"
                                         << "max"
                                         << "<default>";
        QTest::newRow("first key wins") << QByteArray("[a]\nk=1\nk=2\n") << "a"
                                        << "k"
                                        << "1";
        // The second [a] block is ignored as a whole, so j, which appears only there, is not found
        // even though a is a known section.
        QTest::newRow("first section wins") << QByteArray("[a]\nk=1\n[a]\nk=2\nj=3\n") << "a"
                                            << "j"
                                            << "<default>";
        // A line with no '=' does not count as the first k, so the later k=5 is the one found.
        QTest::newRow("line without equals ignored") << QByteArray("[a]\nk\nk=5\n") << "a"
                                                     << "k"
                                                     << "5";
        QTest::newRow("blank section name padding") << QByteArray("[ a ]\nk=1\n") << "a"
                                                    << "k"
                                                    << "1";
        // Only a matched pair of outer quotes is removed, and the spaces inside survive, so
        // trimming happens before quotes are stripped.
        QTest::newRow("double quotes stripped") << QByteArray("[a]\nk=\" spaced \"\n") << "a"
                                                << "k"
                                                << " spaced ";
        QTest::newRow("single quotes stripped") << QByteArray("[a]\nk='x'\n") << "a"
                                                << "k"
                                                << "x";
        QTest::newRow("unmatched quote kept") << QByteArray("[a]\nk=\"x\n") << "a"
                                              << "k"
                                              << "\"x";
        QTest::newRow("mixed quotes kept") << QByteArray("[a]\nk=\"x'\n") << "a"
                                           << "k"
                                           << "\"x'";
        QTest::newRow("empty value") << QByteArray("[a]\nk=\n") << "a"
                                     << "k"
                                     << "";
        // The line splits at the first '=' only, so "k=a=b" gives key k and value "a=b".
        QTest::newRow("value keeps later equals") << QByteArray("[a]\nk=a=b\n") << "a"
                                                  << "k"
                                                  << "a=b";
        // A key above the first header belongs to no section and is not found under [a].
        QTest::newRow("key before any section") << QByteArray("k=1\n[a]\n") << "a"
                                                << "k"
                                                << "<default>";
        // The value bytes are CP949-encoded here, so the read only matches if the profile decodes
        // CP949.
        QTest::newRow("cp949 value") << (QByteArray("[a]\nk=") + Cp949::encode(QStringLiteral("고2")) + "\n") << "a"
                                     << "k"
                                     << "고2";
    }
    void readRules()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const IniProfile ini = IniProfile::fromBytes(content);
        QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), expected);
        // contains must agree with readString, so the "empty value" row counts as present even
        // though its value is "".
        QCOMPARE(ini.contains(section, key), expected != u"<default>");
    }

    // Any value that is not wholly an int returns the default 7: text, trailing characters, empty,
    // or 99999999999, which is above the int maximum of 2147483647.
    void readInteger_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "20" << 20;
        QTest::newRow("negative") << "-3" << -3;
        QTest::newRow("not a number") << "abc" << 7;
        QTest::newRow("trailing text") << "5개" << 7;
        QTest::newRow("empty") << "" << 7;
        QTest::newRow("overflow") << "99999999999" << 7;
    }
    void readInteger()
    {
        QFETCH(QString, value);
        QFETCH(int, expected);
        // Starts empty; writeString creates section t because it does not exist yet.
        IniProfile ini;
        ini.writeString(QStringLiteral("t"), QStringLiteral("n"), value);
        QCOMPARE(ini.readInteger(QStringLiteral("t"), QStringLiteral("n"), 7), expected);
    }

    // New sections go in creation order and new keys are appended to their section. A write whose
    // names differ only in case replaces the value in place and keeps the first spelling. Lines
    // end in CRLF and text is CP949.
    void writeKeepsOrderAndUsesCrLfAndCp949()
    {
        IniProfile ini;
        ini.writeString(QStringLiteral("info"), QStringLiteral("guid"), QStringLiteral("ABC"));
        ini.writeString(QStringLiteral("data"), QStringLiteral("pages"), QStringLiteral("1"));
        ini.writeString(QStringLiteral("info"), QStringLiteral("title"), QStringLiteral("국어"));
        ini.writeString(QStringLiteral("INFO"), QStringLiteral("GUID"), QStringLiteral("DEF"));
        // The INFO/GUID write lands on the lowercase guid line written first, and keeps its place
        // ahead of title.
        const QByteArray expected =
            "[info]\r\nguid=DEF\r\ntitle=" + Cp949::encode(QStringLiteral("국어")) + "\r\n[data]\r\npages=1\r\n";
        QCOMPARE(ini.toBytes(), expected);
    }

    void rewriteKeepsOtherLines()
    {
        // Holds a comment line and a blank line between sections, neither of which the profile may
        // drop.
        const QByteArray original = "; note\r\n[info]\r\nA=1\r\n\r\n[file]\r\nB=2\r\n";
        IniProfile ini = IniProfile::fromBytes(original);
        ini.writeString(QStringLiteral("info"), QStringLiteral("C"), QStringLiteral("3"));
        // The new key goes directly after A, the last key of [info], and before the blank line
        // that separates the sections.
        QCOMPARE(ini.toBytes(), QByteArray("; note\r\n[info]\r\nA=1\r\nC=3\r\n\r\n[file]\r\nB=2\r\n"));
        QCOMPARE(ini.readString(QStringLiteral("info"), QStringLiteral("c")), QStringLiteral("3"));
    }

    void saveAndLoadRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("DataBank.Ini"));
        IniProfile ini;
        // The value contains '|' and Korean text, so it must survive the CP949 save and the load
        // unchanged.
        ini.writeString(QStringLiteral("info"), QStringLiteral("G1"), QStringLiteral("수학|중1"));
        QVERIFY(ini.save(path).ok());
        const Result<IniProfile> loaded = IniProfile::load(path);
        QVERIFY(loaded.ok());
        QCOMPARE(loaded->readString(QStringLiteral("info"), QStringLiteral("g1")), QStringLiteral("수학|중1"));
    }

    void loadMissingFileIsEmpty()
    {
        // A file that does not exist loads as an ok, empty profile, not as an error.
        const Result<IniProfile> loaded = IniProfile::load(QStringLiteral("/nonexistent/x.ini"));
        QVERIFY(loaded.ok());
        QVERIFY(!loaded->contains(QStringLiteral("a"), QStringLiteral("b")));
    }

    void saveToUnwritablePlaceFails()
    {
        // The parent folder does not exist, so saving fails and the error text must name the path.
        const Status saved = IniProfile().save(QStringLiteral("/nonexistent/folder/x.ini"));
        QVERIFY(!saved.ok());
        QVERIFY(saved.error().contains(QStringLiteral("/nonexistent/folder/x.ini")));
    }
};

QTEST_GUILESS_MAIN(TestIniProfile)
#include "TestIniProfile.moc"
