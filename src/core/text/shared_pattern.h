#pragma once

#include <QRegularExpression>
#include <QString>

namespace text_rules {

// A pattern compiled at once, so that one object may be shared by threads: a pattern compiles
// itself at its first match otherwise, writing to the object, and two threads matching it
// first at the same time can each see it not yet compiled ("invalid"). Every pattern kept in
// a static is made here or by wholeTextPattern (which compiles at once too).
QRegularExpression sharedPattern(const QString& pattern,
                                 QRegularExpression::PatternOptions options = {});

} // namespace text_rules
