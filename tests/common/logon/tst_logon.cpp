// Splitting the account text of a mirror file into user and domain.
#include "common/mdlNtAutorise.h"

#include <QtTest>

// Checks how one login string is cut into a user and a domain by two separate calls, GetLoginUser
// and GetLoginDomain. QtTest runs split once for each row of split_data, so a new case needs only
// a new row there.
class TestLogon : public QObject {
    Q_OBJECT

private slots:
    void split_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("domain");
        QTest::newRow("user and domain") << "ivanov@SCHOOL"
                                         << "ivanov"
                                         << "SCHOOL";
        QTest::newRow("no at sign") << "ivanov"
                                    << "ivanov"
                                    << "localhost";
        // An empty login keeps an empty domain; localhost is filled in only when there is a user
        // without an at sign.
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("two at signs split at the first") << "a@b@c"
                                                         << "a"
                                                         << "b@c";
        QTest::newRow("only a domain") << "@SCHOOL"
                                       << ""
                                       << "SCHOOL";
        // The sign is present, so the empty domain stands and is not replaced by localhost.
        QTest::newRow("trailing at sign") << "ivanov@"
                                          << "ivanov"
                                          << "";
    }
    void split() {
        QFETCH(QString, login);
        QFETCH(QString, user);
        QFETCH(QString, domain);
        QCOMPARE(mdlNtAutorise::GetLoginUser(login), user);
        QCOMPARE(mdlNtAutorise::GetLoginDomain(login), domain);
    }
};

QTEST_GUILESS_MAIN(TestLogon)
#include "tst_logon.moc"
