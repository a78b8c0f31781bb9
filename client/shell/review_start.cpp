/*
 * Carries a review from the handed-over attempt to the test window. ReviewStart::run reads the
 * password, the id and the viewer's process id from the environment, registers an identity on the
 * endpoint and blocks in the wait dialog while the deliver handler feeds it. Afterwards it settles
 * the password, prompting only when the one handed over is refused, and replies to the viewer.
 * Each early exit returns Quit before a test window exists.
 */
#include "client/shell/review_start.h"

#include "client/shell/frmWaitData.h"
#include "client/taking/frmTest.h"
#include "client/taking/mdlCommonFunction.h"
#include "common/ReviewExchange.h"
#include "common/msg_box.h"
#include "platform/winmsg/winmsg.h"

namespace client {

namespace mdlCommonFunction {

bool CheckCmdPassword() {
    return qd::review::checkCmdPassword(g_CmdPassw, g_oTest);
}

bool InputPassword(QString &Entry) {
    const std::optional<QString> typed = qd::inputBox(1286, 1287, {}, true);
    if (!typed)
        return false;
    Entry = *typed;
    return true;
}

std::optional<QString> AskPreviewPassword() {
    QString entry;
    // The empty entry is tested before the first prompt, so a test that accepts an empty password
    // shows no dialog.
    while (!qd::review::isPreviewPasswordRight(entry, g_oTest)) {
        if (!InputPassword(entry))
            return std::nullopt;
    }
    return entry;
}

} // namespace mdlCommonFunction

mdlCommonFunction::StartResult ReviewStart::run(qd::winmsg::Endpoint &endpoint) {
    using namespace mdlCommonFunction;
    // The viewer hands the password over in the environment; "/passw" still serves other starts.
    const QByteArray handed = qgetenv(qd::review::kPasswordVariable);
    // Being set is what counts, not being filled: an empty variable still replaces the value from
    // "/passw".
    if (qEnvironmentVariableIsSet(qd::review::kPasswordVariable)) {
        g_CmdPassw = QString::fromUtf8(handed);
        qunsetenv(qd::review::kPasswordVariable); // no program started from here inherits it
    }
    // A missing or non-numeric process id becomes 0.
    const QString id = qEnvironmentVariable(qd::review::kIdVariable);
    const qint64 viewerPid = qEnvironmentVariable(qd::review::kViewerPidVariable).toLongLong();

    frmWaitData wait(viewerPid);
    const QString identity = qd::review::waitIdentity(id);
    endpoint.addIdentity(identity);
    // The handler holds a reference to the local dialog, so it must be removed before run returns.
    // Messages for another caption are declined with nullopt.
    endpoint.setDeliverHandler(
        [&wait, identity](const QString &caption,
                          const QByteArray &bytes) -> std::optional<QByteArray> {
            if (caption != identity)
                return std::nullopt;
            return wait.Receive(bytes);
        });
    const int outcome = wait.exec();
    endpoint.setDeliverHandler({});
    endpoint.removeIdentity(identity);
    if (outcome != QDialog::Accepted || g_PreviewFailed)
        return StartResult::Quit;

    const bool accepted = CheckCmdPassword();
    std::optional<QString> typed;
    if (!accepted) {
        typed = AskPreviewPassword();
        if (!typed)
            return StartResult::Quit;
    }
    // `typed` is empty when the handed password was accepted; if replyFor gives nothing, the
    // viewer is sent nothing.
    if (const std::optional<QString> reply = qd::review::replyFor(g_CmdPassw, accepted, typed))
        mdlSubclass::SendToParent(g_ParentCaption, *reply);

    g_Mode = ModeReview;
    auto *window = new frmTest;
    window->show();
    return StartResult::RunEventLoop;
}

} // namespace client
