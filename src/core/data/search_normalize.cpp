// The search normaliser.
//
// The rewrites are defined row after row: each row replaces every occurrence of its word in the
// text the rows before it left. Done that way literally, a text is scanned once per row. Here
// one scan with an automaton of all 55 words lower-cases the text and finds every occurrence at
// once, and most occurrences are replaced in that same place without looking again: an
// occurrence that overlaps no other one, and whose replacement cannot form a word of a later
// row with the letters around it, ends up replaced by its target whatever order the rows run
// in, because no row changes anything that it or its neighbours depend on. Whether a target can
// form a later word is known from the table: for each row, the ways a later word can overlap
// its target, and the letters such a word then needs on either side. The few occurrences that
// fail the test (two words overlapping, "hemorrhage" whose target holds "hemoraj", a target
// whose neighbours complete a later word) are rewritten row by row, in a stretch of text around
// them that is wide enough for anything a rewrite writes to stay inside it; should a rewrite
// still come near the edge of its stretch, the whole text is rewritten row by row.

#include "core/data/search_index.h"

#include "core/data/drug_search.h"
#include "core/data/text_folding.h"

#include <QStringMatcher>

#include <algorithm>
#include <array>
#include <bit>
#include <type_traits>
#include <vector>

namespace search_index {

namespace {

struct Rewrite {
    const char16_t* source;
    const char16_t* target;
};

// Applied in this order; sources are lower case, with ö and ü where the German word has them.
constexpr Rewrite rewrites[] = {
    {u"fasiyit", u"fasiit"},
    {u"fasciitis", u"fasiit"},
    {u"fasciit", u"fasiit"},
    {u"miyokart", u"miyokard"},
    {u"myocardium", u"miyokard"},
    {u"myocardial", u"miyokard"},
    {u"appendisit", u"apandisit"},
    {u"appendicitis", u"apandisit"},
    {u"pancreatitis", u"pankreatit"},
    {u"pancreatit", u"pankreatit"},
    {u"peritonitis", u"peritonit"},
    {u"hepatitis", u"hepatit"},
    {u"cellulitis", u"sel\u00fclit"},
    {u"selulitis", u"sel\u00fclit"},
    {u"endocarditis", u"endokardit"},
    {u"endokarditis", u"endokardit"},
    {u"myocarditis", u"miyokardit"},
    {u"miyokarditis", u"miyokardit"},
    {u"necrotizing", u"nekrotizan"},
    {u"nekrotize", u"nekrotizan"},
    {u"embolism", u"emboli"},
    {u"embolizm", u"emboli"},
    {u"ischemia", u"iskemi"},
    {u"iskemia", u"iskemi"},
    {u"thrombosis", u"tromboz"},
    {u"trombozis", u"tromboz"},
    {u"hypertension", u"hipertansiyon"},
    {u"hypertensiyon", u"hipertansiyon"},
    {u"hemorrhage", u"hemoraji"},
    {u"hemoraj", u"hemoraji"},
    {u"bluthochdruck", u"hipertansiyon"},
    {u"herzinsuffizienz", u"kalp yetmezligi"},
    {u"herzversagen", u"kalp yetmezligi"},
    {u"vorhofflimmern", u"atriyal fibrilasyon"},
    {u"herzrhythmusst\u00f6rung", u"aritmi"},
    {u"herzrhythmusstorung", u"aritmi"},
    {u"diabetes mellitus", u"diyabet"},
    {u"niereninsuffizienz", u"bobrek yetmezligi"},
    {u"leberinsuffizienz", u"karaciger yetmezligi"},
    {u"schwangerschaft", u"gebelik"},
    {u"lungenembolie", u"pulmoner emboli"},
    {u"tiefe venenthrombose", u"derin ven trombozu"},
    {u"schlaganfall", u"inme"},
    {u"herzinfarkt", u"miyokard enfarktusu"},
    {u"blutgerinnung", u"koagulasyon"},
    {u"gerinnungshemmend", u"antikoagulan"},
    {u"heart failure", u"kalp yetmezligi"},
    {u"atrial fibrillation", u"atriyal fibrilasyon"},
    {u"renal failure", u"bobrek yetmezligi"},
    {u"kidney failure", u"bobrek yetmezligi"},
    {u"liver failure", u"karaciger yetmezligi"},
    {u"anticoagulation", u"antikoagulasyon"},
    {u"anticoagulant", u"antikoagulan"},
    {u"stroke", u"inme"},
    {u"seizure", u"nobet"},
};

constexpr int rewriteCount = int(std::size(rewrites));
static_assert(rewriteCount <= 64, "rows are kept in 64-bit masks");

// Letters a-z, the blank, "ö", and everything else.
constexpr int classCount = 29;
constexpr int otherClass = 28;

constexpr std::array<unsigned char, 128> asciiClass = [] {
    std::array<unsigned char, 128> table{};
    for (int c = 0; c < 128; ++c) {
        table[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a'
                                              : c == ' '           ? 26
                                                                   : otherClass);
    }
    return table;
}();

int classOf(char16_t lower) {
    if (lower < 0x80) {
        return asciiClass[lower];
    }
    return lower == 0x00F6 ? 27 : otherClass;
}

// Which ends of a stretch of text are cuts inside a longer text, and how close to them a
// rewrite may write before the stretch can no longer be rewritten on its own.
struct EdgeGuard {
    bool left = false;
    bool right = false;
    qsizetype units = 0;
    bool* nearEdge = nullptr;
};

// A later row's word that the text an occurrence turns into can form with the letters beside
// it: `left` must end just before that text and `right` must begin just after it (one of them
// at least is not empty).
struct Formation {
    QString left;
    QString right;
};

// One occurrence of a row's word in the lower-cased text.
struct Occurrence {
    int row;
    qsizetype start;
    qsizetype end;
};

// The automaton of all source words (Aho-Corasick, as a full transition table) and what the
// rows need to rewrite.
class RewriteTable {
public:
    RewriteTable() {
        for (int row = 0; row < rewriteCount; ++row) {
            m_sources.append(QString::fromUtf16(rewrites[row].source));
            m_targets.append(QString::fromUtf16(rewrites[row].target));
            m_matchers.emplace_back(m_sources.last());
            m_longestSource = std::max(m_longestSource, m_sources.last().size());
        }
        buildAutomaton();
        const size_t states = m_output.size();
        Q_ASSERT(states < scanHit);
        m_scan.assign(states * 32, 0);
        for (size_t state = 0; state < states; ++state) {
            for (int c = 0; c < classCount; ++c) {
                const quint16 next = m_next[state * classCount + c];
                m_scan[state * 32 + c] = next | (m_output[next] != 0 ? scanHit : 0);
            }
        }
        buildFormations();
    }

    quint16 step(quint16 state, char16_t lower) const {
        return m_next[size_t(state) * classCount + classOf(lower)];
    }
    quint64 output(quint16 state) const { return m_output[state]; }

    // The transitions for scanning: 32 entries per state, indexed by scanClass; an entry is the
    // next state, with scanHit set when a source word ends there.
    static constexpr quint16 scanHit = 0x8000;
    const quint16* scanTable() const { return m_scan.data(); }

    const QString& source(int row) const { return m_sources[row]; }
    // What an occurrence of the row becomes when nothing around it takes part.
    const QString& outcome(int row) const { return m_outcomes[row]; }
    qsizetype longestSource() const { return m_longestSource; }

    // The rows whose source stands somewhere in a lower-cased text.
    quint64 rowsIn(QStringView lowered) const {
        quint16 state = 0;
        quint64 rows = 0;
        for (const QChar unit : lowered) {
            state = step(state, unit.unicode());
            rows |= m_output[state];
        }
        return rows;
    }

    // True when the row's target may form a later row's word given the text around an
    // occurrence. Letters that belong to other occurrences (before `previousEnd`, or from
    // `nextStart` on) may still change, so a word that needs them counts as possible once the
    // letters that cannot change agree with it.
    bool mayForm(QStringView text, const Occurrence& at, qsizetype previousEnd,
                 qsizetype nextStart) const {
        for (const Formation& formation : m_formations[at.row]) {
            const QString& left = formation.left;
            const QString& right = formation.right;
            const qsizetype leftStart = at.start - left.size();
            const qsizetype rightEnd = at.end + right.size();
            if (leftStart < 0 || rightEnd > text.size()) {
                continue; // the text ends before the word could
            }
            // The fixed letters next to the occurrence first.
            const qsizetype fixedLeft = std::min(left.size(), at.start - previousEnd);
            const qsizetype fixedRight = std::min(right.size(), nextStart - at.end);
            if (text.mid(at.start - fixedLeft, fixedLeft) != QStringView(left).right(fixedLeft) ||
                text.mid(at.end, fixedRight) != QStringView(right).left(fixedRight)) {
                continue;
            }
            return true; // every letter agrees, or the rest may still change
        }
        return false;
    }

    // Applies the rows of `rows` in order to a lower-cased text, and any later row that a
    // rewrite brings in. With a guard, `nearEdge` is set when anything was written closer than
    // `guard.units` to a guarded end of the text.
    QString rewrite(QString text, quint64 rows, const EdgeGuard& guard = {}) const {
        for (int row = 0; row < rewriteCount; ++row) {
            if ((rows & (quint64(1) << row)) != 0) {
                rows |= applyRow(text, row, guard);
            }
        }
        return text;
    }

private:
    void buildAutomaton() {
        std::vector<std::array<int, classCount>> children(1);
        children[0].fill(-1);
        m_output.assign(1, 0);
        for (int row = 0; row < rewriteCount; ++row) {
            int state = 0;
            for (const QChar unit : m_sources[row]) {
                const int c = classOf(unit.unicode());
                Q_ASSERT(c != otherClass);
                if (children[state][c] < 0) {
                    children[state][c] = int(children.size());
                    children.emplace_back();
                    children.back().fill(-1);
                    m_output.push_back(0);
                }
                state = children[state][c];
            }
            m_output[state] |= quint64(1) << row;
        }
        const int states = int(children.size());
        Q_ASSERT(states < 65536);
        m_next.assign(size_t(states) * classCount, 0);
        std::vector<int> fail(states, 0);
        std::vector<int> queue;
        queue.reserve(states);
        for (int c = 0; c < classCount; ++c) {
            const int child = children[0][c];
            if (child > 0) {
                m_next[c] = quint16(child);
                queue.push_back(child);
            }
        }
        for (size_t head = 0; head < queue.size(); ++head) {
            const int state = queue[head];
            m_output[state] |= m_output[fail[state]];
            for (int c = 0; c < classCount; ++c) {
                const int child = children[state][c];
                const quint16 viaFail = m_next[size_t(fail[state]) * classCount + c];
                if (child > 0) {
                    fail[child] = viaFail;
                    m_next[size_t(state) * classCount + c] = quint16(child);
                    queue.push_back(child);
                } else {
                    m_next[size_t(state) * classCount + c] = viaFail;
                }
            }
        }
    }

    // What an occurrence of each row becomes when nothing around it takes part: its target
    // with the later rows applied to that target alone (row 29's "hemoraji" goes on to become
    // "hemorajii" by row 30), and every way a later row's word could instead reach out of that
    // text while it is being rewritten: placed at each offset where the letters they share
    // agree, what the word needs beyond the text on either side.
    void buildFormations() {
        m_formations.resize(rewriteCount);
        m_outcomes.resize(rewriteCount);
        for (int row = 0; row < rewriteCount; ++row) {
            QString text = m_targets[row];
            for (int later = row + 1; later < rewriteCount; ++later) {
                const QString& word = m_sources[later];
                for (qsizetype offset = 1 - word.size(); offset < text.size(); ++offset) {
                    const bool inside = offset >= 0 && offset + word.size() <= text.size();
                    if (inside) {
                        continue; // rewritten below, as the row would
                    }
                    bool agrees = true;
                    for (qsizetype i = std::max<qsizetype>(0, offset);
                         i < std::min(text.size(), offset + word.size()) && agrees; ++i) {
                        agrees = text.at(i) == word.at(i - offset);
                    }
                    if (agrees) {
                        const qsizetype rightStart = text.size() - offset;
                        m_formations[row].push_back(
                            {word.left(std::max<qsizetype>(0, -offset)),
                             rightStart < word.size() ? word.mid(rightStart) : QString()});
                    }
                }
                text.replace(word, m_targets[later]);
            }
            m_outcomes[row] = text;
        }
    }

    // Replaces every occurrence of the row's source, left to right, and gives the rows whose
    // source now stands around a replacement.
    quint64 applyRow(QString& text, int row, const EdgeGuard& guard) const {
        const QStringMatcher& matcher = m_matchers[size_t(row)];
        qsizetype found = matcher.indexIn(QStringView(text), 0);
        if (found < 0) {
            return 0;
        }
        const QString& target = m_targets[row];
        const qsizetype sourceSize = m_sources[row].size();
        QString out;
        out.reserve(text.size() + 8 * (target.size() - sourceSize + 1));
        QList<qsizetype> written;
        qsizetype from = 0;
        while (found >= 0) {
            out.append(QStringView(text).mid(from, found - from));
            written.append(out.size());
            out.append(target);
            from = found + sourceSize;
            found = matcher.indexIn(QStringView(text), from);
        }
        out.append(QStringView(text).mid(from));
        text = std::move(out);
        // A word that overlaps a replacement lies within the longest source's reach of it.
        quint64 brought = 0;
        const qsizetype reach = m_longestSource - 1;
        for (const qsizetype start : written) {
            const qsizetype end = start + target.size();
            if ((guard.left && start < guard.units) ||
                (guard.right && text.size() - end < guard.units)) {
                *guard.nearEdge = true;
            }
            const qsizetype low = std::max<qsizetype>(0, start - reach);
            const qsizetype high = std::min(text.size(), end + reach);
            brought |= rowsIn(QStringView(text).mid(low, high - low));
        }
        return brought;
    }

    std::vector<quint16> m_next;
    std::vector<quint16> m_scan;
    std::vector<quint64> m_output;
    QList<QString> m_sources;
    QList<QString> m_targets;
    std::vector<QStringMatcher> m_matchers;
    std::vector<std::vector<Formation>> m_formations;
    QList<QString> m_outcomes;
    qsizetype m_longestSource = 0;
};

const RewriteTable& rewriteTable() {
    static const RewriteTable table;
    return table;
}

// Feeds lower-cased text to the folding (lower-casing it again would change nothing).
void feedLowered(text_folding::FoldedText& folded, QStringView lowered, char16_t& previous) {
    folded.reserveFor(lowered.size());
    for (const QChar unit : lowered) {
        folded.feed(unit.unicode(), previous);
        previous = unit.unicode();
    }
}

// The folded text as a QString, or one byte a letter as a QByteArray.
template <class Out> Out takeFolded(text_folding::FoldedText& folded) {
    if constexpr (std::is_same_v<Out, QByteArray>) {
        return folded.takeLatin1();
    } else {
        return folded.take();
    }
}

template <class Out> Out foldLowered(QStringView lowered) {
    text_folding::FoldedText folded(lowered.size());
    char16_t previous = 0;
    feedLowered(folded, lowered, previous);
    return takeFolded<Out>(folded);
}

// The texts joined by single blanks and lower-cased in one pass, with every occurrence of a
// source word in it, ordered by start (then end).
// Trimming (step 2) is left out on purpose: no source word begins or ends with white space, so
// the rewrites find the same words, and the folding drops blanks at the ends anyway.
QString lowerAndScan(const QList<QStringView>& parts, std::vector<Occurrence>& occurrences) {
    qsizetype size = parts.isEmpty() ? 0 : parts.size() - 1;
    for (const QStringView part : parts) {
        size += part.size();
    }
    QString lowered(size, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(lowered.data());
    char16_t* out = begin;
    const RewriteTable& table = rewriteTable();
    const quint16* const scan = table.scanTable();
    unsigned state = 0;
    const auto record = [&](qsizetype end) {
        for (quint64 rows = table.output(quint16(state)); rows != 0; rows &= rows - 1) {
            const int row = std::countr_zero(rows);
            occurrences.push_back({row, end - table.source(row).size(), end});
        }
    };
    bool first = true;
    for (const QStringView part : parts) {
        if (!first) {
            *out++ = u' ';
            const unsigned next = scan[(state << 5) | 26];
            state = next & ~unsigned(RewriteTable::scanHit);
            if (next & RewriteTable::scanHit) {
                record(out - begin);
            }
        }
        first = false;
        const char16_t* from = part.utf16();
        const char16_t* const stop = from + part.size();
        for (; from != stop; ++from) {
            const char16_t unit = *from;
            const char16_t lower =
                unit < 0x80 ? text_folding::asciiLower[unit] : text_folding::lowerUnit(unit);
            *out++ = lower;
            const unsigned next = scan[(state << 5) | unsigned(classOf(lower))];
            state = next & ~unsigned(RewriteTable::scanHit);
            if (Q_UNLIKELY(next & RewriteTable::scanHit)) {
                record(out - begin);
            }
        }
    }
    std::sort(occurrences.begin(), occurrences.end(), [](const Occurrence& a, const Occurrence& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    return lowered;
}

// How an occurrence is rewritten.
enum class Handling {
    onTheSpot, // replaced by its row's outcome where it stands
    inStretch, // rewritten row by row with the text around it
    covered,   // inside an occurrence of an earlier row, which replaces it whole
};

// The stretches of text to rewrite row by row, ordered and disjoint, and the handling of each
// occurrence.
struct Plan {
    std::vector<std::pair<qsizetype, qsizetype>> stretches;
    std::vector<Handling> handling;
};

Plan plan(QStringView text, const std::vector<Occurrence>& occurrences, qsizetype margin) {
    const RewriteTable& table = rewriteTable();
    const size_t count = occurrences.size();
    Plan result;
    result.handling.assign(count, Handling::onTheSpot);
    // An occurrence inside one of an earlier row is gone before its own row runs.
    const qsizetype longest = table.longestSource();
    for (size_t i = 0; i < count; ++i) {
        const Occurrence& at = occurrences[i];
        const auto covers = [&at](const Occurrence& other) {
            return other.row < at.row && other.start <= at.start && other.end >= at.end;
        };
        for (size_t j = i; j-- > 0 && occurrences[j].start > at.end - longest - 1;) {
            if (covers(occurrences[j])) {
                result.handling[i] = Handling::covered;
            }
        }
        for (size_t j = i + 1; j < count && occurrences[j].start == at.start; ++j) {
            if (covers(occurrences[j])) {
                result.handling[i] = Handling::covered;
            }
        }
    }
    // Any other occurrence is replaced on the spot when it overlaps none and what it turns into
    // can form no later word with the letters around it.
    std::vector<size_t> kept;
    kept.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (result.handling[i] != Handling::covered) {
            kept.push_back(i);
        }
    }
    qsizetype previousEnd = 0; // the furthest end of the occurrences before
    for (size_t k = 0; k < kept.size(); ++k) {
        const Occurrence& at = occurrences[kept[k]];
        const qsizetype nextStart =
            k + 1 < kept.size() ? occurrences[kept[k + 1]].start : text.size();
        const bool overlaps = at.start < previousEnd || nextStart < at.end;
        if (overlaps || table.mayForm(text, at, previousEnd, nextStart)) {
            result.handling[kept[k]] = Handling::inStretch;
        }
        previousEnd = std::max(previousEnd, at.end);
    }
    // Stretches around those, merged, and widened over every occurrence that comes within the
    // margin of one, so that nothing is written near a stretch's ends.
    bool grown = true;
    while (grown) {
        grown = false;
        std::vector<std::pair<qsizetype, qsizetype>> stretches;
        for (const size_t i : kept) {
            if (result.handling[i] != Handling::inStretch) {
                continue;
            }
            const qsizetype start = std::max<qsizetype>(0, occurrences[i].start - margin);
            const qsizetype end = std::min(text.size(), occurrences[i].end + margin);
            // Occurrences ordered by start give stretches ordered by start.
            if (!stretches.empty() && start <= stretches.back().second) {
                stretches.back().second = std::max(stretches.back().second, end);
            } else {
                stretches.emplace_back(start, end);
            }
        }
        size_t s = 0;
        for (size_t k = 0; k < kept.size() && !stretches.empty(); ++k) {
            const Occurrence& at = occurrences[kept[k]];
            while (s < stretches.size() && stretches[s].second + margin <= at.start) {
                ++s;
            }
            if (s < stretches.size() && result.handling[kept[k]] == Handling::onTheSpot &&
                at.end + margin > stretches[s].first) {
                result.handling[kept[k]] = Handling::inStretch;
                grown = true;
            }
        }
        result.stretches = std::move(stretches);
    }
    return result;
}

} // namespace

QString corNormalize(QStringView lowered) {
    const RewriteTable& table = rewriteTable();
    const quint64 rows = table.rowsIn(lowered);
    if (rows == 0) {
        return lowered.toString();
    }
    return table.rewrite(lowered.toString(), rows);
}

namespace {

template <class Out> Out normalizeJoined(const QList<QStringView>& parts) {
    const RewriteTable& table = rewriteTable();
    std::vector<Occurrence> occurrences;
    const QString lowered = lowerAndScan(parts, occurrences);
    if (occurrences.empty()) {
        return foldLowered<Out>(lowered);
    }
    const QStringView text(lowered);
    const qsizetype guardUnits = table.longestSource();
    const Plan work = plan(text, occurrences, guardUnits);

    text_folding::FoldedText folded(lowered.size() + lowered.size() / 8);
    char16_t previous = 0;
    qsizetype done = 0;
    size_t stretch = 0;
    for (size_t i = 0; i <= occurrences.size(); ++i) {
        // Stretches that begin before this occurrence (or all that remain, at the end).
        while (stretch < work.stretches.size() &&
               (i == occurrences.size() || work.stretches[stretch].first <= occurrences[i].start)) {
            const auto [start, end] = work.stretches[stretch++];
            feedLowered(folded, text.mid(done, start - done), previous);
            const QStringView piece = text.mid(start, end - start);
            bool nearEdge = false;
            const EdgeGuard guard{start > 0, end < text.size(), guardUnits, &nearEdge};
            const QString rewritten = table.rewrite(piece.toString(), table.rowsIn(piece), guard);
            if (nearEdge) {
                return foldLowered<Out>(table.rewrite(lowered, table.rowsIn(text)));
            }
            feedLowered(folded, rewritten, previous);
            done = end;
        }
        if (i == occurrences.size()) {
            break;
        }
        if (work.handling[i] == Handling::onTheSpot) {
            const Occurrence& at = occurrences[i];
            feedLowered(folded, text.mid(done, at.start - done), previous);
            feedLowered(folded, table.outcome(at.row), previous);
            done = at.end;
        }
    }
    feedLowered(folded, text.mid(done), previous);
    return takeFolded<Out>(folded);
}

} // namespace

QString corSearchNormalizeJoined(const QList<QStringView>& parts) {
    return normalizeJoined<QString>(parts);
}

QByteArray corSearchNormalizeJoinedLatin1(const QList<QStringView>& parts) {
    return normalizeJoined<QByteArray>(parts);
}

QString corSearchNormalize(QStringView text) {
    return corSearchNormalizeJoined(QList<QStringView>{text});
}

} // namespace search_index
