/*
 * Tests ScoreUploadForm. build turns a scored record, the exam info and the signed-in user into an
 * ordered list of named text fields for the upload. encode turns that list into CP949 bytes, and
 * recordIdOf takes the stored record's id out of the server's reply. The fixtures give two
 * questions, one marked right and one wrong. The expected lists pin both the field order and each
 * value's source.
 */
#include "app/Cp949.h"
#include "scoring/ScoreUploadForm.h"

#include <QTest>

namespace {

// The posting time becomes the guid's suffix, formatted as 14 digits.
const QDateTime kPostedAt(QDate(2026, 3, 9), QTime(8, 5, 7));

// Questions 1 (single choice, right) and 2 (select all, wrong); the student and the exam of the example.
ScoreRecord twoQuestionRecord()
{
    ScoreRecord record;
    record.avrg = QStringLiteral("50");
    record.qtotal = QStringLiteral("2");
    record.ca = QStringLiteral("1");
    record.na = QStringLiteral("1");
    record.ResultCount = 2;
    // Each line lists type, answer, key and mark. The second line is a select-all question
    // answered 1,2 against key 1,3 and marked X.
    record.ResultLines = {{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("O")},
                          {QStringLiteral("3"), QStringLiteral("1,2"), QStringLiteral("1,3"), QStringLiteral("X")}};
    return record;
}

TestInfoType exam(const QString& guid)
{
    TestInfoType info;
    info.guid = guid;
    info.title = QStringLiteral("국어");
    info.subject = QStringLiteral("문법");
    // The start and end times come back as the st and et fields, formatted "yyyy-MM-dd hh:mm:ss".
    info.startTime = QDateTime(QDate(2026, 3, 9), QTime(7, 0, 0));
    info.endTime = QDateTime(QDate(2026, 3, 9), QTime(14, 4, 59));
    return info;
}

SignedInUser student()
{
    SignedInUser user;
    user.signedIn = true;
    user.userId = QStringLiteral("u01");
    user.academy = QStringLiteral("하늘학원");
    return user;
}

QStringList namesOf(const FormFields& fields)
{
    QStringList names;
    for (const FormField& field : fields) {
        names.append(field.name);
    }
    return names;
}

} // namespace

class TestScoreUploadForm : public QObject
{
    Q_OBJECT

private slots:
    void fieldsComeInOrderWithTheirValues()
    {
        // The argument 5 reaches the form as qnotype. qmaxno comes from ResultCount, which is 2.
        const FormFields fields =
            ScoreUploadForm::build(twoQuestionRecord(), exam(QStringLiteral("G1")), student(), 5, kPostedAt);
        // First come 14 fixed fields. Each question then adds Q (type), A (answer), SA (key) and
        // OX (mark) with its 1-based number, so two questions give 22 fields.
        const QStringList expectedNames{
            QStringLiteral("cmd"),    QStringLiteral("guid"),    QStringLiteral("title"), QStringLiteral("subject"),
            QStringLiteral("userid"), QStringLiteral("academy"), QStringLiteral("avrg"),  QStringLiteral("qtotal"),
            QStringLiteral("ca"),     QStringLiteral("na"),      QStringLiteral("st"),    QStringLiteral("et"),
            QStringLiteral("qmaxno"), QStringLiteral("qnotype"), QStringLiteral("Q1"),    QStringLiteral("A1"),
            QStringLiteral("SA1"),    QStringLiteral("OX1"),     QStringLiteral("Q2"),    QStringLiteral("A2"),
            QStringLiteral("SA2"),    QStringLiteral("OX2")};
        QCOMPARE(namesOf(fields), expectedNames);
        QStringList values;
        for (const FormField& field : fields) {
            values.append(field.value);
        }
        const QStringList expectedValues{QStringLiteral("run"),
                                         QStringLiteral("G1_20260309080507"),
                                         QStringLiteral("국어"),
                                         QStringLiteral("문법"),
                                         QStringLiteral("u01"),
                                         QStringLiteral("하늘학원"),
                                         QStringLiteral("50"),
                                         QStringLiteral("2"),
                                         QStringLiteral("1"),
                                         QStringLiteral("1"),
                                         QStringLiteral("2026-03-09 07:00:00"),
                                         QStringLiteral("2026-03-09 14:04:59"),
                                         QStringLiteral("2"),
                                         QStringLiteral("5"),
                                         QStringLiteral("1"),
                                         QStringLiteral("3"),
                                         QStringLiteral("3"),
                                         QStringLiteral("O"),
                                         QStringLiteral("3"),
                                         QStringLiteral("1,2"),
                                         QStringLiteral("1,3"),
                                         QStringLiteral("X")};
        QCOMPARE(values, expectedValues);
    }

    // A bar inside an answer stays within that one field. With 14 fixed fields, A2 is at index 19
    // and SA2 at index 20.
    void answersKeepTheirOwnBars()
    {
        ScoreRecord record = twoQuestionRecord();
        record.ResultLines[1].answer = QStringLiteral("a|b");
        const FormFields fields = ScoreUploadForm::build(record, exam(QStringLiteral("G1")), student(), 4, kPostedAt);
        QCOMPARE(fields.at(19).name, QStringLiteral("A2"));
        QCOMPARE(fields.at(19).value, QStringLiteral("a|b"));
        QCOMPARE(fields.at(20).value, QStringLiteral("1,3"));
    }

    // A 32-character hex guid, an underscore and the 14-digit posting time give 32 + 1 + 14 = 47
    // characters.
    void hexGuidGivesA47CharacterGuid()
    {
        const QString hex = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
        const FormFields fields = ScoreUploadForm::build(twoQuestionRecord(), exam(hex), student(), 4, kPostedAt);
        QCOMPARE(fields.at(1).value.size(), 47);
        QCOMPARE(fields.at(1).value, hex + QStringLiteral("_20260309080507"));
    }

    // Names stay ASCII, values become CP949 bytes, and an empty value stays an empty byte array.
    void encodingGivesCodePage949Bytes()
    {
        const EncodedFormFields encoded =
            ScoreUploadForm::encode({{QStringLiteral("title"), QStringLiteral("국어")}, {QStringLiteral("A1"), {}}});
        QCOMPARE(encoded.size(), 2);
        QCOMPARE(encoded.at(0).name, QByteArray("title"));
        QCOMPARE(encoded.at(0).value, QByteArray("\xB1\xB9\xBE\xEE"));
        QCOMPARE(encoded.at(1).value, QByteArray());
    }

    // A reply counts as stored only when it contains "<LID>", which is case-sensitive. Every
    // "<LID>" and "</LID>" is then removed and the rest is kept untrimmed, so "ok <LID>5</LID>
    // done" gives "ok 5 done".
    void recordIdOfReply_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("recordId");
        QTest::newRow("markers around digits") << QStringLiteral("<LID>1234</LID>") << true << QStringLiteral("1234");
        QTest::newRow("line break kept") << QStringLiteral("<LID>77</LID>\r\n") << true << QStringLiteral("77\r\n");
        QTest::newRow("text around kept")
            << QStringLiteral("ok <LID>5</LID> done") << true << QStringLiteral("ok 5 done");
        QTest::newRow("every marker removed")
            << QStringLiteral("<LID>1<LID>2</LID></LID>") << true << QStringLiteral("12");
        QTest::newRow("no end marker") << QStringLiteral("<LID>9") << true << QStringLiteral("9");
        // Markers alone still count as stored, with an empty id.
        QTest::newRow("markers only") << QStringLiteral("<LID></LID>") << true << QString();
        QTest::newRow("case matters") << QStringLiteral("<lid>9</lid>") << false << QString();
        // Without a start marker the reply counts as not stored, even though an end marker and
        // digits are present.
        QTest::newRow("end marker alone") << QStringLiteral("9</LID>") << false << QString();
        QTest::newRow("empty") << QString() << false << QString();
    }

    void recordIdOfReply()
    {
        QFETCH(QString, reply);
        QFETCH(bool, stored);
        QFETCH(QString, recordId);
        const std::optional<QString> id = ScoreUploadForm::recordIdOf(reply);
        QCOMPARE(id.has_value(), stored);
        if (stored) {
            QCOMPARE(*id, recordId);
        }
    }
};

QTEST_GUILESS_MAIN(TestScoreUploadForm)
#include "TestScoreUploadForm.moc"
