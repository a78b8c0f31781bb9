#pragma once
// The rich-text editing box of every rich text of a test: a rich-text box under a format toolbar
// (its groups wrap into rows in a narrow box) that shows the selection's attributes and applies
// the one the user picks.
#include <QColor>
#include <QWidget>

class QAction;
class QComboBox;
class QLineEdit;
class QToolBar;
class QToolButton;

namespace qd {
class RichTextBox;
}

namespace editor {

class RichFormatBox : public QWidget {
    Q_OBJECT
public:
    explicit RichFormatBox(QWidget *parent = nullptr);

    // The whole text as RTF; setting it clears IsChange.
    QString textRTF() const;
    void setTextRTF(const QString &rtf);
    // Set while the author changes the text; the loaders clear it.
    bool IsChange = false;

    QColor BackColor() const;
    void setBackColor(const QColor &color);
    // Hides the toolbar's button of the batch formatting (boxes outside the test's texts).
    void setHideAppendFormat(bool hide);
    bool HideAppendFormat() const { return m_hideAppendFormat; }

    // Copies the whole text to the clipboard (RTF and plain text); pastes the clipboard over the
    // whole text.
    void Copy();
    void Paste();
    // The toolbar's tooltips and the empty font name in the current language.
    void UpdateCaptions();

    qd::RichTextBox *rtb1 = nullptr;
    QWidget *toolBarFormat = nullptr; // the rows of the toolbar's groups
    QLineEdit *txtFontName = nullptr;
    QComboBox *cboFONTSIZE = nullptr;
    QToolButton *btnBold = nullptr, *btnItalic = nullptr, *btnUnderline = nullptr,
                *btnLeft = nullptr, *btnCenter = nullptr, *btnRight = nullptr, *btnColor = nullptr,
                *btnFont = nullptr, *btnAppendFormat = nullptr;

signals:
    // The focus left the box for another control of the program (the box's validation).
    void Validate();
    // The batch formatting changed texts of the test: the owner reloads what it shows.
    void AppendFormat();
    // The batch formatting button was pressed (the owner opens the batch formatting window).
    void AppendFormatRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshToolbar();
    void setFontName(const QString &name);
    void showFontName(const QString &name);
    void pickColor();
    void pickFont();

    QToolBar *m_appendGroup = nullptr, *m_colourGroup = nullptr, *m_fontGroup = nullptr;
    QAction *m_fontNameAction = nullptr;
    bool m_hideAppendFormat = false;
    bool m_refreshing = false;
    QString m_noFontName; // what the font name box shows before a text is selected
};

} // namespace editor
