/*
 * Holds the hand-written checks for ids, ATC codes and barcodes to the regular expressions they
 * replace. forms() pairs each check with its pattern, and expectAlike() demands the same answer
 * from both for a given text. The test feeds it exhaustive short texts, random longer ones and
 * texts around the length limits.
 */
#include "core/text/code_forms.h"

#include "core/services/content_bundle_parser.h"
#include "core/text/text_rules.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

namespace core_code_forms_test {

namespace {

// Each form beside the pattern it stands for, as the whole-text patterns of text_rules match it.
struct Form {
    const char* name;
    QRegularExpression pattern;
    std::function<bool(QStringView)> test;
};

std::vector<Form> forms() {
    // The cap goes into both the pattern and the check, so the two cannot drift apart when the
    // limit changes.
    const int cap = ContentBundleParser::maxIdLength;
    return {
        {"id", text_rules::wholeTextPattern(QStringLiteral("[a-z0-9_-]{1,%1}").arg(cap)),
         [cap](QStringView text) {
             return code_forms::isId(text, cap);
         }},
        {"ATC code",
         text_rules::wholeTextPattern(QStringLiteral("[A-Z][0-9]{2}([A-Z]{1,2}[0-9]{0,2})?")),
         code_forms::isAtcCode},
        {"barcode", text_rules::wholeTextPattern(QStringLiteral("[0-9]{8,14}")),
         code_forms::isBarcode},
    };
}

void expectAlike(const std::vector<Form>& all, const QString& text) {
    for (const Form& form : all) {
        EXPECT_EQ(form.test(text), text_rules::matchesWhole(form.pattern, text))
            << form.name << ": \"" << text.toStdString() << "\"";
    }
}

// Every text of up to `length` characters of `alphabet`.
void everyText(const QString& alphabet, int length, const std::function<void(const QString&)>& f) {
    // One text is grown and cut back in place. Each call reports the current text first, so the
    // empty text is included, and chop(1) restores it for the next character.
    QString text;
    const std::function<void()> grow = [&]() {
        f(text);
        if (text.size() == length) {
            return;
        }
        for (const QChar c : alphabet) {
            text.append(c);
            grow();
            text.chop(1);
        }
    };
    grow();
}

} // namespace

TEST(CodeForms, EachFormAcceptsWhatItsPatternMatches) {
    const std::vector<Form> all = forms();
    // The edges of every class, their neighbours, letters and digits of other scripts, blanks,
    // a surrogate pair and a lone surrogate.
    const QString edges = QStringLiteral("AZaz09_-@[`{/:") + QChar(0x0663) + QChar(0xFF21) +
                          QChar(0x0130) + QStringLiteral(" \n");
    // left(14) takes the ASCII part of edges; with the two added characters that makes 16, so up
    // to four places give 1 + 16 + 256 + 4096 + 65536 = 69905 texts.
    everyText(edges.left(14) + QChar(0x0663) + QChar(0xFF21), 4,
              [&](const QString& text) { expectAlike(all, text); });
    // Eight places go one beyond the longest ATC form, such as A00AA00, and just reach the
    // shortest barcode.
    everyText(QStringLiteral("A0a-"), 8, [&](const QString& text) { expectAlike(all, text); });
    // A fixed seed makes a failing text come up again on the next run.
    QRandomGenerator random(20240601);
    const QString tail = QStringLiteral("\U0001F48A") + QChar(0xD83D);
    for (int i = 0; i < 20000; ++i) {
        QString text;
        const int length = int(random.bounded(20));
        for (int k = 0; k < length; ++k) {
            // The 3 counts the UTF-16 units of tail: two for the pair and one for the lone
            // surrogate. Units are drawn singly, so halves of the pair also turn up apart.
            text.append((edges + tail).at(qsizetype(random.bounded(quint32(edges.size() + 3)))));
        }
        expectAlike(all, text);
    }
    // 7, 8, 14 and 15 lie around the barcode's limits, 127 to 129 around an id of 128 characters.
    for (const int length : {1, 7, 8, 14, 15, 127, 128, 129}) {
        expectAlike(all, QString(length, u'7'));
        expectAlike(all, QString(length, u'a'));
        // Puts a digit of another script in the last place while keeping the total length; for
        // length 1 it stands alone.
        expectAlike(all, QString(length - 1, u'b') + QChar(0x0663));
    }
}

} // namespace core_code_forms_test
