/*
 * Finds inline links in a text and turns their references into routes. parse and linkLengthAt
 * share one link pattern: the first splits a whole text, the second measures a link at one
 * position. routeFor cuts a reference at its first colon, checks the target, then picks a path by
 * type. Both patterns are static locals, built on first use and kept for later calls.
 */
#include "core/text/inline_links.h"

#include "core/text/shared_pattern.h"
#include "core/text/text_rules.h"

#include <QRegularExpression>

namespace inline_links {

namespace {

const QRegularExpression& linkPattern() {
    static const QRegularExpression pattern =
        text_rules::sharedPattern(QStringLiteral("\\[([^\\]]+)\\]\\(([^)]+)\\)"));
    return pattern;
}

const QRegularExpression& targetPattern() {
    static const QRegularExpression pattern =
        text_rules::wholeTextPattern(QStringLiteral("[a-z0-9_-]+"));
    return pattern;
}

} // namespace

LinkType linkTypeOf(const QString& typeWord) {
    if (typeWord == QLatin1String("drug")) {
        return LinkType::drug;
    }
    if (typeWord == QLatin1String("calc")) {
        return LinkType::calc;
    }
    if (typeWord == QLatin1String("wizard")) {
        return LinkType::wizard;
    }
    if (typeWord == QLatin1String("exam")) {
        return LinkType::exam;
    }
    if (typeWord == QLatin1String("checklist")) {
        return LinkType::checklist;
    }
    if (typeWord == QLatin1String("flowchart")) {
        return LinkType::flowchart;
    }
    return LinkType::other;
}

bool isGatedLinkType(const QString& typeWord) {
    // The switch lists each LinkType without a default, so a compiler can warn when a new type has
    // no decision here.
    switch (linkTypeOf(typeWord)) {
    case LinkType::drug:
    case LinkType::calc:
    case LinkType::wizard:
    case LinkType::exam:
    case LinkType::checklist:
        return true;
    case LinkType::flowchart:
    case LinkType::other:
        return false;
    }
    return false;
}

QString typeWordOf(const QString& reference) {
    const qsizetype colon = reference.indexOf(QLatin1Char(':'));
    return colon < 0 ? reference : reference.left(colon);
}

std::optional<QString> targetOf(const QString& reference) {
    const qsizetype colon = reference.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        return std::nullopt;
    }
    // "drug:" gives an empty target rather than no value, and "drug:a:b" gives "a:b";
    // isValidTarget refuses both.
    return reference.mid(colon + 1);
}

bool isValidTarget(const QString& target) {
    return text_rules::matchesWhole(targetPattern(), target);
}

QList<Segment> parse(const QString& text) {
    QList<Segment> segments;
    qsizetype last = 0;
    auto it = linkPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // The test keeps empty plain pieces out when a link opens the text or follows another
        // directly. "a[b](c:d)" gives "a" and the link, whose end, 9, is the text's size, so no
        // tail is added.
        if (match.capturedStart() > last) {
            segments.append({false, text.mid(last, match.capturedStart() - last), {}});
        }
        segments.append({true, match.captured(1), match.captured(2)});
        last = match.capturedEnd();
    }
    if (last < text.size()) {
        segments.append({false, text.mid(last), {}});
    }
    return segments;
}

qsizetype linkLengthAt(const QString& text, qsizetype position) {
    constexpr qsizetype window = 4096;
    if (position < 0 || position >= text.size() || text.at(position) != QLatin1Char('[')) {
        return 0;
    }
    const QStringView view = QStringView(text).mid(position, window);
    // Anchoring ties the match to the bracket at position. In "[x] [a](b:c)" at 0 a free search
    // would find the link at 4 and return its length for a bracket that opens none.
    const QRegularExpressionMatch match = linkPattern().match(
        view, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    return match.hasMatch() ? match.capturedLength() : 0;
}

std::optional<QString> routeFor(const QString& reference) {
    const std::optional<QString> target = targetOf(reference);
    // The check runs before the target is joined to a path, so a slash or dot in it never reaches
    // the route: "drug:a/b" gives none.
    if (!target || !isValidTarget(*target)) {
        return std::nullopt;
    }
    switch (linkTypeOf(typeWordOf(reference))) {
    case LinkType::drug:
        return QStringLiteral("/drugs/") + *target;
    case LinkType::calc:
        return QStringLiteral("/calc/") + *target;
    case LinkType::wizard:
    // Exams open under the wizard path, so "exam:a" and "wizard:a" give the same route.
    case LinkType::exam:
        return QStringLiteral("/assistants/wizard/") + *target;
    case LinkType::checklist:
        return QStringLiteral("/assistants/checklist/") + *target;
    case LinkType::flowchart:
        return QStringLiteral("/flowcharts/") + *target;
    case LinkType::other:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace inline_links
