/*
 * Tests for UrlDecode, which turns "+" into a blank and "%" with two hex digits of either case
 * into one byte, then reads the bytes as code page 949. It makes a single pass. Any "%" that is
 * not followed by two hex digits fails with one fixed message.
 */
#include "app/Cp949.h"
#include "server/UrlDecode.h"

#include <QTest>

class TestUrlDecode : public QObject
{
    Q_OBJECT

private slots:
    void decodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "abc.QTZ"
                               << "abc.QTZ";
        QTest::newRow("plus is blank") << "a+b"
                                       << "a b";
        QTest::newRow("upper hex") << "%2F"
                                   << "/";
        QTest::newRow("lower hex") << "%2f"
                                   << "/";
        // "%25" yields a literal "%" that is not decoded again, so "%2541" gives "%41" rather than
        // "A".
        QTest::newRow("escaped percent stays literal") << "%2541"
                                                       << "%41";
        QTest::newRow("escaped plus") << "%2B"
                                      << "+";
        QTest::newRow("cp949 hangul") << "%B1%B9%BE%EE.QTZ" << QStringLiteral("국어.QTZ");
        // An escape ending exactly at the end of the text is still complete.
        QTest::newRow("escape at very end") << "a%41"
                                            << "aA";
        QTest::newRow("empty") << ""
                               << "";
    }
    void decodes()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const Result<QString> decoded = UrlDecode(text);
        QVERIFY2(decoded.ok(), qPrintable(decoded.error()));
        QCOMPARE(decoded.value(), expected);
    }

    void fails_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not hex") << "%G1";
        QTest::newRow("second not hex") << "%1Z";
        // A "%" with fewer than two characters after it fails with the same message as a non-hex
        // digit.
        QTest::newRow("one char left") << "abc%4";
        QTest::newRow("nothing left") << "abc%";
    }
    void fails()
    {
        QFETCH(QString, text);
        const Result<QString> decoded = UrlDecode(text);
        QVERIFY(!decoded.ok());
        QCOMPARE(decoded.error(), QStringLiteral("Invalid hex digit in URL"));
    }

    void hangulSampleMatchesCodePage()
    {
        // This ties the Korean sample in the rows above to its bytes, so a failure in decodes
        // points at UrlDecode rather than at the sample.
        QCOMPARE(Cp949::encode(QStringLiteral("국어")), QByteArray("\xB1\xB9\xBE\xEE"));
    }
};

QTEST_GUILESS_MAIN(TestUrlDecode)
#include "TestUrlDecode.moc"
