#pragma once
// A desktop for the tests: records what the programs would open, start or show, and opens,
// starts and shows nothing. Install it for the life of a scope:
//     qd::RecordingDesktop desktop;           // installs itself
//     ... code under test ...
//     QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
// `answer` is what every request returns (false: as if the desktop had no program for it);
// `startedPid` is the process id a started program gets.
#include "platform/shell/shell.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace qd {

class RecordingDesktop : public shell::Desktop {
public:
    RecordingDesktop() : m_previous(shell::setDesktop(this)) {}
    ~RecordingDesktop() override { shell::setDesktop(m_previous); }
    RecordingDesktop(const RecordingDesktop &) = delete;
    RecordingDesktop &operator=(const RecordingDesktop &) = delete;

    bool answer = true;
    qint64 startedPid = 0;
    QList<QUrl> opened;
    QList<shell::StartRequest> started;
    QStringList shown;

    bool openUrl(const QUrl &url) override {
        opened << url;
        return answer;
    }
    bool startDetached(const shell::StartRequest &request, qint64 *pid) override {
        started << request;
        if (pid)
            *pid = answer ? startedPid : 0;
        return answer;
    }
    bool showItem(const QString &absolutePath) override {
        shown << absolutePath;
        return answer;
    }

private:
    shell::Desktop *m_previous;
};

} // namespace qd
