#pragma once
// The update check: fetches the update description, compares the offered version with this
// program's, and shows it with its links. Loaded hidden by the automatic check, it only reports a
// newer version in the main window's status bar and goes away.
#include "editor/main/update_description.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QPlainTextEdit;
class QPushButton;

namespace qd {
class RichTextView;
}

namespace editor {

class frmUpdate : public QDialog {
    Q_OBJECT
public:
    explicit frmUpdate(QWidget *parent = nullptr);
    ~frmUpdate() override;

    // Starts the check (the window's first timer tick does this by itself).
    void start();
    // Called with the status text and tooltip when a newer version is offered.
    std::function<void(const QString &text, const QString &tip)> notifyNewer;
    // Address asked (tests point it at a local server); default: the setting's.
    QString url;
    // This program's version as major.minor.revision.
    int myMajor = 0, myMinor = 0, myRevision = 0;

    bool isFinished() const { return m_finished; }
    const qd::editor::UpdateInfo &info() const { return m_info; }
    // The text of lblStatus and whether it is the "newer" result.
    QString statusText() const;
    // Every progress text shown since the window loaded, in order.
    const QStringList &progressTexts() const { return m_progress; }
    bool offeredNewer() const { return m_newer; }

    QLabel *Label32 = nullptr, *Label5 = nullptr, *lblMyVersion = nullptr, *Label1 = nullptr,
           *lblVersion = nullptr, *Label2 = nullptr, *Label7 = nullptr, *Label4 = nullptr,
           *Label6 = nullptr, *lblSizeFile = nullptr, *lblStatus = nullptr;
    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr;
    QPlainTextEdit *txtDescription = nullptr;
    qd::RichTextView *rtbDesc = nullptr;
    QLineEdit *txtDescLink = nullptr, *txtDirectLink = nullptr;
    QPushButton *cmdDescLink = nullptr, *cmdDirectLink = nullptr, *cmdCancel = nullptr;
    QCheckBox *chkAutoUpdate = nullptr;

signals:
    // The check has its answer (newer, not newer, or could not check).
    void done();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateLang();
    void CancelUpdateXML();
    void finished();
    void SetInfoInControl();
    void SayYes();
    void SayNo();
    void fail(int textId);
    void showProgress(int textId);
    void setStatus(const QString &text, bool good);
    void cmdCancel_Click();

    QNetworkAccessManager *m_net = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_data;
    qd::editor::UpdateInfo m_info;
    bool m_started = false;
    bool m_finished = false;
    QStringList m_progress;
    bool m_newer = false;
};

} // namespace editor
