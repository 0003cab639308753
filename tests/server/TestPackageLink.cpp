/*
 * Data-driven Qt tests that pin down how PackageLink treats a catalogue download address. They
 * check whether fromAddress accepts it as a package link, what file name and target path it
 * derives from the text after "filename=", how it re-encodes the address for the request, and how
 * it words a failure. Every check first obtains a link from fromAddress and only then calls its
 * accessors, so the naming, refusal and encoding rows all assume the address was accepted.
 */
#include "server/PackageLink.h"

#include <QTest>

namespace {

// The query ends with "filename=", so the text each row appends is exactly the value the link has
// to decode.
const QString kBase = QStringLiteral("http://127.0.0.1:8080/webapp/download.php?uid=u01&id=7&filename=");

} // namespace

class TestPackageLink : public QObject
{
    Q_OBJECT

private slots:
    // Interception must not depend on the case of the extension, and the dot may appear only after
    // percent decoding; a page address with no package name is passed over.
    void recognisesPackageLinks_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("intercepted");
        QTest::newRow("upper-case package") << kBase + QStringLiteral("exam.QTZ") << true;
        QTest::newRow("lower-case package") << kBase + QStringLiteral("exam.qtz") << true;
        QTest::newRow("extension only after decoding") << kBase + QStringLiteral("exam%2Eqtz") << true;
        QTest::newRow("catalogue page") << QStringLiteral("http://h/webapp/splist.php?UIDKEY=u01&page=2") << false;
        // A malformed escape in the address makes fromAddress return no link at all, whereas
        // "%25G1" below decodes once to a valid link whose name then fails.
        QTest::newRow("percent and one char at the end") << kBase + QStringLiteral("exam.QTZ%4") << false;
        QTest::newRow("percent not followed by hex") << kBase + QStringLiteral("exam.QTZ%G1") << false;
    }
    void recognisesPackageLinks()
    {
        QFETCH(QString, address);
        QFETCH(bool, intercepted);
        QCOMPARE(PackageLink::fromAddress(address).has_value(), intercepted);
    }

    void namesTheFile_data()
    {
        QTest::addColumn<QString>("afterFileName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "exam.QTZ"
                               << "exam.QTZ";
        QTest::newRow("percent-encoded Korean, lower-case extension")
            << "%B1%B9%BE%EE.qtz" << QStringLiteral("국어.qtz");
        // "%25B1" decodes once to "%B1", so the expected name shows that the file name is decoded
        // a second time before its code page 949 bytes become text.
        QTest::newRow("twice-encoded Korean") << "%25B1%25B9%25BE%25EE.QTZ" << QStringLiteral("국어.QTZ");
        QTest::newRow("plus becomes a blank") << "mid+term.QTZ"
                                              << "mid term.QTZ";
        QTest::newRow("folders dropped") << "a/b/exam.QTZ"
                                         << "exam.QTZ";
        // After decoding, a backslash separates folders just as a slash does, so only the last
        // segment "exam.QTZ" is kept.
        QTest::newRow("encoded backslash folders dropped") << "..%5C..%5Cexam.QTZ"
                                                           << "exam.QTZ";
        // "C%3A" decodes to a drive prefix "C:", which is stripped along with folders.
        QTest::newRow("drive dropped") << "C%3Aexam.QTZ"
                                       << "exam.QTZ";
        // This decodes to "../../exam.QTZ"; the climbing segments go the same way as ordinary
        // folders.
        QTest::newRow("escape climbing out dropped") << "%2E%2E%2F%2E%2E%2Fexam.QTZ"
                                                     << "exam.QTZ";
    }
    void namesTheFile()
    {
        QFETCH(QString, afterFileName);
        QFETCH(QString, expected);
        const std::optional<PackageLink> link = PackageLink::fromAddress(kBase + afterFileName);
        QVERIFY(link.has_value());
        const Result<QString> name = link->fileName();
        QVERIFY2(name.ok(), qPrintable(name.error()));
        QCOMPARE(name.value(), expected);
        // targetPath appends "Temp/" and the file name to the root it is given, so the root here
        // gives the root plus "Temp/exam.QTZ" for the plain row.
        QCOMPARE(link->targetPath(QStringLiteral("/home/zeltar/")).value(),
                 QStringLiteral("/home/zeltar/Temp/") + expected);
    }

    // Each address is still accepted as a link (asserted below), yet both fileName and targetPath
    // must fail with a non-empty error.
    void refusesUnusableNames_data()
    {
        QTest::addColumn<QString>("address");
        // The address ends in .QTZ and is accepted, but without "filename=" there is nothing to
        // take the name from.
        QTest::newRow("no filename=") << QStringLiteral("http://h/webapp/download.php?uid=u01&id=7&f=exam.QTZ");
        QTest::newRow("empty") << QStringLiteral("http://h/webapp/exam.QTZ?filename=");
        QTest::newRow("dot dot") << QStringLiteral("http://h/webapp/exam.QTZ?filename=..");
        QTest::newRow("dot") << QStringLiteral("http://h/webapp/exam.QTZ?filename=.");
        QTest::newRow("folder only") << kBase + QStringLiteral("exam.QTZ/");
        // This decodes to "exam.QTZ/..", whose last segment is "..", so dropping folders leaves no
        // usable name.
        QTest::newRow("dot dot after a folder") << kBase + QStringLiteral("exam.QTZ%2F..");
        // The next rows each decode to a character that cannot appear in a file name.
        QTest::newRow("question mark") << kBase + QStringLiteral("what%3F.QTZ");
        QTest::newRow("star") << kBase + QStringLiteral("a%2A.QTZ");
        QTest::newRow("angle bracket") << kBase + QStringLiteral("a%3C.QTZ");
        QTest::newRow("quote") << kBase + QStringLiteral("a%22.QTZ");
        QTest::newRow("pipe") << kBase + QStringLiteral("a%7C.QTZ");
        QTest::newRow("control character") << kBase + QStringLiteral("a%0Ab.QTZ");
        QTest::newRow("trailing dot") << kBase + QStringLiteral("exam.QTZ.");
        QTest::newRow("device name") << kBase + QStringLiteral("con.QTZ");
        // "%25G1" decodes once to "%G1", which passes recognition but fails when the name is
        // decoded again.
        QTest::newRow("bad escape in the name") << kBase + QStringLiteral("%25G1.QTZ");
    }
    void refusesUnusableNames()
    {
        QFETCH(QString, address);
        const std::optional<PackageLink> link = PackageLink::fromAddress(address);
        QVERIFY(link.has_value());
        QVERIFY(!link->fileName().ok());
        QVERIFY(!link->targetPath(QStringLiteral("/home/zeltar/")).ok());
        QVERIFY(!link->fileName().error().isEmpty());
    }

    // encodedAddress re-encodes the once-decoded value: a "+" read as a blank returns as "%20",
    // and "%2525", which decodes once to "%25", returns as "%2525".
    void encodesTheDecodedAddressForTheRequest_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plain link unchanged")
            << kBase + QStringLiteral("exam.QTZ") << kBase + QStringLiteral("exam.QTZ");
        QTest::newRow("Korean back to code page 949")
            << kBase + QStringLiteral("%B1%B9%BE%EE.QTZ") << kBase + QStringLiteral("%B1%B9%BE%EE.QTZ");
        QTest::newRow("blank from a plus") << kBase + QStringLiteral("a+b.QTZ") << kBase + QStringLiteral("a%20b.QTZ");
        QTest::newRow("plus and percent stand for themselves")
            << kBase + QStringLiteral("a%2Bb%2525.QTZ") << kBase + QStringLiteral("a%2Bb%2525.QTZ");
    }
    void encodesTheDecodedAddressForTheRequest()
    {
        QFETCH(QString, address);
        QFETCH(QString, encoded);
        const std::optional<PackageLink> link = PackageLink::fromAddress(address);
        QVERIFY(link.has_value());
        QCOMPARE(link->encodedAddress(), encoded);
    }

    // The message is the fixed prefix, the given error, "/URL=" and the re-encoded address, so the
    // blank from "+" appears as "%20".
    void failureMessageNamesErrorAndAddress()
    {
        const std::optional<PackageLink> link = PackageLink::fromAddress(kBase + QStringLiteral("a+b.QTZ"));
        QVERIFY(link.has_value());
        QCOMPARE(link->failureMessage(QStringLiteral("Not Found")),
                 QStringLiteral("WEBDOWN ERR1: Not Found/URL=") + kBase + QStringLiteral("a%20b.QTZ"));
    }
};

// No application object is created, since these checks need neither widgets nor an event loop.
QTEST_APPLESS_MAIN(TestPackageLink)

#include "TestPackageLink.moc"
