#pragma once
// The editor's own pictures, drawn here: toolbar buttons, menu pictures, question types, answer
// tabs and the format toolbar of the rich-text boxes.
#include <QIcon>
#include <QList>
#include <QPixmap>

namespace qd::editor {

enum class Picture {
    New,
    Open,
    Save,
    CountQuest,
    Grades,
    Check,
    Settings,
    Help, // the main toolbar
    Exit,
    Update,
    Site,
    Donate,
    About, // menu only
    TypeMulti,
    TypeSingle,
    TypeText,
    TypeMatch,
    TypeOrder, // question types 0..4
    AnswerWrong,
    AnswerRight, // answer tabs
    TabQuestion,
    TabTip,
    TabTheory, // question/tip/theory tabs
    Bold,
    Italic,
    Underline,
    AlignLeft,
    AlignCenter,
    AlignRight,
    Colour,
    Font,
    AppendFormat,
};

// One picture at the given side in pixels.
QPixmap picture(Picture p, int side = 16);
QIcon icon(Picture p);
// The picture of a question type code (unknown codes: multiple choice).
QIcon typeIcon(int type);
// A strip of square pictures: a 1-pixel line first and between neighbours, each `side` square.
QPixmap pictureStrip(const QList<Picture> &pictures, int side = 16);

} // namespace qd::editor
