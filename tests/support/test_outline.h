#pragma once
// A test document in one line per question, so that a whole test can be compared at a glance.
#include "platform/xml/xml.h"

#include <QString>
#include <QStringList>

namespace fixture {

// The plain text of an RTF element.
QString plain(const qd::xml::Node &n);

// The questions as "question|answer*|answer|..." (* marks right answers), with "|point" after
// them when `withPoints`.
QStringList outline(const qd::xml::Document &doc, bool withPoints = false);

} // namespace fixture
