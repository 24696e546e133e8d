#pragma once

// The character steps of the search folding (drug_search::normalizeDrugSearchText), shared by
// the folding itself and by the search normaliser, which runs them in the same pass as its scan
// for rewrite words. Internal to core/data.

#include "core/text/text_rules.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <algorithm>
#include <array>

namespace text_folding {

// What a lower-cased UTF-16 unit becomes; values below 0x20 are the special cases.
inline constexpr char16_t breakWord = 0;    // ends a word: a blank at most
inline constexpr char16_t dropUnit = 1;     // vanishes without breaking the word (®, ™)
inline constexpr char16_t sharpS = 2;       // becomes "ss"
inline constexpr char16_t combiningDot = 3; // joins a preceding i, else breaks the word

// Lower case of an ASCII unit.
inline constexpr std::array<char16_t, 128> asciiLower = [] {
    std::array<char16_t, 128> table{};
    for (int c = 0; c < 128; ++c) {
        table[c] = char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    return table;
}();

// The folding of an ASCII unit: its lower-case letter or digit, else breakWord.
inline constexpr std::array<char16_t, 128> asciiFold = [] {
    std::array<char16_t, 128> table{};
    for (int c = 0; c < 128; ++c) {
        const int lower = c >= 'A' && c <= 'Z' ? c + 32 : c;
        table[c] = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')
                       ? char16_t(lower)
                       : breakWord;
    }
    return table;
}();

// The simple lower case of a unit. A surrogate stays itself: every code point beyond the first
// plane keeps its plane when lower-cased, so it folds to a word break either way.
inline char16_t lowerUnit(char16_t unit) {
    if (unit < 0x80) {
        return asciiLower[unit];
    }
    return char16_t(text_rules::lowerCodePoint(unit));
}

// The folding of an already lower-cased unit.
inline char16_t foldLower(char16_t lower) {
    if (lower < 0x80) {
        return asciiFold[lower];
    }
    switch (lower) {
    case 0x0131: // dotless i
    case 0x00EE: // î
        return u'i';
    case 0x011F: // ğ
        return u'g';
    case 0x00FC: // ü
    case 0x00FB: // û
        return u'u';
    case 0x015F: // ş
        return u's';
    case 0x00F6: // ö
        return u'o';
    case 0x00E7: // ç
        return u'c';
    case 0x00E2: // â
    case 0x00E4: // ä
        return u'a';
    case 0x00DF: // ß
        return sharpS;
    case 0x00AE: // ®
    case 0x2122: // ™
        return dropUnit;
    case 0x0307:
        return combiningDot;
    default:
        return breakWord;
    }
}

// Collects folded letters: single blanks between words, none at either end. Room for what a
// piece of text can add is made once per piece (reserveFor), not per letter.
class FoldedText {
public:
    explicit FoldedText(qsizetype sizeHint) : m_text(sizeHint + 8, Qt::Uninitialized) {
        m_data = reinterpret_cast<char16_t*>(m_text.data());
    }

    // Makes room for feeding `units` more units: each adds at most two (a blank and a letter,
    // or "ss").
    void reserveFor(qsizetype units) {
        const qsizetype needed = m_size + 2 * units + 2;
        if (needed > m_text.size()) {
            m_text.resize(std::max(needed, m_text.size() * 2));
            m_data = reinterpret_cast<char16_t*>(m_text.data());
        }
    }

    // Feeds one lower-cased unit; `previous` is the lower-cased unit before it in the text (0
    // at the start).
    void feed(char16_t lower, char16_t previous) {
        if (lower < 0x80) {
            const char16_t folded = asciiFold[lower];
            if (folded != breakWord) {
                letter(folded);
            } else {
                m_pendingBlank = true;
            }
            return;
        }
        feedOther(lower, previous);
    }

    // The units collected so far (a blank still pending is not among them).
    qsizetype size() const { return m_size; }

    // The folded text, holding no more memory than it needs: the room made for the worst case
    // (twice the input) would otherwise stay with the text for as long as it is kept.
    QString take() {
        m_text.truncate(m_size);
        m_text.squeeze();
        return std::move(m_text);
    }

    // The same as one byte a letter: a folded text holds only a-z, 0-9 and blanks, so its
    // Latin-1 form is exact and takes half the room.
    QByteArray takeLatin1() {
        QByteArray out(m_size, Qt::Uninitialized);
        char* to = out.data();
        for (qsizetype i = 0; i < m_size; ++i) {
            to[i] = char(m_data[i]);
        }
        m_text = QString();
        m_data = nullptr;
        m_size = 0;
        return out;
    }

private:
    void letter(char16_t c) {
        if (m_pendingBlank) {
            m_pendingBlank = false;
            if (m_size > 0) {
                m_data[m_size++] = u' ';
            }
        }
        m_data[m_size++] = c;
    }

    void feedOther(char16_t lower, char16_t previous) {
        const char16_t folded = foldLower(lower);
        if (folded >= 0x20) {
            letter(folded);
        } else if (folded == breakWord) {
            m_pendingBlank = true;
        } else if (folded == sharpS) {
            letter(u's');
            letter(u's');
        } else if (folded == combiningDot) {
            // "i" + U+0307 is one "i"; the dotless i has become "i" before this step.
            if (previous != u'i' && previous != 0x0131) {
                m_pendingBlank = true;
            }
        }
        // dropUnit: nothing at all
    }

    QString m_text;
    char16_t* m_data = nullptr;
    qsizetype m_size = 0;
    bool m_pendingBlank = false;
};

} // namespace text_folding
