// The search normaliser. The rewrites run as their table says, row after row, but a row is
// applied only when its word may be in the text: one scan with an automaton of all 55 words
// finds the rows present while the text is lower-cased, and after a row has rewritten the text
// only the stretches around what it wrote are scanned again for words of later rows (no other
// place can have gained one). A text without any of the words is lower-cased and folded in two
// passes and never rewritten.

#include "core/data/search_index.h"

#include "core/data/drug_search.h"
#include "core/data/text_folding.h"

#include <QStringMatcher>

#include <array>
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
static_assert(rewriteCount <= 64, "rows present are kept in a 64-bit mask");

// Letters a-z, the blank, "ö", and everything else.
constexpr int classCount = 29;
constexpr int otherClass = 28;

int classOf(char16_t lower) {
    if (lower >= u'a' && lower <= u'z') {
        return lower - u'a';
    }
    if (lower == u' ') {
        return 26;
    }
    if (lower == 0x00F6) {
        return 27;
    }
    return otherClass;
}

// The automaton of all source words (Aho-Corasick, as a full transition table) and what the
// rows need to rewrite.
class RewriteTable {
public:
    RewriteTable() {
        std::vector<std::array<int, classCount>> children(1);
        children[0].fill(-1);
        m_output.assign(1, 0);
        for (int row = 0; row < rewriteCount; ++row) {
            const QString source = QString::fromUtf16(rewrites[row].source);
            m_sources.append(source);
            m_targets.append(QString::fromUtf16(rewrites[row].target));
            m_matchers.emplace_back(source);
            m_longestSource = std::max(m_longestSource, source.size());
            int state = 0;
            for (const QChar unit : source) {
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

    quint16 step(quint16 state, char16_t lower) const {
        return m_next[size_t(state) * classCount + classOf(lower)];
    }
    quint64 output(quint16 state) const { return m_output[state]; }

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

    // Applies the rows of `rows` in order to a lower-cased text, and any later row that a
    // rewrite brings in.
    QString rewrite(QString text, quint64 rows) const {
        for (int row = 0; row < rewriteCount; ++row) {
            if ((rows & (quint64(1) << row)) != 0) {
                rows |= applyRow(text, row);
            }
        }
        return text;
    }

private:
    // Replaces every occurrence of the row's source, left to right, and gives the rows whose
    // source now stands around a replacement.
    quint64 applyRow(QString& text, int row) const {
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
            const qsizetype low = std::max<qsizetype>(0, start - reach);
            const qsizetype high = std::min(text.size(), start + target.size() + reach);
            brought |= rowsIn(QStringView(text).mid(low, high - low));
        }
        return brought;
    }

    std::vector<quint16> m_next;
    std::vector<quint64> m_output;
    QList<QString> m_sources;
    QList<QString> m_targets;
    std::vector<QStringMatcher> m_matchers;
    qsizetype m_longestSource = 0;
};

const RewriteTable& rewriteTable() {
    static const RewriteTable table;
    return table;
}

// The folding of a text that is lower case already (lower-casing it again changes nothing).
QString foldLowered(QStringView lowered) {
    text_folding::FoldedText folded(lowered.size());
    char16_t previous = 0;
    for (const QChar unit : lowered) {
        folded.feed(unit.unicode(), previous);
        previous = unit.unicode();
    }
    return folded.take();
}

// The texts joined by single blanks and lower-cased in one pass, with the rows found in them.
// Trimming (step 2) is left out on purpose: no source word begins or ends with white space, so
// the rewrites find the same words, and the folding drops blanks at the ends anyway.
QString lowerAndScan(const QList<QStringView>& parts, quint64& rows) {
    qsizetype size = parts.isEmpty() ? 0 : parts.size() - 1;
    for (const QStringView part : parts) {
        size += part.size();
    }
    QString lowered(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(lowered.data());
    const RewriteTable& table = rewriteTable();
    quint16 state = 0;
    quint64 found = 0;
    bool first = true;
    for (const QStringView part : parts) {
        if (!first) {
            *out++ = u' ';
            state = table.step(state, u' ');
            found |= table.output(state);
        }
        first = false;
        for (const QChar unit : part) {
            const char16_t lower = text_folding::lowerUnit(unit.unicode());
            *out++ = lower;
            state = table.step(state, lower);
            found |= table.output(state);
        }
    }
    rows = found;
    return lowered;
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

QString corSearchNormalizeJoined(const QList<QStringView>& parts) {
    quint64 rows = 0;
    QString lowered = lowerAndScan(parts, rows);
    if (rows != 0) {
        lowered = rewriteTable().rewrite(std::move(lowered), rows);
    }
    return foldLowered(lowered);
}

QString corSearchNormalize(QStringView text) {
    return corSearchNormalizeJoined(QList<QStringView>{text});
}

} // namespace search_index
