#pragma once
// Export of a test to a word-processor document: a page header with the program's name and a
// link, then every question with its heading, its rich-text body and its answers, numbered and
// marked by the chosen mode. The document is written by us as RTF (no automation, no clipboard)
// and handed to the word processor as a new document. No widgets here.
#include "platform/xml/xml.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <random>

class QTextDocument;

namespace qd::exchange {

enum class ExportMode {
    MarkRight = 0, // every answer, the numbers of the right ones red and bold
    RightOnly = 1, // only the right answers
    Paper = 2,     // a form for a test on paper: blanks for typed answers, shuffled partners
};

// The two word processors the export menu names. They differ in the formats the document asks
// for (the office suite's justified paragraphs, its colours, its header font) and in the program
// that opens the document.
enum class ExportTarget { WordProcessor, OfficeWriter };

// The target's name as the dialog's texts show it.
QString exportTargetName(ExportTarget target);

struct ExportSettings {
    ExportMode mode = ExportMode::MarkRight;
    bool randomOrder = false; // random question order; only in paper mode
    ExportTarget target = ExportTarget::WordProcessor;
    QString productText; // the link text of the page header ("Quadrell 1.0")
    QString siteAddress; // the link's address; no link when empty
};

// One generator for every order an export draws, seeded once: two exports started in the same
// second draw different orders.
class ExportRandom {
public:
    ExportRandom(); // seeded from the system's entropy
    explicit ExportRandom(quint64 seed);
    // A random order of 1..n.
    QList<int> permutation(int n);

private:
    std::mt19937_64 m_engine;
};

// The generator of this program's exports (seeded at its first use).
ExportRandom &exportRandom();

// Called before each question with its position in the export (1-based) and the count; returns
// false to stop the export before that question.
using ExportProgress = std::function<bool(int position, int count)>;

struct ExportOutcome {
    QByteArray rtf;       // the whole document; empty when the export was stopped
    int written = 0;      // questions written
    bool aborted = false; // stopped by the progress callback
};

// Builds the document in `out` (its content replaced) and returns it as RTF.
ExportOutcome exportTest(const qd::xml::Document &test, const ExportSettings &settings,
                         ExportRandom &random, const ExportProgress &progress, QTextDocument &out);
// The same without keeping the document.
ExportOutcome exportTest(const qd::xml::Document &test, const ExportSettings &settings,
                         ExportRandom &random, const ExportProgress &progress = {});

// The page header's link text: "Quadrell " with the major and minor version of `version`.
QString productText(const QString &version);

} // namespace qd::exchange
