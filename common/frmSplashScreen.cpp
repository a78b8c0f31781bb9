/*
 * Builds one window, fills it for the given program and then waits for the first event that ends
 * it. The timer, a mouse press and the loss of focus all lead to Timer1_Timer, where m_done lets
 * the main window be opened only once. Presses on the link labels and on the caption of the tick
 * box are caught earlier by the event filter, so they act on their own target instead. The tick
 * box writes its setting at the moment it changes, not when the window closes.
 */
#include "common/frmSplashScreen.h"

#include "common/mdlLanguage.h"
#include "platform/settings/settings.h"
#include "platform/shell/shell.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

// Where users write about the program; a build may set its own (the web site is the build
// setting QD_WEBSITE, which the client's messages share).
#ifndef QD_CONTACT_EMAIL
#define QD_CONTACT_EMAIL "support@quadrell.example"
#endif
#ifndef QD_RIGHTS_HOLDER
#define QD_RIGHTS_HOLDER "Quadrell, 2026"
#endif

namespace {

// Kept in the section of each program, so switching the window off in one leaves the others as
// they were.
const QString kSwitchedOffKey = QStringLiteral("DontShowSplashScreen");

// What tells the three programs apart: their settings section and the ids of their texts.
struct ProgramInfo {
    const char *section;
    int descriptionId;
    int shortNameId;
};

ProgramInfo infoOf(frmSplashScreen::Program p) {
    switch (p) {
    case frmSplashScreen::Program::Admin:
        return {"Admin", 251, 254};
    case frmSplashScreen::Program::Client:
        return {"Client", 1040, 1041};
    case frmSplashScreen::Program::Report:
        return {"Report", 1201, 1200};
    }
    // Reached only with a value outside the enum, which then counts as the client.
    return {"Client", 1040, 1041};
}

} // namespace

frmSplashScreen::frmSplashScreen(Program program, std::function<void()> showMainWindow,
                                 QWidget *parent)
    : QWidget(parent, Qt::Dialog), m_program(program), m_showMainWindow(std::move(showMainWindow)) {
    setObjectName(QStringLiteral("frmSplashScreen"));
    setWindowIcon(qd::programIcon(program));
    // The close() in Timer1_Timer thereby also deletes the window: create it with new, and don't
    // use a plain pointer to it after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);

    Label11 = new QLabel(this);
    QFont big = Label11->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    Label11->setFont(big);
    Label12 = new QLabel(this);
    Label12->setWordWrap(true);
    lblVersion = new QLabel(this);
    Label10 = new QLabel(this);
    Label4 = new QLabel(this);
    Label4->setWordWrap(true);
    Label5 = new QLabel(this);
    Label9 = new QLabel(this);
    lblLang = new QLabel(this);
    lblTranslater = new QLabel(this);
    Check1 = new QCheckBox(this);
    Label1 = new QLabel(this);
    // The filter gets the presses on these labels before the labels do. Label1 is a caption and no
    // link, so it keeps the normal cursor.
    for (QLabel *link : {Label5, Label9, lblTranslater, Label1}) {
        link->installEventFilter(this);
        if (link != Label1)
            link->setCursor(Qt::PointingHandCursor);
    }

    auto *layout = new QVBoxLayout(this);
    imgLogo = new QLabel(this);
    imgLogo->setPixmap(qd::programLogo(48, devicePixelRatioF()));
    auto *head = new QHBoxLayout;
    head->addWidget(imgLogo);
    head->addWidget(Label11);
    head->addStretch();
    head->addWidget(lblVersion);
    layout->addLayout(head);
    layout->addWidget(Label12);
    layout->addSpacing(8);
    layout->addWidget(Label10);
    layout->addWidget(Label4);
    layout->addWidget(Label5);
    layout->addWidget(Label9);
    // The translator line: its caption ends where the name begins.
    auto *translator = new QHBoxLayout;
    translator->setSpacing(0);
    translator->addStretch();
    translator->addWidget(lblLang);
    translator->addWidget(lblTranslater);
    layout->addLayout(translator);
    auto *check = new QHBoxLayout;
    check->addWidget(Check1);
    check->addWidget(Label1);
    check->addStretch();
    layout->addLayout(check);
    // With the width fixed, the wrapped texts decide only the height, which adjustSize() settles
    // at the first show.
    setFixedWidth(420);

    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    // Taken over here once; a later change of displayMilliseconds affects only windows created
    // after it.
    Timer1->setInterval(displayMilliseconds);
    connect(Timer1, &QTimer::timeout, this, &frmSplashScreen::Timer1_Timer);
    // clicked, unlike toggled, is not sent for changes made by code, so setChecked() in Form_Load
    // does not write the setting back.
    connect(Check1, &QCheckBox::clicked, this, &frmSplashScreen::Check1_Click);

    // Must follow the creation of the widgets, as it sets texts on nearly all of them without
    // checking the pointers.
    Form_Load();
    Timer1->start();
}

QString frmSplashScreen::settingsSection(Program program) {
    return QString::fromLatin1(infoOf(program).section);
}

bool frmSplashScreen::switchedOff(Program program) {
    return qd::settings::getSetting(settingsSection(program), kSwitchedOffKey,
                                    QStringLiteral("0")) == u"1";
}

QString frmSplashScreen::versionText(const QString &version) {
    const QStringList parts = version.split(u'.');
    const auto part = [&](int i) {
        const QString p = parts.value(i).trimmed();
        return p.isEmpty() ? QStringLiteral("0") : p;
    };
    const QString major = part(0), minor = part(1), revision = part(2);
    return mdlLanguage::GetLangStringFormat(255, "|1", major + u'.' + minor + QLatin1String("\r\n"),
                                            "|2", revision) +
           u' ';
}

QString frmSplashScreen::versionLabel() {
    return versionText(QCoreApplication::applicationVersion())
        .replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

void frmSplashScreen::Form_Load() {
    using mdlLanguage::GetLangString;
    setWindowTitle(GetLangString(172));
    Label1->setText(GetLangString(250));
    Label12->setText(GetLangString(infoOf(m_program).descriptionId));
    Label10->setText(GetLangString(252) + u' ' + QStringLiteral(QD_RIGHTS_HOLDER));
    Label4->setText(GetLangString(253));
    Label5->setText(QStringLiteral(QD_CONTACT_EMAIL));
    Label9->setText(QStringLiteral(QD_WEBSITE));
    Label11->setText(GetLangString(infoOf(m_program).shortNameId));
    lblLang->setText(GetLangString(256));
    lblTranslater->setText(GetLangString(257));
    // A caption without a name would be a line that says nothing.
    const bool translator = !lblTranslater->text().trimmed().isEmpty();
    lblLang->setVisible(translator);
    lblTranslater->setVisible(translator);
    lblVersion->setText(versionLabel());
    Check1->setChecked(switchedOff(m_program));
    mdlLanguage::SetFormFont(this);
}

void frmSplashScreen::Timer1_Timer() {
    if (m_done)
        return;
    // Set before hide(), because hiding can take the focus away and bring event() back into this
    // method; without the flag the main window could then be opened a second time.
    m_done = true;
    Timer1->stop();
    // Off the screen first: a box the main window shows while it opens must not open behind.
    hide();
    // An empty function is allowed; the window then just closes.
    if (m_showMainWindow)
        m_showMainWindow();
    // Not deleted here: this may run inside one of this window's own handlers.
    close();
}

void frmSplashScreen::Check1_Click() {
    qd::settings::saveSetting(settingsSection(m_program), kSwitchedOffKey,
                              Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// Gets presses on the background and on labels without the filter, since a plain label passes them
// to its parent. Check1 handles its own.
void frmSplashScreen::mousePressEvent(QMouseEvent *event) {
    event->accept();
    Timer1_Timer();
}

bool frmSplashScreen::event(QEvent *event) {
    // Waits for the first show, when texts and font are set and the size can be measured. Later
    // shows leave the window where it is. On a screen area 1920 wide starting at 0, a width of 420
    // puts the left edge at 959 - 209 = 750.
    if (event->type() == QEvent::Show && !m_placed) {
        m_placed = true;
        adjustSize();
        if (const QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    // Losing the focus counts only after the window has had it. One that opens behind another
    // program and never becomes active stays until its timer ends.
    if (event->type() == QEvent::WindowActivate)
        m_wasActive = true;
    else if (event->type() == QEvent::WindowDeactivate && m_wasActive)
        Timer1_Timer(); // lost the focus
    return QWidget::event(event);
}

bool frmSplashScreen::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::MouseButtonPress)
        return QWidget::eventFilter(watched, event);
    if (watched == Label1) {
        // toggle() sends no clicked signal, so the new state has to be saved by a direct call.
        Check1->toggle();
        Check1_Click();
    } else if (watched == Label5) {
        qd::shell::openMailAddress(Label5->text());
    } else if (watched == Label9) {
        qd::shell::openWebAddress(Label9->text());
    } else if (watched == lblTranslater) {
        // The translator's link comes from the language file: a web or mail address, nothing else.
        const QString link = mdlLanguage::GetLangString(258);
        if (qd::shell::isWebAddress(link))
            qd::shell::openWebAddress(link);
        else
            qd::shell::openMailAddress(link);
    } else {
        return QWidget::eventFilter(watched, event);
    }
    // Stops the press here; passed on, it would reach mousePressEvent and end the window.
    return true;
}
