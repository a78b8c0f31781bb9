/*
 * Writes a test into a text document and from that into RTF, either with its right answers shown
 * or as a paper to fill in. exportTest fixes the order of the questions and calls writeQuestion
 * for each; that function decides what is shown and in which order, while Builder knows only how
 * each piece looks. Builder writes at one cursor that moves forward through the document, so the
 * order of its calls is the order on the page. All shuffling draws on the ExportRandom passed in,
 * and the page header is a separate document joined in at the final write.
 */
#include "editor/exchange/test_export.h"

#include "common/file_format.h"
#include "common/mdlLanguage.h"
#include "platform/rtf/rtf.h"

#include <QRandomGenerator>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <numeric>

namespace qd::exchange {

namespace {

constexpr double kLineSize = 14;   // answer lines and headings, in points
constexpr double kHeaderSize = 10; // the page header
const QColor kHeadingColour(0x33, 0x33, 0x33);
const QColor kRightColour(0xFF, 0x00, 0x00);
const QString kBodyFont = QStringLiteral("Times New Roman");
// Seven ellipses: the room a learner writes a typed answer in, on paper.
const QString kBlank = QString(7, QChar(0x2026));

// What the two word processors' documents differ in.
struct Look {
    Qt::Alignment bodyAlignment;
    QColor separatorColour;
    QColor headerColour; // invalid: automatic
    QColor linkColour;   // invalid: automatic
};

// Every target other than OfficeWriter gets the second look.
Look lookOf(ExportTarget target) {
    if (target == ExportTarget::OfficeWriter)
        return {Qt::AlignJustify, QColor(0x33, 0x33, 0xCC), QColor(0x88, 0x88, 0x88),
                QColor(0x00, 0x00, 0xFF)};
    return {Qt::AlignLeft, QColor(0x00, 0x00, 0xFF), QColor(), QColor()};
}

// Weight, slant and colour are set outright, so that each piece starts from the same format;
// callers then change only what differs.
QTextCharFormat plainFormat(double size) {
    QTextCharFormat f;
    f.setFontFamilies({kBodyFont});
    f.setFontPointSize(size);
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(false);
    f.setForeground(QColor(Qt::black));
    return f;
}

// The answer of a question as the export reads it: a missing `is_right` is not right.
struct ExportAnswer {
    QString text;
    QString text2;
    bool right = false;
};

ExportAnswer answerAt(const qd::xml::Node &answer) {
    ExportAnswer a;
    a.text = answer.child(u"text").text();
    a.text2 = answer.child(u"text2").text();
    const qd::xml::Node isRight = answer.child(u"is_right");
    // Any stored text other than "0" counts as right, an empty one included.
    a.right = !isRight.isNull() && isRight.text() != u"0";
    return a;
}

// A text that is empty stands as a single blank, so that its line is still written.
QString orBlank(const QString &text) {
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

class Builder {
public:
    Builder(QTextDocument &doc, const ExportSettings &settings)
        : m_cursor(&doc), m_look(lookOf(settings.target)) {}

    // Centres the paragraph the cursor is in, so it must be called on a fresh, empty one. The
    // newParagraph at the end brings back the alignment of the body.
    void heading(int position) {
        QTextBlockFormat b;
        b.setAlignment(Qt::AlignHCenter);
        m_cursor.setBlockFormat(b);
        QTextCharFormat f = plainFormat(kLineSize);
        f.setForeground(kHeadingColour);
        f.setFontItalic(true);
        m_cursor.insertText(mdlLanguage::GetLangStringFormat(338, "|1", position), f);
        newParagraph();
    }

    // A question's or an answer's text: an RTF with its own formats, else plain text.
    void richText(const QString &text) {
        if (qd::rtf::isRtf(text)) {
            // A red, bold number may stand just before this text, and its format would still be
            // the cursor's current one.
            m_cursor.setCharFormat(plainFormat(kLineSize));
            qd::rtf::insert(m_cursor, text);
            return;
        }
        QString plainText = orBlank(text);
        // CR LF has to be replaced before the lone CR, or each pair would turn into two line
        // breaks.
        plainText.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        m_cursor.insertText(plainText, plainFormat(kLineSize));
    }

    void plain(const QString &text, const QTextCharFormat &format) {
        m_cursor.insertText(text, format);
    }

    void caption() {
        QTextCharFormat f = plainFormat(12);
        f.setFontItalic(true);
        m_cursor.insertText(QStringLiteral("\t") + mdlLanguage::GetLangString(339), f);
        newParagraph();
    }

    void number(int n, bool marked) {
        QTextCharFormat f = plainFormat(kLineSize);
        if (marked) {
            f.setForeground(kRightColour);
            f.setFontWeight(QFont::Bold);
        }
        m_cursor.insertText(QString::number(n) + QStringLiteral(". "), f);
    }

    void separator() {
        QTextCharFormat f = plainFormat(kLineSize);
        f.setForeground(m_look.separatorColour);
        m_cursor.insertText(QStringLiteral(" <=> "), f);
    }

    // The block format is built anew rather than taken over from the paragraph before, which ends
    // the centring of a heading.
    void newParagraph() {
        QTextBlockFormat b;
        b.setAlignment(m_look.bodyAlignment);
        m_cursor.insertBlock(b, plainFormat(12));
    }

private:
    QTextCursor m_cursor;
    Look m_look;
};

// position is the number printed in the heading. It differs from the question's place in the test
// when the questions are shuffled.
void writeQuestion(Builder &out, const qd::xml::Node &quest, int position,
                   const ExportSettings &settings, ExportRandom &random) {
    const qd::QuestionType type = qd::questionType(quest);
    out.heading(position);
    out.richText(quest.child(u"question").text());
    out.newParagraph();
    out.caption();

    const qd::xml::NodeList answers = quest.children(u"answer");
    const int n = int(answers.size());
    QList<int> order;
    // An ordering question's stored order is its key: shown as the key, it stays.
    if (type == qd::QuestionType::Ordering && settings.mode != ExportMode::Paper) {
        order.resize(n);
        std::iota(order.begin(), order.end(), 1);
    } else {
        // Answers of the other types are shuffled in every mode, not just on paper. The order
        // holds numbers from 1, hence the - 1 at each use: with 3, 1, 2 the first line shows
        // answers[2].
        order = random.permutation(n);
    }
    const bool typed = type == qd::QuestionType::TextInput;
    const bool matching = type == qd::QuestionType::Matching;
    const QTextCharFormat lineFormat = plainFormat(kLineSize);
    // A typed answer is reduced to its bare text, without the formats of its RTF.
    auto answerText = [&](const ExportAnswer &a) {
        if (typed)
            out.plain(qd::rtf::isRtf(a.text) ? qd::rtf::plainTextOf(a.text) : orBlank(a.text),
                      lineFormat);
        else
            out.richText(a.text);
    };

    QStringList partners;
    int rightNumber = 0;
    for (int j = 1; j <= n; ++j) {
        const ExportAnswer a = answerAt(answers[order[j - 1] - 1]);
        switch (settings.mode) {
        case ExportMode::MarkRight:
        case ExportMode::RightOnly:
            // Right answers get a count of their own, so that those in places 2 and 4 are printed
            // as 1 and 2. The continue goes to the next answer and writes no paragraph for the one
            // left out.
            if (settings.mode == ExportMode::RightOnly) {
                if (!a.right)
                    continue;
                out.number(++rightNumber, false);
            } else {
                out.number(j, a.right);
            }
            answerText(a);
            if (matching) {
                out.separator();
                out.richText(a.text2);
            }
            out.newParagraph();
            break;
        case ExportMode::Paper:
            // The blanks of several typed answers run on in one line: two answers give fourteen
            // ellipses. Since the continue skips the paragraph break, the line is closed once
            // after the loop.
            if (typed) {
                out.plain(kBlank, lineFormat);
                continue;
            }
            out.number(j, false);
            answerText(a);
            if (matching)
                partners << a.text2;
            out.newParagraph();
            break;
        }
    }
    if (settings.mode == ExportMode::Paper && typed && n > 0)
        out.newParagraph();
    if (settings.mode == ExportMode::Paper && matching) {
        out.newParagraph();
        // A second, separate shuffle, so that the numbers of the right-hand list do not follow
        // those of the left.
        const QList<int> partnerOrder = random.permutation(n);
        for (int j = 1; j <= n; ++j) {
            out.number(j, false);
            out.richText(partners[partnerOrder[j - 1] - 1]);
            out.newParagraph();
        }
    }
    out.newParagraph(); // a blank line between questions
}

void writePageHeader(QTextDocument &header, const ExportSettings &settings) {
    const Look look = lookOf(settings.target);
    header.setDefaultFont(QFont(kBodyFont, 12));
    QTextCursor c(&header);
    QTextCharFormat f = plainFormat(kHeaderSize);
    // plainFormat has set black, so an automatic colour needs the foreground removed, not just
    // left alone.
    if (look.headerColour.isValid())
        f.setForeground(look.headerColour);
    else
        f.clearForeground();
    c.insertText(mdlLanguage::GetLangString(336), f);
    QTextCharFormat link = plainFormat(kHeaderSize);
    if (look.linkColour.isValid())
        link.setForeground(look.linkColour);
    else
        link.clearForeground();
    // Without an address the text keeps its link colour but leads nowhere.
    if (!settings.siteAddress.isEmpty()) {
        link.setAnchor(true);
        link.setAnchorHref(settings.siteAddress);
    }
    c.insertText(settings.productText, link);
}

} // namespace

QString exportTargetName(ExportTarget target) {
    return target == ExportTarget::OfficeWriter ? QStringLiteral("OpenOffice Writer")
                                                : QStringLiteral("Microsoft Word");
}

ExportRandom::ExportRandom() : m_engine(QRandomGenerator::system()->generate64()) {}

// A fixed seed makes the orders repeatable. How std::shuffle uses the engine is up to the standard
// library, so another platform may give other orders for the same seed.
ExportRandom::ExportRandom(quint64 seed) : m_engine(seed) {}

QList<int> ExportRandom::permutation(int n) {
    // A negative n gives an empty list. For n = 3 the result is some order of 1, 2 and 3.
    QList<int> order(std::max(n, 0));
    std::iota(order.begin(), order.end(), 1);
    std::shuffle(order.begin(), order.end(), m_engine);
    return order;
}

ExportRandom &exportRandom() {
    // Created at the first call and kept until the program ends, so each export that uses it goes
    // on with the sequence of the last.
    static ExportRandom random;
    return random;
}

ExportOutcome exportTest(const qd::xml::Document &test, const ExportSettings &settings,
                         ExportRandom &random, const ExportProgress &progress, QTextDocument &out) {
    out.clear();
    out.setDefaultFont(QFont(kBodyFont, 12));
    const qd::QuestionIndex index(test);
    const int count = index.count();
    QList<int> order(count);
    std::iota(order.begin(), order.end(), 1);
    // The order of the questions is drawn before that of any answers, so with a fixed seed
    // switching randomOrder also changes how the answers fall.
    if (settings.mode == ExportMode::Paper && settings.randomOrder)
        order = random.permutation(count);

    ExportOutcome outcome;
    Builder builder(out, settings);
    for (int i = 1; i <= count; ++i) {
        // Asked before each question is written. A stop at question 3 leaves two questions in the
        // document, written at 2, and no RTF made.
        if (progress && !progress(i, count)) {
            outcome.aborted = true;
            return outcome;
        }
        writeQuestion(builder, index.quest(order[i - 1]), i, settings, random);
        ++outcome.written;
    }
    // A test without questions gets this far too and gives a document with only the page header.
    QTextDocument header;
    writePageHeader(header, settings);
    outcome.rtf = qd::rtf::write(out, header);
    return outcome;
}

ExportOutcome exportTest(const qd::xml::Document &test, const ExportSettings &settings,
                         ExportRandom &random, const ExportProgress &progress) {
    // The document serves only this call; the caller keeps the outcome and its RTF.
    QTextDocument doc;
    return exportTest(test, settings, random, progress, doc);
}

QString productText(const QString &version) {
    const QStringList parts = version.split(u'.');
    // Missing or unreadable parts count as 0 and parts past the second are dropped: "3" gives 3.0
    // and "2.15.4" gives 2.15.
    const int major = parts.value(0).toInt();
    const int minor = parts.value(1).toInt();
    return QStringLiteral("Quadrell %1.%2").arg(major).arg(minor);
}

} // namespace qd::exchange
