#include "common/msg_box.h"

#include "common/mdlLanguage.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include <cstdio>
#include <vector>

namespace qd {

namespace {

Prompter *g_prompter = nullptr;

QString programTitle() {
    return QCoreApplication::applicationName();
}

QString titleOf(int titleId) {
    return titleId == 0 ? programTitle() : mdlLanguage::GetLangString(titleId);
}

struct ButtonSpec {
    QMessageBox::StandardButton button;
    MsgResult result;
};

std::vector<ButtonSpec> buttonsOf(MsgButtons buttons) {
    using B = QMessageBox;
    switch (buttons) {
    case MsgButtons::Ok:
        return {{B::Ok, MsgResult::Ok}};
    case MsgButtons::OkCancel:
        return {{B::Ok, MsgResult::Ok}, {B::Cancel, MsgResult::Cancel}};
    case MsgButtons::YesNo:
        return {{B::Yes, MsgResult::Yes}, {B::No, MsgResult::No}};
    case MsgButtons::YesNoCancel:
        return {{B::Yes, MsgResult::Yes}, {B::No, MsgResult::No}, {B::Cancel, MsgResult::Cancel}};
    case MsgButtons::RetryCancel:
        return {{B::Retry, MsgResult::Retry}, {B::Cancel, MsgResult::Cancel}};
    case MsgButtons::AbortRetryIgnore:
        return {{B::Abort, MsgResult::Abort},
                {B::Retry, MsgResult::Retry},
                {B::Ignore, MsgResult::Ignore}};
    }
    return {{B::Ok, MsgResult::Ok}};
}

// What a box gives when no one can answer it: the most cautious button, never a silent "Yes".
MsgResult cautiousAnswer(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgResult::Ok;
    case MsgButtons::YesNo:
        return MsgResult::No;
    case MsgButtons::AbortRetryIgnore:
        return MsgResult::Abort;
    default:
        return MsgResult::Cancel;
    }
}

QMessageBox::Icon qtIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// A box whose owner is not on screen (at start-up, before or without a main window) would be
// placed by that owner's unset position, in a corner, and could stay behind other windows. Such a
// box has no owner: it opens centred on the screen, once its final size is known, and on top.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    bool centreOnScreen = false;

    // The box sizes itself to its text; a title longer than that would be shortened by the
    // window manager. Reserve the width the title bar needs: the title in the bold face title
    // bars use, and room for the window's icon and its buttons.
    void makeRoomForTitle() {
        QFont bold = QApplication::font("QMdiSubWindowTitleBar");
        bold.setBold(true);
        const QFontMetrics fm(bold);
        const int room = fm.horizontalAdvance(windowTitle()) + 6 * fm.height();
        if (auto *grid = qobject_cast<QGridLayout *>(layout()))
            grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                          grid->rowCount(), 0, 1, grid->columnCount());
    }

protected:
    void showEvent(QShowEvent *event) override {
        QMessageBox::showEvent(event); // fixes the size
        if (!centreOnScreen)
            return;
        // move() places the frame of a window.
        if (const QScreen *s = screen()) {
            QRect placed = frameGeometry();
            placed.moveCenter(s->availableGeometry().center());
            move(placed.topLeft());
        }
    }
};

bool canShowWidgets() {
    return qobject_cast<QApplication *>(QCoreApplication::instance());
}

} // namespace

MsgResult defaultAnswer(MsgButtons buttons) {
    return buttonsOf(buttons).front().result;
}

Prompter *setPrompter(Prompter *prompter) {
    Prompter *old = g_prompter;
    g_prompter = prompter;
    return old;
}

QString titleText(const QString &title) {
    // A title bar shows a control character as a box: line breaks the texts carry become blanks.
    QString out;
    out.reserve(title.size());
    for (QChar c : title) {
        if (c.category() == QChar::Other_Control) {
            if (!out.endsWith(u' '))
                out += u' ';
        } else {
            out += c;
        }
    }
    return out.trimmed();
}

MsgResult msgBox(int textId, MsgIcon icon, MsgButtons buttons, int titleId, QWidget *parent) {
    return msgBoxText(mdlLanguage::GetLangString(textId), icon, buttons, titleOf(titleId), parent,
                      textId, titleId);
}

MsgResult msgBoxText(const QString &text, MsgIcon icon, MsgButtons buttons, const QString &title,
                     QWidget *parent, int textId, int titleId) {
    MsgRequest request;
    request.text = text;
    request.title = titleText(title.isEmpty() && titleId == 0 ? programTitle() : title);
    request.icon = icon;
    request.buttons = buttons;
    request.textId = textId;
    request.titleId = titleId;
    if (g_prompter)
        return g_prompter->message(request);
    if (!canShowWidgets()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(request.title), qPrintable(request.text));
        return cautiousAnswer(buttons);
    }

    // On the heap and watched: a timer running inside the box's loop may close its owner, which
    // takes the box with it.
    const bool ownerShown = parent && parent->window()->isVisible();
    QPointer<CentredMessageBox> box =
        new CentredMessageBox(qtIcon(icon), request.title, request.text, QMessageBox::NoButton,
                              ownerShown ? parent : nullptr);
    if (!ownerShown) {
        box->centreOnScreen = true;
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    const std::vector<ButtonSpec> specs = buttonsOf(buttons);
    for (const ButtonSpec &spec : specs)
        box->addButton(spec.button);
    box->setDefaultButton(specs.front().button);
    box->makeRoomForTitle();
    box->exec();
    if (!box)
        return cautiousAnswer(buttons);
    const auto clicked = box->standardButton(box->clickedButton());
    delete box;
    for (const ButtonSpec &spec : specs) {
        if (spec.button == clicked)
            return spec.result;
    }
    return cautiousAnswer(buttons);
}

std::optional<QString> inputBox(int promptId, int titleId, const QString &defaultText,
                                bool password, QWidget *parent) {
    InputRequest request;
    request.prompt = mdlLanguage::GetLangString(promptId);
    request.title = titleOf(titleId);
    request.defaultText = defaultText;
    request.password = password;
    request.promptId = promptId;
    request.titleId = titleId;
    return inputBoxText(request, parent);
}

std::optional<QString> inputBoxText(const InputRequest &request, QWidget *parent) {
    InputRequest r = request;
    if (r.title.isEmpty() && r.titleId == 0)
        r.title = programTitle();
    r.title = titleText(r.title);
    if (g_prompter)
        return g_prompter->input(r);
    if (!canShowWidgets())
        return std::nullopt;
    bool ok = false;
    const QString text = QInputDialog::getText(parent, r.title, r.prompt,
                                               r.password ? QLineEdit::Password : QLineEdit::Normal,
                                               r.defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

Prompter *prompter() {
    return g_prompter;
}

std::optional<QString> folderBox(const FolderRequest &request) {
    if (g_prompter)
        return g_prompter->folder(request);
    if (!canShowWidgets())
        return std::nullopt;
    const QString folder =
        QFileDialog::getExistingDirectory(request.owner, request.title, request.initDir);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

} // namespace qd
