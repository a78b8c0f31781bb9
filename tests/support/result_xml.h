#pragma once
// Result files for the tests: attempts written as XML so each case shows what it holds,
// enciphered as the client writes them, and read back.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace fixture {

struct Attempt {
    QString user = QStringLiteral("Иванов");
    QString group = QStringLiteral("10А");
    QString test = QStringLiteral("Физика");
    QString start = QStringLiteral("26.12.2026 10:00:00");
    QString end = QStringLiteral("26.12.2026 10:12:30");
    QString point = QStringLiteral("3");
    QString allPoint = QStringLiteral("5");
    QString verdict = QStringLiteral("хорошо");
    QString good = QStringLiteral("3");
    int quests = 5;
    QString testHash;
    QString softQ; // null: no element
    QString softC; // null: no element
    QString withoutAnswer = QStringLiteral("1");
    QString tipsUsed;  // null: no element
    QString tipsPoint; // null: no element
};

// "<name>value</name>" with the value escaped; nothing for a null value.
QString element(const QString &name, const QString &value);

QString resultXml(const Attempt &a);
QString resultsXml(const QList<Attempt> &attempts);
// The attempts enciphered with the result-file password into `path` (its folder made first).
bool writeResultFile(const QString &path, const QList<Attempt> &attempts);

// The user names of the attempts in the file, oldest first; nullopt when the file does not read
// as a result file.
std::optional<QStringList> names(const QString &path);

// Every attempt reported stored is in the file, and no attempt is there twice: empty, else what
// is wrong.
QString lostOrTwice(const QStringList &reported, const QStringList &present);

} // namespace fixture
