#pragma once
// Message and input boxes of all three programs. Texts come by string-table id; a test installs a
// Prompter and answers the boxes without a display.
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace qd {

enum class MsgIcon { None, Critical, Exclamation, Information, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgResult { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct MsgRequest {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    int textId = 0; // 0 when the text was not taken from the string table
    int titleId = 0;
};

struct InputRequest {
    QString prompt;
    QString title;
    QString defaultText;
    bool password = false; // typed characters shown as '*'
    int promptId = 0;
    int titleId = 0;
};

// Answers boxes in place of the user. nullopt from input() means Cancel.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual MsgResult message(const MsgRequest &request) = 0;
    virtual std::optional<QString> input(const InputRequest &request) = 0;
};

// What pressing Enter gives: the box's first button.
MsgResult defaultAnswer(MsgButtons buttons);

// Installs a prompter (nullptr: real dialogs again). Returns the previous one.
Prompter *setPrompter(Prompter *prompter);

// A window title without control characters (each run becomes one blank, ends trimmed).
QString titleText(const QString &title);
// A box whose text and title are string-table ids (title 0: the program's title).
MsgResult msgBox(int textId, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok, int titleId = 0,
                 QWidget *parent = nullptr);
// A box with texts already made (formatted texts, fixed texts).
MsgResult msgBoxText(const QString &text, MsgIcon icon, MsgButtons buttons, const QString &title,
                     QWidget *parent = nullptr, int textId = 0, int titleId = 0);
// An input box; nullopt on Cancel.
std::optional<QString> inputBox(int promptId, int titleId, const QString &defaultText = {},
                                bool password = false, QWidget *parent = nullptr);
std::optional<QString> inputBoxText(const InputRequest &request, QWidget *parent = nullptr);

} // namespace qd
