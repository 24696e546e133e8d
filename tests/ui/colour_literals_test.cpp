// Colours live in the theme: no file of src/ui outside src/ui/theme/ writes a colour of its own
// (a hex string "#rrggbb", an ARGB number 0xAARRGGBB, QColor(r, g, b), a Qt::GlobalColor
// constant such as Qt::white, rgb() or a named colour in a style sheet). A colour a screen or
// widget needs is a named colour or accent of AppTheme, with a light and a dark value, so a
// theme change reaches it. Qt::transparent (no paint at all) is not a colour and stays allowed.

#include "support/source_files.h"
#include "ui/theme/app_theme.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace ui_colour_literals_test {

namespace {

// The source with every comment replaced by spaces (line breaks kept, so line numbers hold);
// string and character literals stay, since style sheets are written in them.
QString withoutComments(const QString& source) {
    QString out = source;
    enum class State { code, lineComment, blockComment, string, character };
    State state = State::code;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        const QChar next = i + 1 < out.size() ? out.at(i + 1) : QChar();
        switch (state) {
        case State::code:
            if (c == u'/' && next == u'/') {
                state = State::lineComment;
                out[i] = u' ';
            } else if (c == u'/' && next == u'*') {
                state = State::blockComment;
                out[i] = u' ';
                out[++i] = u' ';
            } else if (c == u'"') {
                state = State::string;
            } else if (c == u'\'') {
                state = State::character;
            }
            break;
        case State::lineComment:
            if (c == u'\n') {
                state = State::code;
            } else {
                out[i] = u' ';
            }
            break;
        case State::blockComment:
            if (c == u'*' && next == u'/') {
                state = State::code;
                out[i] = u' ';
                out[++i] = u' ';
            } else if (c != u'\n') {
                out[i] = u' ';
            }
            break;
        case State::string:
        case State::character:
            if (c == u'\\') {
                ++i;
            } else if ((state == State::string && c == u'"') ||
                       (state == State::character && c == u'\'') || c == u'\n') {
                state = State::code;
            }
            break;
        }
    }
    return out;
}

const QString kNamedColours = QStringLiteral(
    "white|black|red|green|blue|yellow|orange|purple|gray|grey|silver|navy|teal|maroon|olive|"
    "lime|aqua|cyan|magenta|fuchsia|pink|brown|gold|indigo|violet");

// The ways a colour is written in C++ and in a Qt style sheet.
const QList<QRegularExpression>& colourPatterns() {
    static const QList<QRegularExpression> patterns{
        // "#rgb", "#rgba", "#rrggbb", "#aarrggbb"
        QRegularExpression(QStringLiteral(
            R"(#(?:[0-9A-Fa-f]{8}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{3,4})(?![0-9A-Za-z_]))")),
        // 0xRRGGBB and 0xAARRGGBB numbers
        QRegularExpression(QStringLiteral(R"(\b0[xX](?:[0-9A-Fa-f]{8}|[0-9A-Fa-f]{6})[uUlL]*\b)")),
        // QColor(0, 0, 0), QColor(0x..), QColor("...")
        QRegularExpression(QStringLiteral(R"(\bQColor\s*[({]\s*(?:[-+]?[0-9.]|"))")),
        QRegularExpression(QStringLiteral(R"(\bQColor\s+\w+\s*[({]\s*(?:[-+]?[0-9.]|"))")),
        // QColor::fromRgb(0, ...), fromRgbF, fromHsl, fromHsv, fromCmyk, qRgb(), qRgba()
        QRegularExpression(QStringLiteral(
            R"(\b(?:fromRgbF?|fromRgba64|fromHs[lv]F?|fromCmykF?)\s*\(\s*[-+]?[0-9.])")),
        QRegularExpression(QStringLiteral(R"(\bqRgba?\s*\()")),
        // Qt::white and the other global colours (Qt::transparent is no colour)
        QRegularExpression(QStringLiteral(
            R"(\bQt::(?:white|black|red|darkRed|green|darkGreen|blue|darkBlue|cyan|darkCyan|)"
            R"(magenta|darkMagenta|yellow|darkYellow|gray|darkGray|lightGray|color0|color1)\b)")),
        // rgb() and rgba() in a style sheet
        QRegularExpression(QStringLiteral(R"(\brgba?\s*\()")),
        // a named colour as a style-sheet value
        QRegularExpression(
            QStringLiteral(R"(\b(?:color|background|background-color|border|border-[a-z-]+|)"
                           R"(outline|selection-[a-z-]+|gridline-color)\s*:\s*[^;"{}]*\b(?:)") +
            kNamedColours + QStringLiteral(R"()\b)")),
    };
    return patterns;
}

// The lines of `source` that write a colour, as "line: text".
QStringList colourLiteralLines(const QString& source) {
    QStringList found;
    const QStringList lines = withoutComments(source).split(u'\n');
    const QStringList original = source.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        for (const QRegularExpression& pattern : colourPatterns()) {
            if (pattern.match(lines.at(i)).hasMatch()) {
                found << QStringLiteral("%1: %2").arg(i + 1).arg(original.at(i).trimmed());
                break;
            }
        }
    }
    return found;
}

TEST(ColourLiterals, TheScanFindsEveryWayOfWritingAColour) {
    struct Case {
        const char* line;
        bool colour;
    };
    const Case cases[] = {
        {R"(label->setStyleSheet("color: #1a2b3c;");)", true},
        {R"(label->setStyleSheet("color: #fff;");)", true},
        {R"(QColor c("#80FF0000");)", true},
        {R"(QColor c("red");)", true},
        {R"(const QColor c = QColor::fromRgba(0xFF2B6CB0);)", true},
        {R"(constexpr quint32 amber = 0xFFB7791F;)", true},
        {R"(QColor c(QRgb(0x805AD5));)", true},
        {R"(painter.setBrush(QColor(0, 0, 0, 30));)", true},
        {R"(QColor shadow(0, 0, 0);)", true},
        {R"(const QColor c{12, 34, 56};)", true},
        {R"(QColor::fromRgbF(0, 0, 0, 0.2);)", true},
        {R"(painter.setPen(Qt::white);)", true},
        {R"(AppTheme::mix(accent, Qt::black, 0.15);)", true},
        {R"(QColor(Qt::darkGray))", true},
        {R"("QPushButton { color: white; background: %1; }")", true},
        {R"("QLabel { background-color: rgba(0, 0, 0, 40); }")", true},
        {R"("QFrame { border: 1px solid black; }")", true},
        {R"(pixmap.fill(Qt::transparent);)", false},
        {R"("QScrollArea { background: transparent; }")", false},
        {R"(#include "ui/theme/app_theme.h")", false},
        {R"(#define CORVELL_FEATURE 1)", false},
        {R"(// the old value was #ffcc00 and Qt::white)", false},
        {R"(int x = 1; /* 0xFF00FF00 */ int y = 2;)", false},
        {R"(label->setText("The red flag of a triage");)", false},
        {R"(const QColor accent = AppTheme::accent(Accent::drug);)", false},
        {R"(const QColor ink = QColor::fromRgba(calculator->iconColor);)", false},
        {R"(QColor mixed = AppTheme::mix(theme.primary, theme.surface, 0.5);)", false},
        {R"(const char32_t glyph = 0xe5cd;)", false},
        {R"(const auto url = QStringLiteral("https://example.org/#section");)", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!colourLiteralLines(QString::fromUtf8(c.line)).isEmpty(), c.colour) << c.line;
    }
    // The line number is the line's own, after a block comment that spans lines.
    EXPECT_EQ(colourLiteralLines(QStringLiteral("/* a\n b */\nint a;\nQColor c(1, 2, 3);\n")),
              QStringList{QStringLiteral("4: QColor c(1, 2, 3);")});
}

// The named colours that are drawn as text (card titles and their icons, the converter's chips)
// read at 4.5:1 on what they are drawn on, in the light theme and in the dark one.
TEST(ColourLiterals, TheNamedTextColoursReadInBothThemes) {
    for (const bool dark : {false, true}) {
        const AppTheme& theme = AppTheme::forMode(dark);
        // The drug page's cards stand raised over the page in the dark theme.
        const QColor card = dark ? theme.surfaceContainerHighest : theme.surface;
        const struct {
            ThemeColor text;
            QColor ground;
        } pairs[] = {
            {ThemeColor::brandNames, card},
            {ThemeColor::brandNames, theme.named(ThemeColor::brandNamesSquare)},
            {ThemeColor::drugMarketProducts, card},
            {ThemeColor::drugSource, card},
            {ThemeColor::drugSource, theme.named(ThemeColor::drugSourceSquare)},
            {ThemeColor::converterChipText, theme.pageBackground},
        };
        for (const auto& pair : pairs) {
            EXPECT_GE(AppTheme::contrastRatio(theme.named(pair.text), pair.ground), 4.5)
                << "colour " << int(pair.text) << (dark ? " dark" : " light");
        }
    }
}

TEST(ColourLiterals, NoFileOfTheInterfaceOutsideTheThemeWritesAColour) {
    const QString root = sourceFilePath(QString());
    QStringList offenders;
    int scanned = 0;
    QDirIterator it(sourceFilePath(QStringLiteral("src/ui")), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(root.size());
        if (relative.startsWith(QStringLiteral("src/ui/theme/"))) {
            continue;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++scanned;
        for (const QString& line : colourLiteralLines(QString::fromUtf8(file.readAll()))) {
            offenders << relative + QLatin1Char(':') + line;
        }
    }
    EXPECT_GT(scanned, 100) << "the scan did not find the interface's sources under " +
                                   root.toStdString();
    EXPECT_TRUE(offenders.isEmpty())
        << "colour literals outside src/ui/theme/ (name them in the theme):\n"
        << offenders.join(u'\n').toStdString();
}

} // namespace

} // namespace ui_colour_literals_test
