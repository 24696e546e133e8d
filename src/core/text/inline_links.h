#pragma once

#include <QList>
#include <QString>

#include <optional>

// The inline link mark-up of texts: "[label](type:target)". The label is one or more characters
// other than "]", the reference one or more characters other than ")"; nothing is escaped. The
// type is the reference's text before its first ":", the target everything after it.
namespace inline_links {

enum class LinkType { drug, calc, wizard, exam, checklist, flowchart, other };

// The type of a type word; `other` for words outside the table.
LinkType linkTypeOf(const QString& typeWord);

// True for the types that the platform gate withholds: calc, drug, wizard, exam, checklist.
bool isGatedLinkType(const QString& typeWord);

// The type word of a reference: its text before the first ":", the whole reference without one.
QString typeWordOf(const QString& reference);

// The target of a reference: everything after the first ":", nothing without one.
std::optional<QString> targetOf(const QString& reference);

// True when the target is one or more of a-z, 0-9, "_" and "-" (the whole text).
bool isValidTarget(const QString& target);

// One piece of a text: plain text, or a link with its label and reference.
struct Segment {
    bool isLink = false;
    QString text;      // the plain text, or the link's label
    QString reference; // links only: "type:target" as written

    bool operator==(const Segment&) const = default;
};

// The text cut into plain pieces and links, left to right. Malformed mark-up (an unclosed
// bracket or parenthesis) stays in the plain pieces. A text without links is one plain piece
// (none when the text is empty).
QList<Segment> parse(const QString& text);

// The length of the link mark-up that begins at `position` of the text, or 0 when no link begins
// there. Only a link of at most 4096 characters is seen, so a text that opens a bracket and
// never closes it costs no more.
qsizetype linkLengthAt(const QString& text, qsizetype position);

// The route that a link opens, or nothing: a reference without ":" or with an invalid target,
// or a type outside the table. Gate and calculator checks are the caller's.
std::optional<QString> routeFor(const QString& reference);

} // namespace inline_links
