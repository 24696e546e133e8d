// The interface kit's elements on their own: cards, the flow layout, the text label and the
// colour rules of the theme.

#include "ui/kit/card.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_lines.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/severity_look.h"

#include "support/wait.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ui_kit_elements_test {

namespace {

// A fixed-size child of a flow layout.
QWidget* block(QWidget* parent, int width, int height) {
    auto* widget = new QWidget(parent);
    widget->setFixedSize(width, height);
    return widget;
}

} // namespace

TEST(KitFlowLayout, WrapsInsideItsMarginsAndCentresRowsWhenAsked) {
    struct Case {
        Qt::Alignment rows;
        QList<QRect> expected; // the three blocks' geometries
    };
    // Three blocks of 60 x 20 in 200 pixels with margins 10 / 5 / 10 / 7 and a gap of 8: two
    // fit the 180-pixel row (60 + 8 + 60), the third wraps.
    const Case cases[] = {
        {Qt::AlignLeft, {QRect(10, 5, 60, 20), QRect(78, 5, 60, 20), QRect(10, 33, 60, 20)}},
        // Centred: the first row is 128 wide in 180, so it starts 26 in; the second 60 wide.
        {Qt::AlignHCenter, {QRect(36, 5, 60, 20), QRect(104, 5, 60, 20), QRect(70, 33, 60, 20)}},
    };
    for (const Case& c : cases) {
        QWidget host;
        auto* flow = new FlowLayout(&host, 8, c.rows);
        flow->setContentsMargins(10, 5, 10, 7);
        QList<QWidget*> blocks;
        for (int i = 0; i < 3; ++i) {
            blocks.append(block(&host, 60, 20));
            flow->addWidget(blocks.last());
        }
        EXPECT_EQ(flow->heightForWidth(200), 5 + 20 + 8 + 20 + 7);
        host.resize(200, flow->heightForWidth(200));
        flow->setGeometry(host.rect());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(blocks[i]->geometry(), c.expected[i]) << int(c.rows) << " block " << i;
        }
        EXPECT_EQ(flow->minimumSize(), QSize(60 + 20, 20 + 12));
    }
}

TEST(KitFlowLayout, AnItemWiderThanTheRowTakesTheRowAndRowsMayHaveTheirOwnGap) {
    QWidget host;
    auto* flow = new FlowLayout(&host, 4, Qt::AlignLeft | Qt::AlignBottom, 12);
    // A text wider than the row asks for its whole width and takes the row's.
    auto* wide = makeTextLabel(QStringLiteral("a text far wider than the row of one hundred"),
                               TextStyle{}, TextLabel::Wrap::wrapWords, &host);
    QWidget* small = block(&host, 20, 10);
    QWidget* tall = block(&host, 20, 30);
    flow->addWidget(small);
    flow->addWidget(tall);
    flow->addWidget(wide);
    host.resize(100, 200);
    flow->setGeometry(host.rect());
    // Side by side, the short one stands at the row's foot.
    EXPECT_EQ(small->geometry(), QRect(0, 20, 20, 10));
    EXPECT_EQ(tall->geometry(), QRect(24, 0, 20, 30));
    // The third wraps 12 pixels below and never reaches past the row's 100 pixels.
    EXPECT_EQ(wide->geometry().top(), 30 + 12);
    EXPECT_LE(wide->geometry().right(), 99);
}

TEST(KitCard, TheLookPaintsFillBorderAndBarAndFollowsThePalette) {
    const QPalette before = QApplication::palette();
    for (const bool dark : {false, true}) {
        QApplication::setPalette(AppTheme::forMode(dark).palette());
        Card card(&CardLook::surface);
        card.resize(120, 60);
        const AppTheme& theme = AppTheme::forMode(dark);
        EXPECT_EQ(card.look().fill, theme.cardColor) << dark;
        EXPECT_EQ(card.look().border, theme.cardBorder) << dark;
        const QImage picture = card.grab().toImage();
        EXPECT_EQ(QColor(picture.pixel(60, 30)), theme.cardColor) << dark;
    }
    QApplication::setPalette(before);

    // A fixed look with a bar across the top: the bar's colour at the top, the fill below it.
    CardLook look;
    look.fill = Qt::white;
    look.border = Qt::transparent;
    look.radius = 0;
    Card barred(look.withTopBar(Qt::red, Qt::red, 4));
    barred.resize(100, 40);
    const QImage picture = barred.grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(50, 1)), QColor(Qt::red));
    EXPECT_EQ(QColor(picture.pixel(50, 20)), QColor(Qt::white));
}

TEST(KitCard, AClickableCardIsAButtonThatTabEnterAndSpaceReach) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QWidget(&window);
    before->setFocusPolicy(Qt::TabFocus);
    column->addWidget(before);
    auto* card = new ClickableCard(&CardLook::surface, &window);
    auto* text = makeTextLabel(QStringLiteral("Open the references"), TextStyle{});
    card->column()->addWidget(text);
    column->addWidget(card);
    window.show();
    window.activateWindow();
    QCoreApplication::processEvents();
    QSignalSpy clicked(card, &QAbstractButton::clicked);

    EXPECT_EQ(card->focusPolicy(), Qt::TabFocus) << "a click gives no focus ring";
    before->setFocus();
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_TRUE(card->hasFocus());
    QTest::keyClick(card, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&clicked] { return clicked.count() > 0; })); // the animated click
    EXPECT_EQ(clicked.count(), 1);
    QTest::keyClick(card, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 2);
    // A click on its text reaches the card.
    QTest::mouseClick(card, Qt::LeftButton, {},
                      card->mapFromGlobal(text->mapToGlobal(QPoint(2, 2))));
    EXPECT_EQ(clicked.count(), 3);
    EXPECT_TRUE(text->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// Through the window, as the pointer clicks: a control inside a card takes its own click, also
// when it sits in a box of the card (a row of buttons) or was added after the card was shown;
// the card's texts and icons still pass their clicks to the card.
TEST(KitCard, ControlsInsideACardTakeTheirOwnClicks) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* card = new ClickableCard(&CardLook::surface, &window);
    auto* text = makeTextLabel(QStringLiteral("Language"), TextStyle{});
    card->column()->addWidget(text);
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    auto* inRow = new QPushButton(QStringLiteral("English"));
    rowLayout->addWidget(inRow);
    card->column()->addWidget(row);
    column->addWidget(card);
    window.resize(300, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Added to the box after the card was shown.
    auto* later = new QPushButton(QStringLiteral("Deutsch"));
    rowLayout->addWidget(later);
    QCoreApplication::processEvents();

    QSignalSpy cardClicks(card, &QAbstractButton::clicked);
    QSignalSpy rowClicks(inRow, &QAbstractButton::clicked);
    QSignalSpy laterClicks(later, &QAbstractButton::clicked);
    const auto clickAt = [&window](QWidget* target) {
        const QPoint at = target->mapTo(&window, target->rect().center());
        EXPECT_EQ(window.childAt(at), target);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    };
    clickAt(inRow);
    clickAt(later);
    EXPECT_EQ(rowClicks.count(), 1);
    EXPECT_EQ(laterClicks.count(), 1);
    EXPECT_EQ(cardClicks.count(), 0);
    const QPoint onText = text->mapTo(&window, text->rect().center());
    EXPECT_EQ(window.childAt(onText), card);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onText);
    QCoreApplication::processEvents();
    EXPECT_EQ(cardClicks.count(), 1);
}

TEST(KitTextLabel, WrapsWordsWholeAndBreaksOnlyNumbersAndAddresses) {
    QFont font = AppTheme::baseFont();
    font.setPixelSize(14);
    const double width = QFontMetricsF(font).horizontalAdvance(QStringLiteral("Intensiv")) + 2;
    struct Case {
        const char* text;
        text_lines::LongWords longWords;
        bool wholeWords; // no line ends inside a word of the text
    };
    const Case cases[] = {
        {"Intensivüberwachung nötig", text_lines::LongWords::elide, true},
        {"3.2653061224489797e+22", text_lines::LongWords::breakAnywhere, false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QStringList lines = text_lines::wrapped(text, font, width, 0, c.longWords);
        ASSERT_FALSE(lines.isEmpty());
        for (const QString& line : lines) {
            EXPECT_LE(QFontMetricsF(font).horizontalAdvance(line), width + 0.5) << c.text;
        }
        if (c.wholeWords) {
            // The long word is cut with "…" on its own line, never split across two.
            EXPECT_EQ(lines.first(),
                      QFontMetricsF(font).elidedText(QStringLiteral("Intensivüberwachung"),
                                                     Qt::ElideRight, width));
            EXPECT_TRUE(lines.first().endsWith(QStringLiteral("…")));
            EXPECT_FALSE(lines.contains(QStringLiteral("ng")));
        } else {
            // Every character of the number is shown, over several lines.
            EXPECT_EQ(lines.join(QString()), text);
            EXPECT_GT(lines.size(), 1);
        }
    }
    // A label never asks for more width than one character and shows at most its lines.
    TextLabel label(QStringLiteral("Gewichtsbezogene Notfalldosen für Kinder"));
    label.setFont(font);
    label.setMaxLines(2);
    EXPECT_LT(label.minimumSizeHint().width(), 20);
    label.resize(90, label.heightForWidth(90));
    EXPECT_EQ(label.shownLines().size(), 2);
    EXPECT_TRUE(label.shownLines().last().endsWith(QStringLiteral("…")));
}

// A label keeps the lines of several widths: after a change of its text, font, rules or line
// height, every width asked before is laid out again, as a label made with the change from the
// start lays it out, also past the number of widths it keeps.
TEST(KitTextLabel, HeightsForSeveralWidthsFollowEveryChange) {
    const QString shortText = QStringLiteral("Gewichtsbezogene Notfalldosen");
    const QString longText = QStringLiteral(
        "Gewichtsbezogene Notfalldosen für Kinder, nach dem Körpergewicht und dem Alter, mit "
        "den Höchstdosen der Erwachsenen");
    QFont small = AppTheme::baseFont();
    small.setPixelSize(12);
    QFont large = small;
    large.setPixelSize(20);
    struct Case {
        const char* change;
        std::function<void(QWidget& host, TextLabel& label)> apply;
    };
    const Case cases[] = {
        {"a longer text",
         [&](QWidget&, TextLabel& label) {
             label.setText(longText);
         }},
        {"a larger font",
         [&](QWidget&, TextLabel& label) {
             label.setFont(large);
         }},
        {"a larger font from the parent",
         [&](QWidget& host, TextLabel&) {
             host.setFont(large);
         }},
        {"at most one line",
         [](QWidget&, TextLabel& label) {
             label.setMaxLines(1);
         }},
        {"taller lines",
         [](QWidget&, TextLabel& label) {
             label.setLineHeight(2.5);
         }},
        {"one line cut with an ellipsis",
         [](QWidget&, TextLabel& label) {
             label.setWrap(TextLabel::Wrap::elide);
         }},
    };
    // More widths than the label keeps.
    std::vector<int> widths;
    for (int w = 40; widths.size() < std::size_t(TextLabel::keptWidths) + 3; w += 37) {
        widths.push_back(w);
    }
    const auto made = [&](QWidget& host) {
        host.setFont(small);
        return new TextLabel(shortText, &host);
    };
    for (const Case& c : cases) {
        QWidget host;
        TextLabel* label = made(host);
        std::vector<int> before;
        std::vector<QStringList> beforeLines;
        for (const int w : widths) {
            before.push_back(label->heightForWidth(w));
            beforeLines.push_back(label->linesFor(w));
            label->resize(w, before.back()); // the lines shown at that width, too
        }
        c.apply(host, *label);
        QWidget freshHost;
        TextLabel* fresh = made(freshHost);
        c.apply(freshHost, *fresh);
        bool changed = false;
        // The widths asked last first: those the label still keeps.
        for (std::size_t i = widths.size(); i-- > 0;) {
            const int w = widths[i];
            const int expected =
                fresh->hasHeightForWidth() ? fresh->heightForWidth(w) : fresh->sizeHint().height();
            const int height =
                label->hasHeightForWidth() ? label->heightForWidth(w) : label->sizeHint().height();
            EXPECT_EQ(height, expected) << c.change << " at " << w;
            EXPECT_EQ(label->linesFor(w), fresh->linesFor(w)) << c.change << " at " << w;
            changed = changed || height != before[i] || label->linesFor(w) != beforeLines[i];
        }
        EXPECT_TRUE(changed) << c.change << " changes nothing the label shows";
        // The lines painted at the width the label has now.
        fresh->resize(label->size());
        EXPECT_EQ(label->shownLines(), fresh->shownLines()) << c.change;
        EXPECT_EQ(label->sizeHint(), fresh->sizeHint()) << c.change;
    }
}

// Every accent that a screen may use for text, on the surfaces it is used on, in both themes:
// passed through readableOn it reaches 4.5:1.
TEST(KitTheme, AccentTextReachesFourAndAHalfToOneInBothThemes) {
    for (const bool dark : {false, true}) {
        const AppTheme& theme = AppTheme::forMode(dark);
        for (const Accent accent : AppTheme::accents()) {
            const QColor color = AppTheme::accent(accent);
            for (const QColor& ground :
                 {theme.surface, theme.pageBackground, theme.cardColor,
                  AppTheme::over(AppTheme::withOpacity(color, dark ? 0.16 : 0.08),
                                 theme.surface)}) {
                const QColor text = theme.readableOn(color, ground);
                EXPECT_GE(AppTheme::contrastRatio(text, ground), 4.5)
                    << "accent " << int(accent) << (dark ? " dark" : " light");
            }
        }
        // The focus ring reads on the page.
        EXPECT_GE(AppTheme::contrastRatio(theme.focusRing(), theme.pageBackground), 3.0);
    }
    // A colour that already reads is kept as it is.
    EXPECT_EQ(AppTheme::light().readableOn(AppTheme::light().primary, Qt::white),
              AppTheme::light().primary);
    // Known pairs: white on black is 21:1, a colour on itself 1:1.
    EXPECT_NEAR(AppTheme::contrastRatio(Qt::white, Qt::black), 21.0, 0.01);
    EXPECT_NEAR(AppTheme::contrastRatio(Qt::red, Qt::red), 1.0, 0.01);
}

TEST(KitTheme, ResultTextsReadOnTheirPanelsInBothThemes) {
    for (const bool dark : {false, true}) {
        const AppTheme& theme = AppTheme::forMode(dark);
        for (const SevClass sev :
             {SevClass::info, SevClass::low, SevClass::mod, SevClass::high, SevClass::critical}) {
            const SeverityLook look = severityLook(sev, theme);
            EXPECT_GE(AppTheme::contrastRatio(look.text, look.fill), 4.5)
                << int(sev) << (dark ? " dark" : " light");
            // The panel keeps the Parts' colours: the light colour, or the strong one at 15 %.
            EXPECT_EQ(look.strong, QColor::fromRgba(sevColors(sev).strong));
            if (!dark) {
                EXPECT_EQ(look.fill, QColor::fromRgba(sevColors(sev).light));
            }
        }
    }
    // The amber of an incomplete input is darkened to read on its light panel.
    const SeverityLook amber = severityLook(SevClass::mod, AppTheme::light());
    EXPECT_NE(amber.text, amber.strong);
    EXPECT_LT(amber.text.lightness(), amber.strong.lightness());
}

} // namespace ui_kit_elements_test
