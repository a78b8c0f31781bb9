// The question list and its commands, the tip and theory commands, and the batch panel.
#include "editor/main/frmmain.h"

#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "editor/main/RichFormatBox.h"
#include "editor/main/editor_icons.h"
#include "editor/main/frmDialog.h"
#include "editor/main/mdlCommonFunction.h"
#include "editor/main/mdlSizeForm.h"
#include "platform/richtext/richtext.h"
#include "platform/rtf/rtf.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QTabBar>
#include <QTextDocument>
#include <QTime>
#include <QTreeWidget>

using mdlLanguage::GetLangString;
using qd::xml::Node;
namespace cf = mdlCommonFunction;

namespace {

Node questNode(int index) {
    return qd::editor::openTest().question(index);
}

void setChildText(Node parent, const QString &name, const QString &text) {
    if (parent.isNull())
        return;
    Node child = parent.child(name);
    if (child.isNull())
        cf::AddNode(parent, name, text);
    else
        child.setText(text);
}

QString lineText(int id) {
    QString t = GetLangString(id);
    while (t.endsWith(u'\n') || t.endsWith(u'\r'))
        t.chop(1);
    return t;
}

} // namespace

QList<int> frmmain::selectedQuestions() const {
    QList<int> out;
    for (int i = 0; i < lvwQ->topLevelItemCount(); ++i)
        if (lvwQ->topLevelItem(i)->isSelected())
            out << i + 1;
    return out;
}

void frmmain::selectQuestions(const QList<int> &numbers) {
    m_selecting = true;
    lvwQ->clearSelection();
    QTreeWidgetItem *last = nullptr;
    for (int n : numbers) {
        if (QTreeWidgetItem *item = lvwQ->topLevelItem(n - 1)) {
            item->setSelected(true);
            last = item;
        }
    }
    if (last) {
        lvwQ->setCurrentItem(last, 0, QItemSelectionModel::NoUpdate);
        lvwQ->scrollToItem(last);
    }
    m_selecting = false;
}

void frmmain::setSelectionMode(bool several) {
    if (several) {
        for (QWidget *w : {static_cast<QWidget *>(tbs2), tbs2Body, static_cast<QWidget *>(Frame1),
                           static_cast<QWidget *>(Frame2), static_cast<QWidget *>(Frame5),
                           static_cast<QWidget *>(Frame7)})
            w->hide();
        frmSelect->setTitle(
            mdlLanguage::GetLangStringFormat(305, "|1", int(selectedQuestions().size())));
        frmSelect->show();
        frmSelect->raise();
    } else {
        frmSelect->hide();
        tbs2->show();
        tbs2Body->show();
        showFramesForTab();
    }
}

void frmmain::lvwQ_Click() {
    if (!TestIsOpen)
        return;
    commitEditors();
    const int n = GetSelectedQuest();
    if (n != 0) {
        setSelectionMode(false);
        if (n != m_test.currentQuestion()) {
            lblQountAllQuest->setText(QString::number(n));
            m_test.setCurrentQuestion(n);
            LoadQuestion(n);
            lvwQ->setFocus();
        }
        return;
    }
    Label19->hide();
    setSelectionMode(true);
}

void frmmain::selectAll() {
    commitEditors();
    QList<int> all;
    for (int i = 1; i <= lvwQ->topLevelItemCount(); ++i)
        all << i;
    selectQuestions(all);
    lvwQ_Click();
}

void frmmain::showContextMenu(const QPoint &global) {
    commitEditors();
    const int n = GetSelectedQuest();
    if (n != 0) {
        const QTreeWidgetItem *item = lvwQ->topLevelItem(m_test.currentQuestion() - 1);
        const bool tip = item && item->text(1) == u"+";
        const bool theory = item && item->text(2) == u"+";
        mnuAddTip->setEnabled(!tip);
        mnuRemTip->setEnabled(tip);
        mnuAddInstruction->setEnabled(!theory);
        mnuRemInstruction->setEnabled(theory);
    } else {
        for (QAction *a : {mnuAddTip, mnuRemTip, mnuAddInstruction, mnuRemInstruction})
            a->setEnabled(true);
    }
    mnuOnTreeView->popup(global);
}

void frmmain::AddQuestionOfType(int Type) {
    if (!TestIsOpen)
        return;
    commitEditors();
    const OwnChange own(this);
    const int added = m_test.addQuestion(Type);
    if (added == 0) {
        SetStatus(GetLangString(242));
        return;
    }
    InitControl();
    m_test.setCurrentQuestion(added);
    lblQountAllQuest->setText(QString::number(added));
    LoadQuestion(added);
    selectQuestions({added});
    setSelectionMode(false);
}

void frmmain::DeleteSelectedQuestions() {
    if (!TestIsOpen)
        return;
    commitEditors();
    const OwnChange own(this);
    const qd::editor::DeleteOutcome out = m_test.removeQuestions(selectedQuestions());
    if (!out.status.isEmpty())
        SetStatus(out.status);
    m_shownQuestion = 0; // the editors held a question that may be gone
    InitControl();
    if (lvwQ->topLevelItemCount() > 0) {
        selectQuestions({m_test.currentQuestion()});
        LoadQuestion(m_test.currentQuestion());
        setSelectionMode(false);
    }
}

void frmmain::ChangeTypeCommand() {
    commitEditors();
    const QList<int> selected = selectedQuestions();
    setSelectionMode(true);
    if (selected.size() == 1) {
        const int type = GetTypeQuest(m_test.currentQuestion());
        if (type == 0 || type == 1)
            cmbListTypeQ->setCurrentIndex(type);
        chkGStype->setChecked(true);
        Label19->setVisible(cf::GetQuestionCount() > 1);
    }
}

// --- Tips and theory ---

void frmmain::AddTipCommand() {
    commitEditors();
    const QList<int> selected = selectedQuestions();
    for (int n : selected) {
        QTreeWidgetItem *item = lvwQ->topLevelItem(n - 1);
        if (!item || item->text(1) == u"+")
            continue;
        item->setText(1, QStringLiteral("+"));
        Node quest = questNode(n);
        m_loading = true;
        if (!quest.child(u"tip").isNull()) {
            rtbTip->setTextRTF(GetTipQ(n));
            txtTipPoint->setText(GetTipPoint(n));
        } else {
            cf::AddNode(quest, QStringLiteral("tip"), QString());
            rtbTip->setTextRTF(QString());
            if (!quest.child(u"tip_point").isNull()) {
                txtTipPoint->setText(GetTipPoint(n));
            } else {
                cf::AddNode(quest, QStringLiteral("tip_point"), QStringLiteral("0"));
                txtTipPoint->setText(QStringLiteral("0"));
            }
        }
        m_loading = false;
        rtbTip->IsChange = false;
        m_tipShown = n;
        onTipPointChanged();
    }
    if (GetSelectedQuest() != 0) {
        ReloadVkladki(m_test.currentQuestion(), 1);
        showFramesForTab();
    }
    RefreshSums();
}

void frmmain::AddInstructionCommand() {
    commitEditors();
    for (int n : selectedQuestions()) {
        QTreeWidgetItem *item = lvwQ->topLevelItem(n - 1);
        if (!item || item->text(2) == u"+")
            continue;
        item->setText(2, QStringLiteral("+"));
        Node quest = questNode(n);
        m_loading = true;
        if (!quest.child(u"instruction").isNull()) {
            rtbInstr->setTextRTF(GetInstruction(n));
        } else {
            cf::AddNode(quest, QStringLiteral("instruction"), QString());
            rtbInstr->setTextRTF(QString());
        }
        m_loading = false;
        rtbInstr->IsChange = false;
        m_instrShown = n;
    }
    if (GetSelectedQuest() != 0) {
        ReloadVkladki(m_test.currentQuestion(), 2);
        showFramesForTab();
    }
}

void frmmain::RemTipCommand() {
    commitEditors();
    for (int n : selectedQuestions()) {
        QTreeWidgetItem *item = lvwQ->topLevelItem(n - 1);
        if (!item || item->text(1) != u"+")
            continue;
        Node quest = questNode(n);
        Node tip = quest.child(u"tip");
        if (tip.isNull())
            continue;
        m_loading = true;
        rtbTip->setTextRTF(QString());
        m_loading = false;
        rtbTip->IsChange = false;
        quest.removeChild(tip);
        Node cost = quest.child(u"tip_point");
        if (!cost.isNull())
            quest.removeChild(cost);
        SetStatus(mdlLanguage::GetLangStringFormat(234, "|1", n));
        item->setText(1, QString());
        if (m_tipShown == n)
            m_tipShown = 0;
    }
    if (GetSelectedQuest() != 0)
        ReloadVkladki(m_test.currentQuestion(), 0);
    RefreshSums();
}

void frmmain::RemInstructionCommand() {
    commitEditors();
    for (int n : selectedQuestions()) {
        QTreeWidgetItem *item = lvwQ->topLevelItem(n - 1);
        if (!item || item->text(2) != u"+")
            continue;
        Node quest = questNode(n);
        Node instruction = quest.child(u"instruction");
        if (instruction.isNull())
            continue;
        m_loading = true;
        rtbInstr->setTextRTF(QString());
        m_loading = false;
        rtbInstr->IsChange = false;
        quest.removeChild(instruction);
        SetStatus(mdlLanguage::GetLangStringFormat(233, "|1", n));
        item->setText(2, QString());
        if (m_instrShown == n)
            m_instrShown = 0;
    }
    if (GetSelectedQuest() != 0)
        ReloadVkladki(m_test.currentQuestion(), 0);
}

// --- Batch panel ---

void frmmain::AddLogString(const QString &Text, int Kind) {
    qint64 colour = 0xFFFFFF; // white: information
    if (Kind == 1)
        colour = qd::rtf::colorToOle(QColor(187, 231, 107));
    else if (Kind == 2)
        colour = qd::rtf::colorToOle(QColor(231, 107, 107));
    mdlSizeForm::addLine(lstLogGS, Text.trimmed(), colour);
}

void frmmain::onBatchPointChanged() {
    bool changed = false;
    const QString text = qd::editor::clampPointsText(txtPointForSelect->text(), &changed);
    if (changed)
        txtPointForSelect->setText(text);
    chkGSpoint->setChecked(qd::editor::readCurrency(text).value_or(0) != 0);
}

void frmmain::onBatchTipChanged() {
    bool changed = false;
    const QString text = qd::editor::clampPointsText(txtPointTipFS->text(), &changed);
    if (changed)
        txtPointTipFS->setText(text);
    chkGStipPoint->setChecked(!text.isEmpty());
}

void frmmain::onListTypeClicked(int index) {
    switch (index) {
    case 2:
        AddLogString(GetLangString(1380), 2);
        AddLogString(GetLangString(1381), 2);
        chkGStype->setChecked(true);
        break;
    case 3:
        AddLogString(GetLangString(273), 2);
        break;
    case 4:
        qd::msgBox(274, qd::MsgIcon::Exclamation, qd::MsgButtons::Ok, 275, this);
        chkGStype->setChecked(true);
        break;
    default:
        chkGStype->setChecked(true);
        break;
    }
}

void frmmain::cmdApllyFormating_Click() {
    commitEditors();
    const QList<int> selected = selectedQuestions();
    prbAplly->setMaximum(std::max(1, lvwQ->topLevelItemCount()));
    prbAplly->setValue(0);
    prbAplly->show();
    AddLogString(QLocale().toString(QTime::currentTime(), QLocale::LongFormat), 0);
    if (!chkGSpoint->isChecked() && !chkGStype->isChecked() && !chkGStipPoint->isChecked())
        AddLogString(GetLangString(296), 0);

    if (chkGSpoint->isChecked()) {
        if (qd::editor::readCurrency(txtPointForSelect->text()).value_or(0) == 0) {
            AddLogString(GetLangString(298), 0);
        } else {
            const QString points = qd::editor::validatedPointsText(txtPointForSelect->text());
            txtPointForSelect->setText(points);
            for (int n : selected) {
                setChildText(questNode(n), QStringLiteral("point"), points);
                prbAplly->setValue(n);
            }
            AddLogString(GetLangString(297), 1);
            SetStatus(GetLangString(297));
        }
    }

    if (chkGStype->isChecked()) {
        int converted = 0;
        const int target = cmbListTypeQ->currentIndex();
        long choice = 0;
        for (int n : selected) {
            Node quest = questNode(n);
            Node type = quest.child(u"type");
            if (type.isNull())
                type = cf::AddNode(quest, QStringLiteral("type"), QStringLiteral("0"));
            const int source = qd::editor::questionType(quest);
            QTreeWidgetItem *item = lvwQ->topLevelItem(n - 1);
            if (source >= 3 && source != 4) {
                AddLogString(QStringLiteral("№") + QString::number(n) + QStringLiteral(" - ") +
                                 lineText(273),
                             0);
                prbAplly->setValue(n);
                continue;
            }
            const qd::xml::NodeList answers = quest.children(u"answer");
            if (target == 0) {
                type.setText(QStringLiteral("0"));
                ++converted;
                if (item)
                    item->setIcon(0, qd::editor::typeIcon(0));
                FillEmptyAnswer(n);
            } else if (target == 1) {
                for (;;) {
                    int right = 0;
                    for (Node a : quest.children(u"answer"))
                        if (qd::editor::readCurrency(a.child(u"is_right").text()).value_or(0) ==
                            qd::editor::CurrencyUnit)
                            ++right;
                    if (right < 2) {
                        type.setText(QStringLiteral("1"));
                        ++converted;
                        if (item)
                            item->setIcon(0, qd::editor::typeIcon(1));
                        FillEmptyAnswer(n);
                        break;
                    }
                    AddLogString(mdlLanguage::GetLangStringFormat(299, "|1", n), 2);
                    if (choice < 9)
                        choice = mdlShowDialog::ShowDialog(
                            GetLangString(1383), mdlLanguage::GetLangStringFormat(1384, "|1", n),
                            GetLangString(1385), GetLangString(361), GetLangString(1386), this);
                    if (choice == 1 || choice == 11) {
                        for (Node a : quest.children(u"answer"))
                            setChildText(a, QStringLiteral("is_right"), QStringLiteral("0"));
                        continue;
                    }
                    FillEmptyAnswer(n);
                    break;
                }
            } else if (target == 2) {
                type.setText(QStringLiteral("2"));
                if (item)
                    item->setIcon(0, qd::editor::typeIcon(2));
                int m = 0;
                for (Node a : answers) {
                    ++m;
                    QTextDocument plain;
                    qd::rtf::read(plain, a.child(u"text").text());
                    QString text = qd::rtf::plainText(plain);
                    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
                        text.chop(1);
                    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
                    setChildText(a, QStringLiteral("text"), text);
                    setChildText(a, QStringLiteral("is_right"), QStringLiteral("1"));
                    AddLogString(mdlLanguage::GetLangStringFormat(
                                     1382, "|1", QStringLiteral("%1-%2").arg(n).arg(m)),
                                 2);
                }
                ++converted;
            } else if (target == 4) {
                ++converted;
                type.setText(QStringLiteral("4"));
                if (item)
                    item->setIcon(0, qd::editor::typeIcon(4));
                for (Node a : answers)
                    setChildText(a, QStringLiteral("is_right"), QStringLiteral("1"));
            }
            prbAplly->setValue(n);
        }
        AddLogString(mdlLanguage::GetLangStringFormat(303, "|1", converted), 1);
        SetStatus(mdlLanguage::GetLangStringFormat(303, "|1", converted));
    }

    if (chkGStipPoint->isChecked()) {
        int converted = 0;
        const QString cost = qd::editor::validatedPointsText(txtPointTipFS->text());
        txtPointTipFS->setText(cost);
        for (int n : selected) {
            Node quest = questNode(n);
            Node tipPoint = quest.child(u"tip_point");
            if (quest.child(u"tip").isNull() || tipPoint.isNull())
                continue;
            tipPoint.setText(cost);
            ++converted;
            prbAplly->setValue(n);
        }
        AddLogString(mdlLanguage::GetLangStringFormat(304, "|1", converted), 1);
    }
    if (chkGSpoint->isChecked() || chkGStipPoint->isChecked())
        RefreshSums();
    prbAplly->hide();
    // The editors show the document as it is now, so none of them writes old text back.
    if (m_test.currentQuestion() >= 1 && m_test.currentQuestion() <= cf::GetQuestionCount()) {
        m_shownQuestion = 0;
        LoadQuestion(m_test.currentQuestion());
        setSelectionMode(GetSelectedQuest() == 0);
    }
}
