/*
 * Decides whether an edit of a number field stands, given the texts before and after it.
 * judgeChange isolates the inserted stretch, strips its outer blanks and tests what remains with
 * acceptsAll; the answer carries the text and cursor to use next.
 */
#include "core/text/number_input.h"

#include "core/text/text_rules.h"

#include <algorithm>

namespace number_input {

bool accepts(QChar c, Characters kind) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
        return true;
    }
    return kind == Characters::decimal && (c == QLatin1Char('.') || c == QLatin1Char(','));
}

bool acceptsAll(QStringView text, Characters kind) {
    return std::all_of(text.begin(), text.end(), [kind](QChar c) { return accepts(c, kind); });
}

Change judgeChange(const QString& before, const QString& after, int cursor, Characters kind,
                   int maxLength) {
    // What was inserted lies between the longest common start and end of the two texts; the
    // characters outside it were already there.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before.at(head) == after.at(head)) {
        ++head;
    }
    qsizetype tail = 0;
    // Stopping at shorter - head keeps the two common parts from overlapping: "11" to "111" has
    // head 2 and tail 0, so one "1" counts as inserted.
    while (tail < shorter - head &&
           before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail)) {
        ++tail;
    }
    QStringView inserted = QStringView(after).mid(head, after.size() - head - tail);
    const Change refused{false, before, int(std::min(qsizetype(cursor), before.size()))};
    // A pure deletion passes without a character or length check.
    if (inserted.isEmpty()) {
        return {true, after, cursor};
    }
    qsizetype lead = 0;
    while (lead < inserted.size() && text_rules::isBlankChar(inserted.at(lead))) {
        ++lead;
    }
    qsizetype trail = 0;
    while (trail < inserted.size() - lead &&
           text_rules::isBlankChar(inserted.at(inserted.size() - 1 - trail))) {
        ++trail;
    }
    const QStringView core = inserted.mid(lead, inserted.size() - lead - trail);
    if (!acceptsAll(core, kind)) {
        return refused;
    }
    QString kept = after;
    int keptCursor = cursor;
    // Pasting " 12 " after "5" gives "512" with the cursor at 1 + 2 = 3, behind the inserted
    // digits.
    if (core.size() != inserted.size()) {
        kept = after.left(head) + core.toString() + after.right(tail);
        keptCursor = int(head + core.size());
    }
    // A text already over the limit can still be edited as long as it does not grow.
    if (kept.size() > maxLength && kept.size() > before.size()) {
        return refused;
    }
    return {true, kept, keptCursor};
}

} // namespace number_input
