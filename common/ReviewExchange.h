#pragma once
// The review exchange between the results viewer and the client: who talks to whom, the texts
// that pass between them, and the rules each side applies to what it receives. The viewer starts
// the client for one review; every window identity handed out belongs to that review alone, the
// view password travels in the child's environment (never on a command line, where any local
// user can read it), and every message gets its receiver's explicit answer.
#include "platform/xml/xml.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qd::review {

// The wait window's caption, as the user sees it (never translated).
inline const QString kWaitCaption = QStringLiteral("Quadrell Wait Window");

// Environment of a review client, set by the viewer that starts it.
inline constexpr char kIdVariable[] = "QUADRELL_REVIEW_ID";
inline constexpr char kPasswordVariable[] = "QUADRELL_REVIEW_PASSWORD";
inline constexpr char kViewerPidVariable[] = "QUADRELL_REVIEW_VIEWER_PID";

// How long the viewer tries to deliver an attempt, and how long a client waits for one.
inline constexpr int kDeliveryWaitMs = 30000;
inline constexpr int kClientWaitMs = 60000;

// Answers of a receiver to a delivered message.
inline const QByteArray kTaken = QByteArrayLiteral("taken");
inline const QByteArray kRefused = QByteArrayLiteral("refused");

// A new review's identity: 32 random hexadecimal digits.
QString newReviewId();
// The identity by which the viewer addresses the wait window of review `id` (the bare caption
// for a client started without one).
QString waitIdentity(const QString &id);
// The caption the viewer hands over with "/parent" for review `id`: its window caption and the id.
QString parentIdentity(const QString &viewerCaption, const QString &id);

// The client's arguments: /parent "C" /preview "T" (the password goes by the environment).
QStringList clientArguments(const QString &parentCaption, const QString &testPath);
// A path the command line can carry: not empty, no line break or NUL.
bool isAcceptableTestPath(const QString &path);

// Row tag: a path, or a path, a line feed and passwords. The path is the text before the first
// line feed; the password the text after the last one ("" without one, or when it ends there).
QString tagPath(const QString &tag);
QString tagPassword(const QString &tag);
// The tag a reply gives: the review's argument when the reply is the single character of code 0,
// else the argument, a line feed and the reply.
QString tagAfterReply(const QString &argument, const QString &reply);

// The text sent to the client: the declaration, CR LF, and the attempt in a `results` root.
QString attemptText(const qd::xml::Node &result);

// Client side: how the received attempt fits the opened test.
enum class Fit {
    Accept,      // the very test, or questions and grading scale unchanged
    WarnGrading, // questions unchanged, grading scale changed: a warning, then the review
    Refuse,      // the questions changed, or the text is not an attempt
};
// `received` is the received text loaded as a document; a text that did not load, or without a
// `result` holding an `info` with a `testhash`, does not fit.
Fit examineAttempt(const qd::xml::Document &received, const qd::xml::Document &test);

// The command-line (or handed-over) password is accepted: it equals a non-empty `pass_view`, or
// it equals `pass` (also when both are empty).
bool checkCmdPassword(const QString &password, const qd::xml::Document &test);
// A typed password is right: it equals `pass`, or a non-empty `pass_view`.
bool isPreviewPasswordRight(const QString &entry, const qd::xml::Document &test);

// What the client sends back after the password is settled; nullopt: nothing.
// `typed` is the password typed in the prompt (nullopt when none was asked for).
std::optional<QString> replyFor(const QString &cmdPassword, bool cmdAccepted,
                                const std::optional<QString> &typed);

} // namespace qd::review
