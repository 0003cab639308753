/*
 * Checks how the login request's form fields are built and how the server's login reply is parsed.
 * LoginFormFields must give cmd, uid and upwd in that order, with the typed text untouched.
 * ParseLoginReply is driven by a data table. The case-sensitive <OK> marker decides between
 * failure and a level check, text before the marker is ignored, and the comma-separated fields
 * after it fill level, school, class, name, academy, user ID and group in that order. The two
 * messages shown to the user are pinned character for character.
 */
#include "server/LoginReply.h"

#include <QTest>

class TestLoginReply : public QObject
{
    Q_OBJECT

private slots:
    // The spaces around the ID and inside the password survive, so no trimming happens while
    // building the fields.
    void formFieldsKeepOrderAndTypedText()
    {
        const FormFields fields = LoginFormFields(QStringLiteral(" u01 "), QStringLiteral("p w"));
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields.at(0).name, QStringLiteral("cmd"));
        QCOMPARE(fields.at(0).value, QStringLiteral("-"));
        QCOMPARE(fields.at(1).name, QStringLiteral("uid"));
        QCOMPARE(fields.at(1).value, QStringLiteral(" u01 "));
        QCOMPARE(fields.at(2).name, QStringLiteral("upwd"));
        QCOMPARE(fields.at(2).value, QStringLiteral("p w"));
    }

    // Each row gives the reply text, the expected kind as an int, and the seven user fields that
    // are expected.
    void parse_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("school");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("academy");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("groupId");

        // Kinds are turned into ints so they fit the table's int column, and parse compares them
        // the same way.
        const int failed = int(LoginOutcome::Kind::Failed);
        const int refused = int(LoginOutcome::Kind::NotApproved);
        const int signedIn = int(LoginOutcome::Kind::SignedIn);
        // Only the ID has outer blanks here: " u01 " comes back as "u01".
        QTest::newRow("all seven, outer blanks trimmed from the last three")
            << QStringLiteral("<OK>S,School A,3,Kim,Academy B, u01 ,G7") << signedIn << "S"
            << "School A"
            << "3"
            << "Kim"
            << "Academy B"
            << "u01"
            << "G7";
        // School, class and name keep their spaces. The academy loses its leading tab and trailing
        // CR/LF, and the ID and group lose their spaces and CR/LF.
        QTest::newRow("first four untrimmed, control characters trimmed")
            << QStringLiteral("<OK>T, 서울고 , 2반 , 김철수 ,\t학원\r\n, id7\r\n,G1\r\n") << signedIn << "T"
            << " 서울고 "
            << " 2반 "
            << " 김철수 "
            << "학원"
            << "id7"
            << "G1";
        // Three fields fill level W, school and class 1; the other four stay empty and the user is
        // still signed in.
        QTest::newRow("fewer fields leave the rest empty") << QStringLiteral("<OK>W,School,1") << signedIn << "W"
                                                           << "School"
                                                           << "1"
                                                           << ""
                                                           << ""
                                                           << ""
                                                           << "";
        // Level X gives NotApproved. The level is still reported as X, but every other field is
        // cleared.
        QTest::newRow("level X is not approved") << QStringLiteral("<OK>X,School,1,Kim,A,u,G") << refused << "X"
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "";
        // A line break and a byte-order mark before the marker are skipped, and fields are read
        // only after <OK>, so the level is A.
        QTest::newRow("text before the marker does not shift the level")
            << QStringLiteral("\r\n\xFEFF<OK>A,S,1,N,Ac,u9,g") << signedIn << "A"
            << "S"
            << "1"
            << "N"
            << "Ac"
            << "u9"
            << "g";
        // Nothing after the marker still signs in, with every field empty.
        QTest::newRow("empty level signs in") << QStringLiteral("<OK>") << signedIn << ""
                                              << ""
                                              << ""
                                              << ""
                                              << ""
                                              << ""
                                              << "";
        // Failed outcomes report level X and empty fields, just as the refused case does.
        QTest::newRow("no marker") << QStringLiteral("<html>login failed</html>") << failed << "X"
                                   << ""
                                   << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "";
        // A reply starting with <X>, the form a failed request's text takes, counts as failed.
        QTest::newRow("failed request") << QStringLiteral("<X>Connection refused") << failed << "X"
                                        << ""
                                        << ""
                                        << ""
                                        << ""
                                        << ""
                                        << "";
        // A lower-case marker is not recognized, so the fields that follow it are ignored.
        QTest::newRow("marker needs its case") << QStringLiteral("<ok>S,a,b,c,d,e,f") << failed << "X"
                                               << ""
                                               << ""
                                               << ""
                                               << ""
                                               << ""
                                               << "";
    }

    // signedIn must be true exactly when the kind is SignedIn; each QTEST compares one user field
    // with the row's column of the same name.
    void parse()
    {
        QFETCH(QString, reply);
        QFETCH(int, kind);
        const LoginOutcome outcome = ParseLoginReply(reply);
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(outcome.user.signedIn, kind == int(LoginOutcome::Kind::SignedIn));
        QTEST(outcome.user.level, "level");
        QTEST(outcome.user.school, "school");
        QTEST(outcome.user.className, "className");
        QTEST(outcome.user.name, "name");
        QTEST(outcome.user.academy, "academy");
        QTEST(outcome.user.userId, "userId");
        QTEST(outcome.user.groupId, "groupId");
    }

    // Both messages are pinned exactly, including the CRLF pairs and the runs of spaces around
    // each line.
    void messagesAreExact()
    {
        QCOMPARE(kLoginFailedMessage,
                 QStringLiteral("\r\n           로그인에 실패했습니다.            \r\n\r\n           "
                                "아이디와 비번을 다시 입력하세요.         \r\n"));
        QCOMPARE(kNotApprovedMessage,
                 QStringLiteral("\r\n           현재 회원님의 상태는 미승인 상태 입니다.            \r\n\r\n           "
                                "담당 선생님이나 고객센터로 연락하시기 바랍니다.         \r\n"));
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestLoginReply)
#include "TestLoginReply.moc"
