/*
 * Downloads an update description, compares its version with the running program's and shows the
 * outcome. The constructor builds the window and schedules start; the reply's data gathers in
 * m_data until finished parses it, or fail reports why it could not. Both set m_finished before
 * emitting done, and a window that is not visible then deletes itself. A null m_reply means that
 * no request is running, and m_finished decides whether the button stops the check or closes the
 * window.
 */
#include "editor/main/frmUpdate.h"

#include "common/mdlLanguage.h"
#include "editor/main/shell_commands.h"
#include "platform/richtext/richtext.h"
#include "platform/settings/settings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using mdlLanguage::GetLangString;

namespace editor {

namespace {
const QString kAdmin = QStringLiteral("Admin");
const QString kAutoUpdate = QStringLiteral("AutoUpdate");
} // namespace

frmUpdate::frmUpdate(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmUpdate"));
    const QStringList v = QCoreApplication::applicationVersion().split(u'.');
    // A missing or non-numeric part becomes 0, so "3.2" is read as 3, 2, 0.
    myMajor = v.value(0).toInt();
    myMinor = v.value(1).toInt();
    myRevision = v.value(2).toInt();
    url = qd::editor::updateDescriptionUrl();

    Label32 = new QLabel(this);
    QFont big = Label32->font();
    big.setBold(true);
    Label32->setFont(big);
    Frame2 = new QGroupBox(this);
    Label5 = new QLabel(Frame2);
    lblMyVersion = new QLabel(Frame2);
    auto *mine = new QHBoxLayout(Frame2);
    mine->addWidget(Label5);
    mine->addWidget(lblMyVersion, 1);

    Frame1 = new QGroupBox(this);
    auto *grid = new QGridLayout(Frame1);
    Label1 = new QLabel(Frame1);
    lblVersion = new QLabel(Frame1);
    Label2 = new QLabel(Frame1);
    txtDescription = new QPlainTextEdit(Frame1);
    txtDescription->setReadOnly(true);
    rtbDesc = new qd::RichTextView(Frame1);
    rtbDesc->hide();
    Label7 = new QLabel(Frame1);
    txtDescLink = new QLineEdit(Frame1);
    txtDescLink->setReadOnly(true);
    cmdDescLink = new QPushButton(QStringLiteral("..."), Frame1);
    Label4 = new QLabel(Frame1);
    txtDirectLink = new QLineEdit(Frame1);
    txtDirectLink->setReadOnly(true);
    cmdDirectLink = new QPushButton(QStringLiteral("..."), Frame1);
    Label6 = new QLabel(Frame1);
    lblSizeFile = new QLabel(Frame1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(lblVersion, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 0, Qt::AlignTop);
    grid->addWidget(txtDescription, 1, 1, 1, 2);
    grid->addWidget(rtbDesc, 2, 1, 1, 2);
    grid->addWidget(Label7, 3, 0);
    grid->addWidget(txtDescLink, 3, 1);
    grid->addWidget(cmdDescLink, 3, 2);
    grid->addWidget(Label4, 4, 0);
    grid->addWidget(txtDirectLink, 4, 1);
    grid->addWidget(cmdDirectLink, 4, 2);
    grid->addWidget(Label6, 5, 0);
    grid->addWidget(lblSizeFile, 5, 1, 1, 2);
    // The link buttons appear only when SayYes finds a newer version.
    cmdDescLink->hide();
    cmdDirectLink->hide();
    for (QWidget *w : {static_cast<QWidget *>(txtDescLink), static_cast<QWidget *>(txtDirectLink),
                       static_cast<QWidget *>(txtDescription)})
        w->installEventFilter(this);

    lblStatus = new QLabel(this);
    chkAutoUpdate = new QCheckBox(this);
    chkAutoUpdate->installEventFilter(this);
    cmdCancel = new QPushButton(this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkAutoUpdate, 1);
    bottom->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label32);
    layout->addWidget(Frame2);
    layout->addWidget(Frame1, 1);
    layout->addWidget(lblStatus);
    layout->addLayout(bottom);
    resize(520, 460);

    connect(cmdCancel, &QPushButton::clicked, this, &frmUpdate::cmdCancel_Click);
    connect(cmdDescLink, &QPushButton::clicked, this,
            [this] { qd::editor::openWebAddress(txtDescLink->text()); });
    connect(cmdDirectLink, &QPushButton::clicked, this,
            [this] { qd::editor::openWebAddress(txtDirectLink->text()); });

    setStatus(GetLangString(584) + QStringLiteral("..."), true);
    // setStatus has just coloured the text green; clearing the style gives the opening status the
    // default colour.
    lblStatus->setStyleSheet(QString());
    lblMyVersion->setText(
        mdlLanguage::GetLangStringFormat(
            255, "|1", QStringLiteral("%1.%2").arg(myMajor).arg(myMinor), "|2", myRevision) +
        u' ');
    // Only a stored "1" ticks the box; "0" and the default "-1" both leave it clear.
    chkAutoUpdate->setChecked(qd::settings::getSetting(kAdmin, kAutoUpdate, QStringLiteral("-1")) ==
                              u"1");
    UpdateLang();
    mdlLanguage::SetFormFont(this);
    m_net = new QNetworkAccessManager(this);
    // The timer fires from the event loop, so the creator can first connect to done or call start
    // itself. In that case m_started prevents a second request.
    QTimer::singleShot(1, this, [this] {
        if (!m_started)
            start();
    });
}

// Detaches the reply while the members its handlers use still exist.
frmUpdate::~frmUpdate() {
    CancelUpdateXML();
}

void frmUpdate::UpdateLang() {
    setWindowTitle(GetLangString(570));
    Label32->setText(GetLangString(581));
    Frame2->setTitle(GetLangString(571));
    Label5->setText(GetLangString(572) + u':');
    Frame1->setTitle(GetLangString(573));
    Label1->setText(GetLangString(572) + u':');
    Label2->setText(GetLangString(578) + u':');
    Label7->setText(GetLangString(576) + u':');
    cmdDescLink->setToolTip(GetLangString(574));
    Label4->setText(GetLangString(579) + u':');
    cmdDirectLink->setToolTip(GetLangString(575));
    Label6->setText(GetLangString(577));
    cmdCancel->setText(GetLangString(580));
    chkAutoUpdate->setText(GetLangString(243).trimmed());
}

QString frmUpdate::statusText() const {
    return lblStatus->text();
}

// Also records each step's text in m_progress; the colour of the status line is left alone.
void frmUpdate::showProgress(int textId) {
    lblStatus->setText(GetLangString(textId));
    m_progress << lblStatus->text();
}

void frmUpdate::setStatus(const QString &text, bool good) {
    lblStatus->setText(text);
    lblStatus->setStyleSheet(good ? QStringLiteral("color: rgb(0, 128, 0);")
                                  : QStringLiteral("color: rgb(192, 0, 0);"));
}

// Can be called again: an earlier request and its data are dropped first, so two replies never mix
// in m_data.
void frmUpdate::start() {
    m_started = true;
    CancelUpdateXML();
    m_data.clear();
    QNetworkRequest request{QUrl(url)};
    // In milliseconds, 15 seconds by default. A value of 0, which non-numeric text also gives,
    // turns the timeout off.
    request.setTransferTimeout(
        qd::settings::getSetting(kAdmin, QStringLiteral("UpdateTimeout"), QStringLiteral("15000"))
            .toInt());
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_net->get(request);
    showProgress(587);
    cmdCancel->setText(GetLangString(583));
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        if (!m_reply)
            return;
        // The data is still empty only at the first chunk, so this step is shown once.
        if (m_data.isEmpty())
            showProgress(589);
        m_data += m_reply->readAll();
        // Checked at each chunk, so an oversized reply is stopped while it arrives. Cancelling
        // before fail also keeps finished from reporting the same request a second time.
        if (m_data.size() > qd::editor::MaxDescriptionBytes) {
            // Far too long for a description: not ours.
            CancelUpdateXML();
            fail(585);
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &frmUpdate::finished);
}

void frmUpdate::CancelUpdateXML() {
    // The order matters: abort emits finished at once, so the pointer is cleared and the signals
    // disconnected first. Otherwise a deliberate cancel would run finished and show a download
    // error.
    if (QNetworkReply *r = m_reply) {
        m_reply = nullptr;
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

void frmUpdate::finished() {
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    // Deletion is deferred because this runs inside the reply's own signal and the reply is still
    // read below.
    reply->deleteLater();
    // Picks up what readyRead has not taken yet.
    m_data += reply->readAll();
    const bool ok = reply->error() == QNetworkReply::NoError;
    cmdCancel->setText(GetLangString(583));
    // The size is tested again because the last bytes were added just above, past the check in
    // readyRead.
    if (!ok || m_data.trimmed().isEmpty() || m_data.size() > qd::editor::MaxDescriptionBytes) {
        fail(585);
        return;
    }
    showProgress(588);
    m_info = qd::editor::parseUpdateDescription(m_data, mdlLanguage::g_Language);
    if (!m_info.parsed) {
        // Not an XML description (or in an encoding we cannot read).
        fail(586);
        return;
    }
    showProgress(590);
    SetInfoInControl();
    if (qd::editor::isNewer(m_info, myMajor, myMinor, myRevision))
        SayYes();
    else
        SayNo();
    // Set before done is emitted, so a slot sees the check as ended.
    m_finished = true;
    emit done();
    // A window nobody sees has no one to close it, so it deletes itself. An instance run hidden
    // must therefore be created with new and not be used after done.
    if (!isVisible())
        deleteLater();
}

// The shared end of every failed check; like finished, it can schedule the window's deletion.
void frmUpdate::fail(int textId) {
    setStatus(GetLangString(textId), false);
    cmdCancel->setText(GetLangString(583));
    m_finished = true;
    emit done();
    if (!isVisible())
        deleteLater();
}

void frmUpdate::SetInfoInControl() {
    lblVersion->setText(m_info.version + u' ' + m_info.codename);
    txtDirectLink->setText(m_info.directLink);
    txtDescLink->setText(m_info.descriptionLink);
    txtDescription->setPlainText(m_info.description);
    lblSizeFile->setText(m_info.fileSize);
    // A formatted description takes the place of the plain one, which is filled in but hidden.
    if (!m_info.rtfDescription.isEmpty()) {
        rtbDesc->setTextRTF(m_info.rtfDescription);
        rtbDesc->show();
        txtDescription->hide();
    }
}

void frmUpdate::SayYes() {
    m_newer = true;
    setStatus(GetLangString(592), true);
    cmdDirectLink->setVisible(true);
    cmdDescLink->setVisible(true);
    // A hidden window does not take the focus; its result reaches the user through notifyNewer,
    // when that is set.
    if (isVisible())
        cmdDirectLink->setFocus();
    if (notifyNewer)
        notifyNewer(GetLangString(592) + QStringLiteral("..."),
                    // Fixed text: the string table has no entry for this tool tip.
                    QStringLiteral("Нажмите для большей информации"));
}

void frmUpdate::SayNo() {
    setStatus(GetLangString(593), true);
}

// The first click during a check stops it and leaves the window open with the status shown; a
// click after the end closes the window.
void frmUpdate::cmdCancel_Click() {
    if (!m_finished) {
        CancelUpdateXML();
        setStatus(GetLangString(582) + QStringLiteral("..."), false);
        cmdCancel->setText(GetLangString(583));
        m_finished = true;
        emit done();
        return;
    }
    close();
}

void frmUpdate::closeEvent(QCloseEvent *event) {
    // Closing during a check drops the request without emitting done.
    CancelUpdateXML();
    m_finished = false;
    QDialog::closeEvent(event);
}

bool frmUpdate::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn) {
        // The selection waits for the next turn of the event loop, since the mouse click that
        // brought the focus would otherwise clear it again.
        if (auto *line = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, line, &QLineEdit::selectAll);
        else if (auto *text = qobject_cast<QPlainTextEdit *>(watched))
            QTimer::singleShot(0, text, &QPlainTextEdit::selectAll);
    } else if (event->type() == QEvent::FocusOut && watched == chkAutoUpdate) {
        // The choice is saved when the box loses the focus, and only over an existing value: a
        // stored "0" becomes "1" if ticked, while a missing setting or "-1" stays as it is.
        if (qd::settings::getSetting(kAdmin, kAutoUpdate, QStringLiteral("-1")) != u"-1")
            qd::settings::saveSetting(kAdmin, kAutoUpdate,
                                      chkAutoUpdate->isChecked() ? QStringLiteral("1")
                                                                 : QStringLiteral("0"));
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace editor
