// The viewer's half of the review exchange: the double click, starting the client for one review,
// delivering the attempt to its wait window, and the client's reply.
#include "common/ReviewExchange.h"
#include "common/mdlBrowse.h"
#include "common/mdlCommonFunction_path.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "platform/codepage/codepage.h"
#include "platform/settings/settings.h"
#include "platform/shell/shell.h"
#include "platform/winmsg/winmsg.h"
#include "viewer/frmReport.h"
#include "viewer/mdlCommonFunc.h"
#include "viewer/mdlListView.h"
#include "viewer/results_model.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QTableView>
#include <QTimer>

#include <cerrno>
#include <csignal>

using mdlLanguage::GetLangString;

namespace viewer {

namespace {

// Section and key for the test file last chosen by hand in PreviewRow.
const QString kSection = QStringLiteral("Report");
const QString kLastTest = QStringLiteral("LastPathManualBrowseTST");

bool processAlive(qint64 pid) {
    // Signal 0 sends nothing and only checks that the process exists; EPERM means it does but
    // belongs to another user. Zero and negative numbers are excluded because kill would take them
    // as process groups.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

QString frmReport::clientProgram() {
    return mdlCommonFunction::AddBackslash(mdlCommonFunction::AppPath()) +
           QStringLiteral("quadrell-client");
}

void frmReport::lvR_DblClick() {
    if (m_model->rowCount() == 0)
        return;
    const QModelIndex current = lvR->currentIndex();
    // Nothing is current until a cell has been chosen, so there may be rows but no row to open.
    if (!current.isValid())
        return;
    PreviewRow(current.row());
}

void frmReport::PreviewRow(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Stored counting from 1, so row 0 becomes 1; PreparePreview subtracts the 1 again.
    mdlCommonFunc::g_SelectedRow = row + 1;
    // A row that already knows its test file opens without asking.
    if (!m_model->tag(row).isEmpty()) {
        PreparePreview(m_model->tag(row));
        return;
    }
    const QString filter = GetLangString(192) + QStringLiteral(" (*.tst)|*.tst|") +
                           GetLangString(193) + QStringLiteral(" (*.*)|*.*");
    const QString title = mdlLanguage::GetLangStringFormat(1281, "|1", m_model->cells(row)[3]);
    QString initial = qd::settings::getSetting(kSection, kLastTest, mdlCommonFunction::AppPath());
    if (!mdlCommonFunc::IsDirectory(initial))
        initial = mdlCommonFunction::AppPath();
    const QString path = mdlBrowse::TrimNulls(mdlBrowse::ShowOpen(this, filter, title, initial));
    if (path.isEmpty())
        return;
    qd::settings::saveSetting(kSection, kLastTest, path);
    // The chosen path takes the form of a tag, path first and then a line feed, so PreparePreview
    // can handle both cases alike.
    PreparePreview(path + u'\n');
}

// Checks the row, the test path and the client program before starting anything. A review is
// recorded only once the client runs, so a failure on the way leaves nothing to undo. Delivery is
// then left to tmrSend_Timer.
void frmReport::PreparePreview(const QString &sPathTest) {
    const int row = mdlCommonFunc::g_SelectedRow - 1;
    if (row < 0 || row >= m_model->rowCount())
        return;
    mdlCommonFunc::g_PreviewTest = sPathTest;
    const QString password = qd::review::tagPassword(sPathTest);
    const QString testPath = qd::review::tagPath(sPathTest);
    // Done before the path is passed to the client as an argument.
    if (!qd::review::isAcceptableTestPath(testPath)) {
        qd::msgBoxText(mdlLanguage::GetLangStringFormat(5003, "|1", testPath),
                       qd::MsgIcon::Critical, qd::MsgButtons::Ok, QString(), this);
        return;
    }
    const QString program = clientProgram();
    const QFileInfo fi(program);
    if (!fi.isFile() || !fi.isExecutable()) {
        qd::msgBoxText(mdlLanguage::GetLangStringFormat(1282, "|1", program), qd::MsgIcon::None,
                       qd::MsgButtons::Ok, QString(), this, 1282);
        return;
    }

    Review review;
    review.id = qd::review::newReviewId();
    review.row = row;
    review.argument = sPathTest;
    // The caption includes the review's id, so a reply can be matched to its review even when
    // several are open.
    review.parentCaption = qd::review::parentIdentity(windowTitle(), review.id);
    // The attempt is the one double-clicked, taken now, whatever is selected later.
    const qd::xml::Node result = m_model->attempt(row);
    review.attempt = qd::codepage::fromUnicode(qd::review::attemptText(result));
    review.testHash = m_model->digests(row).testHash;

    // The password goes in the child's environment, which only this user can read.
    const QHash<QString, QString> env{
        {QString::fromLatin1(qd::review::kIdVariable), review.id},
        {QString::fromLatin1(qd::review::kPasswordVariable), password},
        {QString::fromLatin1(qd::review::kViewerPidVariable),
         QString::number(QCoreApplication::applicationPid())}};
    qint64 pid = 0;
    if (!qd::shell::startDetached(program,
                                  qd::review::clientArguments(review.parentCaption, testPath),
                                  QString(), env, &pid) ||
        pid <= 0) {
        qd::msgBoxText(mdlLanguage::GetLangStringFormat(1282, "|1", program), qd::MsgIcon::None,
                       qd::MsgButtons::Ok, QString(), this, 1282);
        return;
    }
    // The process number serves twice later: to find the client's endpoint and to notice that it
    // has ended.
    review.pid = pid;
    review.deadline = QDeadlineTimer(qd::review::kDeliveryWaitMs);
    if (mdlCommonFunc::g_Endpoint)
        mdlCommonFunc::g_Endpoint->addIdentity(review.parentCaption);
    m_reviews.push_back(review);
    mdlCommonFunc::g_SendDone = false;
    tmrSend->start();
}

// Each tick handles every open review. An undelivered one is tried again until the client takes
// the attempt, refuses it, exits or runs out of time; a delivered one is kept until its reply
// arrives or the client exits, with no time limit.
void frmReport::tmrSend_Timer() {
    for (auto it = m_reviews.begin(); it != m_reviews.end();) {
        Review &r = *it;
        if (!r.delivered) {
            // No answer means the client could not be reached yet, which is normal while it
            // starts; any answer other than kTaken is a refusal.
            const std::optional<QByteArray> answer =
                qd::winmsg::deliver(qd::winmsg::endpointPath(qd::winmsg::kClientProgram, r.pid),
                                    qd::review::waitIdentity(r.id), r.attempt, 1000);
            if (answer && *answer == qd::review::kTaken) {
                r.delivered = true;
                mdlCommonFunc::g_SendDone = true;
            } else if (answer || !processAlive(r.pid) || r.deadline.hasExpired()) {
                // Refused, gone, or never ready: this review will not happen.
                const QString why = mdlLanguage::GetLangString(answer ? 5015 : 5016);
                endReview(it);
                qd::msgBoxText(why, qd::MsgIcon::Exclamation, qd::MsgButtons::Ok, windowTitle(),
                               this);
                continue;
            }
        } else if (!processAlive(r.pid)) {
            // endReview moves the iterator to the next entry, so the increment below must be
            // skipped or a review would be missed.
            endReview(it); // no reply any more
            continue;
        }
        ++it;
    }
    if (m_reviews.empty())
        tmrSend->stop();
}

void frmReport::endReview(std::vector<Review>::iterator &it) {
    if (mdlCommonFunc::g_Endpoint)
        mdlCommonFunc::g_Endpoint->removeIdentity(it->parentCaption);
    // Erasing invalidates references into the list; the caller's iterator is set to the following
    // entry, or to the end.
    it = m_reviews.erase(it);
}

std::optional<QByteArray> frmReport::ReceiveReply(const QString &caption, const QByteArray &bytes) {
    auto it = std::find_if(m_reviews.begin(), m_reviews.end(),
                           [&](const Review &r) { return r.parentCaption == caption; });
    if (it == m_reviews.end())
        return std::nullopt;
    const QString reply = qd::codepage::toUnicode(bytes);
    // The review stays open here, so a later message with content can still complete it.
    if (reply.isEmpty())
        return qd::review::kTaken; // nothing to learn from it
    // Copied first, because endReview destroys the entry and its fields are needed below.
    const Review review = *it;
    endReview(it);
    if (m_reviews.empty())
        tmrSend->stop();
    const QString tag = qd::review::tagAfterReply(review.argument, reply);
    // The rows of the same test learn the test file and the password; the double-clicked row
    // does so in any case, since the client has just accepted the test for it.
    mdlCommonFunc::MatchTestWithResults(tag, {review.testHash, QString(), QString(), {}});
    // The matching above may already have given this row its tag, in which case nothing is left to
    // do. The row is checked against the present count because the table may have changed since
    // the double click.
    if (review.row < m_model->rowCount() && m_model->tag(review.row) != tag) {
        m_model->setTag(review.row, tag);
        // Row colours count from 1, unlike the model's rows.
        mdlListView::SetRowColour(review.row + 1,
                                  qd::viewer::matchColour(qd::viewer::MatchKind::Exact));
        m_model->refresh();
    }
    return qd::review::kTaken;
}

} // namespace viewer
