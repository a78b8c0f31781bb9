// The account test of the settings dialog against a real Samba server: the stored password is
// used while the placeholder shows (and never enters the box), a typed one replaces it, a local
// path has no account, and a server that went away is reported as unreachable.
#include "common/testdoc.h"
#include "editor/settings/frmOptions.h"
#include "support/scripted_prompter.h"
#include "support/smb_server.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using editor::frmOptions;

class TestOptionsAccount : public QObject {
    Q_OBJECT
    SmbServer server;

    qd::xml::Document testWithMirror(const QString &path, const QString &password) {
        qd::xml::Document doc;
        mdlCommonFunction::BuildNewTest(doc);
        qd::xml::Node mirror = doc.documentElement().child(u"options").child(u"mirror");
        mirror.child(u"path").setText(path);
        mirror.child(u"nt_user").setText(SmbServer::account());
        mirror.child(u"nt_passw").setText(password);
        return doc;
    }

    QList<int> verify(frmOptions &w) {
        qd::ScriptedPrompter prompter;
        if (!w.cmdVerifyNT->isEnabled())
            return {-2}; // the account test is disabled
        w.cmdVerifyNT->click();
        QList<int> ids;
        for (const qd::MsgRequest &m : prompter.messages) {
            ids << m.textId;
            if (m.text.contains(QLatin1String(SmbServer::Password)))
                ids << -1;
        }
        return ids;
    }

private slots:
    void initTestCase() {
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    void storedPassword() {
        frmOptions w(testWithMirror(server.uncPath(QStringLiteral("r.rst")),
                                    QLatin1String(SmbServer::Password)),
                     {});
        QVERIFY(w.passwordPlaceholderShown());
        QVERIFY(!w.txtNTPass->text().contains(QLatin1String(SmbServer::Password)));
        QCOMPARE(verify(w), QList<int>{534});
    }

    void typedPassword() {
        frmOptions w(testWithMirror(server.uncPath(QStringLiteral("r.rst")),
                                    QLatin1String(SmbServer::Password)),
                     {});
        w.model.passwordFocusIn();
        w.model.passwordEdited(QStringLiteral("not-it"));
        QCOMPARE(verify(w), QList<int>{532});
    }

    void localPath() {
        frmOptions w(testWithMirror(QStringLiteral("/srv/results/r.rst"), QStringLiteral("x")), {});
        QCOMPARE(verify(w), QList<int>{5301});
    }

    void serverGone() {
        const QString path = server.uncPath(QStringLiteral("r.rst"));
        server.stop();
        frmOptions w(testWithMirror(path, QLatin1String(SmbServer::Password)), {});
        QCOMPARE(verify(w), QList<int>{5302});
    }
};

QTEST_MAIN(TestOptionsAccount)
#include "tst_options_account.moc"
