// Exporting a test to a word-processor document: N questions (default 200) of all five types,
// Cyrillic texts, a picture in every fifth question. Prints the export's time beside its floor,
// reading each question's and answer's RTF into a document and writing it out again, in one run.
// Usage: bench_export [questions] [runs]
#include "editor/exchange/test_export.h"
#include "platform/codepage/codepage.h"
#include "platform/rtf/rtf.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <algorithm>
#include <cstdio>

namespace {

// Builds one test as an XML tree in memory, then times passes over that same constant tree, so the
// cost of making it stays out of the figures. The question texts, and the answer texts of four of
// the five types, are real RTF made by filling a Qt document and writing it out. In each round
// main takes one floor and two exports, one per mode, and collects them in three lists. Their
// medians give the times, and the two exports are also shown as multiples of the floor.
QString rtfText(const QString &text, bool picture) {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(text + QStringLiteral(" "));
    c.insertText(QStringLiteral("жирным"), bold);
    if (picture) {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("p")), image);
        QTextImageFormat f;
        f.setName(QStringLiteral("p"));
        c.insertImage(f);
    }
    return qd::rtf::writeString(doc);
}

qd::xml::Document makeTest(int count) {
    qd::xml::Document doc;
    doc.loadXml(u"<?xml version=\"1.0\"?><test><questions/><options/></test>");
    qd::xml::Node questions = doc.documentElement().child(u"questions");
    auto add = [&](qd::xml::Node parent, const QString &name, const QString &text) {
        qd::xml::Node e = parent.appendChild(doc.createElement(name));
        e.appendChild(doc.createTextNode(text));
        return e;
    };
    for (int q = 1; q <= count; ++q) {
        // Runs through 1, 2, 3, 4, 0 and round again, so 200 questions give 40 of each type. The
        // picture condition below uses the same remainder, so the pictures fall on the type 0
        // questions.
        const int type = q % 5;
        qd::xml::Node quest = questions.appendChild(doc.createElement(QStringLiteral("quest")));
        add(quest, QStringLiteral("type"), QString::number(type));
        add(quest, QStringLiteral("question"),
            rtfText(QStringLiteral("Вопрос номер %1 о чём-нибудь").arg(q), q % 5 == 0));
        for (int a = 1; a <= 5; ++a) {
            qd::xml::Node answer = quest.appendChild(doc.createElement(QStringLiteral("answer")));
            // Type 2 answers are stored as plain text, the others as RTF, so a change here must
            // keep the two kinds apart.
            add(answer, QStringLiteral("text"),
                type == 2 ? QStringLiteral("ответ %1").arg(a)
                          : rtfText(QStringLiteral("Ответ %1").arg(a), false));
            add(answer, QStringLiteral("is_right"),
                a == 1 ? QStringLiteral("1") : QStringLiteral("0"));
            // Only type 3 questions get a text2, so their answers cost two RTF texts each: ten for
            // a question instead of five.
            if (type == 3)
                add(answer, QStringLiteral("text2"),
                    rtfText(QStringLiteral("пара %1").arg(a), false));
        }
    }
    return doc;
}

// What any export must do at least: read every text into a document and write it out.
qint64 floorRun(const qd::xml::Document &test) {
    QElapsedTimer t;
    t.start();
    QTextDocument out;
    QTextCursor c(&out);
    const qd::xml::NodeList quests = test.documentElement().child(u"questions").children(u"quest");
    for (const qd::xml::Node &quest : quests) {
        qd::rtf::insert(c, quest.child(u"question").text());
        for (const qd::xml::Node &answer : quest.children(u"answer")) {
            qd::rtf::insert(c, answer.child(u"text").text());
            qd::rtf::insert(c, answer.child(u"text2").text());
        }
        c.insertBlock();
    }
    const QByteArray rtf = qd::rtf::write(out);
    // An empty result gives -1, so a failed write does not pass for a very quick one.
    return rtf.isEmpty() ? -1 : t.elapsed();
}

qint64 exportRun(const qd::xml::Document &test, qd::exchange::ExportMode mode) {
    QElapsedTimer t;
    t.start();
    qd::exchange::ExportSettings s;
    s.mode = mode;
    s.productText = QStringLiteral("Quadrell 1.0");
    s.siteAddress = QStringLiteral("https://quadrell.example/");
    // The generator is made anew from the same number in each call, so every run starts from the
    // same random state.
    qd::exchange::ExportRandom random(1);
    const auto outcome = qd::exchange::exportTest(test, s, random);
    return outcome.rtf.isEmpty() ? -1 : t.elapsed();
}

// Takes the upper of the two middle values when the count is even: with 4 runs it returns index 2
// of the sorted list. The list must not be empty, which main ensures by making at least one run.
qint64 median(QList<qint64> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    // Must come before QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qd::codepage::setCurrent(1251);
    // A word that is no number reads as 0 and is raised to 1, so it gives one question and not the
    // default 200.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const qd::xml::Document test = makeTest(count);
    QList<qint64> floors, marks, papers;
    // The three measurements take turns within a round, so a slow spell of the machine touches all
    // of them and not just one.
    for (int r = 0; r < runs; ++r) {
        floors << floorRun(test);
        marks << exportRun(test, qd::exchange::ExportMode::MarkRight);
        papers << exportRun(test, qd::exchange::ExportMode::Paper);
    }
    const qint64 f = median(floors), m = median(marks), p = median(papers);
    std::printf("export of %d questions, median of %d runs\n", count, runs);
    std::printf("  floor (read and write every text): %lld ms\n", (long long)f);
    // A floor of 40 ms and an export of 100 ms print 2.50x. A floor of 0 ms, or the -1 of a failed
    // run, prints 0.00x instead of dividing by it.
    std::printf("  export, right answers marked:      %lld ms  (%.2fx the floor)\n", (long long)m,
                f > 0 ? double(m) / double(f) : 0.0);
    std::printf("  export, paper form:                %lld ms  (%.2fx the floor)\n", (long long)p,
                f > 0 ? double(p) / double(f) : 0.0);
    return 0;
}
