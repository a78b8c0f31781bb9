/*
 * Supplies the demo test as plain data, with no state and no XML. demoQuestions() builds a new
 * list on each call, and the three small functions after it give the texts that describe the test
 * as a whole. The generator adds one question to the test document per entry, in list order, turns
 * most texts into RTF and copies the rest as they are. The tip and the description both speak of
 * five questions or types, so a change to the list means changing them too.
 */
#pragma once
// The demo test of the client's program folder: a short general-knowledge test with one
// question of each type. Its texts are test content in the built-in language, not interface
// texts, so they are written here and not in the string table.
#include "common/file_format.h"

#include <QString>

#include <vector>

namespace qd::demo {

// Filled by position as text, text2, right, so the order of the members matters to the lists
// below. `right` ends up in the document as "1" or "0".
struct DemoAnswer {
    QString text;
    QString text2; // matching partner
    bool right = false;
};

// Also filled by position, here and in the generator's large test. Leaving out the last value
// keeps one point; it is text because it goes into the XML unchanged.
struct DemoQuestion {
    qd::QuestionType type = qd::QuestionType::MultipleChoice;
    QString question;
    std::vector<DemoAnswer> answers;
    QString point = QStringLiteral("1");
};

inline std::vector<DemoQuestion> demoQuestions() {
    using qd::QuestionType;
    // What the answers mean depends on the type. In a matching question each text belongs with the
    // text2 of the same entry. In the ordering question the entries stand in their correct order,
    // from the earliest event to the latest, so they must not be rearranged. The text input has
    // one entry, the expected reply, which is stored as plain text and not as RTF.
    return {
        {QuestionType::SingleChoice,
         QStringLiteral("Какой город является столицей Российской Федерации?"),
         {{QStringLiteral("Санкт-Петербург"), {}, false},
          {QStringLiteral("Москва"), {}, true},
          {QStringLiteral("Казань"), {}, false},
          {QStringLiteral("Новосибирск"), {}, false}}},
        {QuestionType::MultipleChoice,
         QStringLiteral("Какие из этих планет относятся к планетам земной группы? Отметьте все "
                        "верные ответы."),
         {{QStringLiteral("Меркурий"), {}, true},
          {QStringLiteral("Юпитер"), {}, false},
          {QStringLiteral("Венера"), {}, true},
          {QStringLiteral("Марс"), {}, true},
          {QStringLiteral("Сатурн"), {}, false}}},
        {QuestionType::TextInput,
         QStringLiteral("Сколько дней в високосном году? Введите число."),
         {{QStringLiteral("366"), {}, true}}},
        {QuestionType::Matching,
         QStringLiteral("Соотнесите писателя и его произведение."),
         {{QStringLiteral("А. С. Пушкин"), QStringLiteral("«Евгений Онегин»"), true},
          {QStringLiteral("Л. Н. Толстой"), QStringLiteral("«Война и мир»"), true},
          {QStringLiteral("Н. В. Гоголь"), QStringLiteral("«Мёртвые души»"), true},
          {QStringLiteral("Ф. М. Достоевский"), QStringLiteral("«Преступление и наказание»"),
           true}},
         QStringLiteral("2")},
        {QuestionType::Ordering,
         QStringLiteral("Расположите события в хронологическом порядке, от раннего к позднему."),
         {{QStringLiteral("Крещение Руси"), {}, true},
          {QStringLiteral("Куликовская битва"), {}, true},
          {QStringLiteral("Основание Санкт-Петербурга"), {}, true},
          {QStringLiteral("Отечественная война 1812 года"), {}, true}},
         QStringLiteral("2")},
    };
}

// Stored as plain text, unlike the description.
inline QString demoTip() {
    return QStringLiteral(
        "Пять вопросов разных типов: выбор, ввод ответа, соответствие и порядок.");
}
// The large benchmark test carries this author too.
inline QString demoAuthor() {
    return QStringLiteral("Quadrell");
}
// Goes through the RTF conversion before it is stored, so it is written here without any markup.
inline QString demoDescription() {
    return QStringLiteral("Добро пожаловать! Это пробный тест на общие знания. Он показывает все "
                          "пять типов вопросов. Желаем удачи!");
}

} // namespace qd::demo
