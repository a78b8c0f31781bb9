// Writes the client's demo test (make_demo <out.tst>) or a large test for the start-up
// benchmark (make_demo --large <questions> <out.tst>), both built with the editor's
// test-document builder and enciphered like every test file.
#include "client/demo/demo_content.h"
#include "common/CryptAPI.h"
#include "common/mdlCommonFunction.h"
#include "common/option_keys.h"
#include "common/passwords.h"
#include "common/testdoc.h"
#include "platform/rtf/rtf.h"
#include "platform/xml/xml.h"

#include <QGuiApplication>

#include <cstdio>

using qd::xml::Node;

namespace {

QString rich(const QString &text) {
    return qd::rtf::plainTextToRtf(text, QStringLiteral("Arial"), 12);
}

// Gives `quest` exactly n answers, new ones shaped like its first.
qd::xml::NodeList answersOf(Node quest, int n) {
    qd::xml::NodeList answers = quest.children(u"answer");
    while (answers.size() > n)
        quest.removeChild(answers.takeLast());
    while (answers.size() < n) {
        answers.append(quest.appendChild(answers.first().cloneNode(true)));
    }
    return answers;
}

void fillQuestion(const Node &quest, const qd::demo::DemoQuestion &q) {
    quest.child(u"question").setText(rich(q.question));
    quest.child(u"point").setText(q.point);
    const qd::xml::NodeList answers = answersOf(quest, int(q.answers.size()));
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const qd::demo::DemoAnswer &a = q.answers[size_t(i)];
        // A typed reply is compared as plain text; every other answer is rich text.
        answers[i].child(u"text").setText(q.type == qd::QuestionType::TextInput ? a.text
                                                                                : rich(a.text));
        if (q.type == qd::QuestionType::Matching)
            answers[i].child(u"text2").setText(rich(a.text2));
        answers[i].child(u"is_right").setText(a.right ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

// A new test of the builder with its questions taken out; returns its `questions`.
Node newTestWithoutQuestions(qd::xml::Document &doc) {
    mdlCommonFunction::BuildNewTest(doc);
    Node questions = doc.documentElement().child(u"questions");
    for (const Node &q : questions.children(u"quest"))
        questions.removeChild(q);
    return questions;
}

qd::xml::Document demoTest() {
    qd::xml::Document doc;
    const Node questions = newTestWithoutQuestions(doc);
    for (const qd::demo::DemoQuestion &q : qd::demo::demoQuestions()) {
        mdlCommonFunction::AddQuestion(questions, q.type);
        fillQuestion(questions.lastChild(), q);
    }
    qd::testoptions::setValue(doc, QStringLiteral("version"), QStringLiteral("3"));
    qd::testoptions::setValue(doc, QStringLiteral("tip"), qd::demo::demoTip());
    qd::testoptions::setValue(doc, QStringLiteral("author"), qd::demo::demoAuthor());
    qd::testoptions::setValue(doc, QStringLiteral("description"),
                              rich(qd::demo::demoDescription()));
    return doc;
}

// About 25 KB per question: a long question text and four answers.
qd::xml::Document largeTest(int count) {
    qd::xml::Document doc;
    const Node questions = newTestWithoutQuestions(doc);
    QString body;
    while (body.size() < 6600)
        body += QStringLiteral("Длинный текст вопроса для проверки скорости загрузки теста. ");
    for (int i = 1; i <= count; ++i) {
        qd::demo::DemoQuestion q{
            qd::QuestionType::SingleChoice, QStringLiteral("Вопрос %1. ").arg(i) + body, {}, {}};
        for (int a = 1; a <= 4; ++a)
            q.answers.push_back(
                {QStringLiteral("Ответ %1 на вопрос %2").arg(a).arg(i), {}, a == 1});
        q.point = QStringLiteral("1");
        mdlCommonFunction::AddQuestion(questions, q.type);
        fillQuestion(questions.lastChild(), q);
    }
    qd::testoptions::setValue(doc, QStringLiteral("version"), QStringLiteral("3"));
    qd::testoptions::setValue(doc, QStringLiteral("author"), qd::demo::demoAuthor());
    return doc;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // runs during the build, without a display
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    qd::xml::Document doc;
    QString out;
    if (args.size() == 1) {
        doc = demoTest();
        out = args.at(0);
    } else if (args.size() == 3 && args.at(0) == u"--large" && args.at(1).toInt() > 0) {
        doc = largeTest(args.at(1).toInt());
        out = args.at(2);
    } else {
        std::fprintf(stderr, "usage: make_demo <out.tst> | --large <questions> <out.tst>\n");
        return 2;
    }
    // As the editor's save leaves it: the digests of questions and grading scale.
    mdlCommonFunction::AddSoftHash(doc);
    CryptAPI crypt;
    QString error;
    if (!crypt.EncryptFileBytes(doc.xmlAnsi(), out, qd::testFilePassword(), &error)) {
        std::fprintf(stderr, "make_demo: %s: %s\n", qPrintable(out), qPrintable(error));
        return 1;
    }
    return 0;
}
