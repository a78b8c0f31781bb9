#pragma once
// The batch formatting window: which attributes of the calling box's selection to apply, and to
// which texts of the open test.
#include "editor/main/format_text.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
namespace editor {

class RichFormatBox;

class frmFormatText : public QDialog {
    Q_OBJECT
public:
    explicit frmFormatText(QWidget *parent = nullptr);

    // Fills the attribute rows from the box's toolbar and selection.
    void GetAtrribute(RichFormatBox *box);
    // The attributes the ticked rows apply.
    qd::rtf::RangeFormat chosenFormat() const;
    qd::editor::FormatAreas chosenAreas() const;
    // Apply: false (and the window stays) when no area is ticked.
    bool Command1_Click();

    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr;
    QCheckBox *chkFont = nullptr, *chkSize = nullptr, *chkColour = nullptr, *chkBold = nullptr,
              *chkItalyc = nullptr, *chkUnderLine = nullptr, *chkAligment = nullptr;
    QLabel *lblFont = nullptr, *lblSize = nullptr, *pctColour = nullptr, *lblBold = nullptr,
           *lblItalyc = nullptr, *lblUnderLine = nullptr, *lblAligment = nullptr;
    std::vector<QCheckBox *> chkArea;

private:
    QColor m_colour;
    bool m_bold = false, m_italic = false, m_underline = false;
    qd::rtf::Alignment m_alignment = qd::rtf::Alignment::Center;
};

} // namespace editor
