#pragma once
// The client's command line: one text, split into tokens by the client's own rules, and the
// options that start-up and the login window read from those tokens.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qd::cmdline {

// Tokens of a command-line text. Only the blank separates (a tab does not); a double quote opens
// a quoted token in which blanks belong to the token, the next quote closes it even when a
// character follows at once; inside a plain token a quote is dropped. Quotes never appear in a
// value, and "" is a token with an empty value.
QStringList tokenize(QStringView line);

// The command-line text of argv[1..]: the arguments joined by blanks, each holding a blank (or
// empty) put in double quotes. Quotes inside an argument are dropped, since no token can hold one,
// so tokenize() of the result gives back the arguments.
QString joinArguments(const QStringList &arguments);

// What start-up reads: "/passw", "/parent" and the first "/preview" whose path `canPreview`
// accepts (the file exists and opens as a test). Tokens after that "/preview" and its path are not
// read.
struct StartupOptions {
    QString cmdPassw;
    QString parentCaption;
    std::optional<QString> previewPath;
};
StartupOptions readStartupOptions(const QStringList &tokens,
                                  const std::function<bool(const QString &)> &canPreview);

// What the login window reads: every "-t"/"/t" value in order, the last "-q"/"/q" number, and
// whether a help option came. Nothing after a help option is read.
struct LoginOptions {
    QStringList testFiles;
    std::optional<int> questionCount;
    bool help = false;
};
LoginOptions readLoginOptions(const QStringList &tokens);

} // namespace qd::cmdline
