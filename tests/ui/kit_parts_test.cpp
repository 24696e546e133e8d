// The kit's progress line, placeholder row, gradient header, suggestion chip and dense action
// button on their own: what they draw and how they answer.

#include "ui/kit/action_button.h"
#include "ui/kit/gradient_header.h"
#include "ui/kit/progress_line.h"
#include "ui/kit/skeleton_row.h"
#include "ui/kit/suggestion_chip.h"
#include "ui/theme/app_theme.h"

#include "support/wait.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Gives the application a theme's palette for the life of the object.
class PaletteScope {
public:
    explicit PaletteScope(bool dark) : m_before(QApplication::palette()) {
        QApplication::setPalette(AppTheme::forMode(dark).palette());
    }
    ~PaletteScope() { QApplication::setPalette(m_before); }

private:
    QPalette m_before;
};

bool near(const QColor& a, const QColor& b, int tolerance = 12) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(KitProgressLine, DrawsTheShareDoneAndNoMoreOverItsTrack) {
    const PaletteScope light(false);
    const QColor color(Qt::darkGreen);
    struct Case {
        double value;
        int doneUpTo; // pixels of 200 drawn in the colour
    };
    const Case cases[] = {
        {0.0, 0},
        {0.25, 50},
        {0.5, 100},
        {1.0, 200},
        // Out of range or not a number: drawn clamped, never past the line or as garbage.
        {1.7, 200},
        {-0.2, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        ProgressLine line(color, 4);
        line.resize(200, 4);
        line.setValue(c.value);
        EXPECT_EQ(line.height(), 4);
        EXPECT_EQ(line.focusPolicy(), Qt::NoFocus);
        const QImage picture = line.grab().toImage();
        for (const int x : {1, 49, 51, 99, 101, 198}) {
            const bool done = x < c.doneUpTo;
            EXPECT_EQ(QColor(picture.pixel(x, 2)) == color, done)
                << "value " << c.value << " at x " << x;
        }
    }
}

TEST(KitProgressLine, ANeutralTrackFollowsThePaletteAndTheColourCanChange) {
    QColor tracks[2];
    for (const bool dark : {false, true}) {
        const PaletteScope scope(dark);
        ProgressLine line(Qt::darkGreen, 4);
        line.setTrack(ProgressLine::Track::neutral);
        line.setAutoFillBackground(true);
        line.resize(100, 4);
        line.setValue(0.5);
        line.setColor(Qt::darkRed);
        const QImage picture = line.grab().toImage();
        EXPECT_EQ(QColor(picture.pixel(10, 2)), QColor(Qt::darkRed)) << dark;
        tracks[dark ? 1 : 0] = QColor(picture.pixel(90, 2));
    }
    EXPECT_NE(tracks[0], tracks[1]) << "the track is the theme's, not a fixed grey";
    // Light theme: the track is a faint grey, far lighter than the text colour.
    EXPECT_GT(tracks[0].lightnessF(), 0.8);
    EXPECT_LT(tracks[1].lightnessF(), 0.3);
}

TEST(KitSkeletonRow, AFaintBarOverItsShareOfTheWidth) {
    for (const bool dark : {false, true}) {
        const PaletteScope scope(dark);
        QWidget host;
        host.setAutoFillBackground(true);
        host.resize(200, 12);
        auto* row = new SkeletonRow(0.6, &host);
        row->setGeometry(0, 0, 200, 12);
        EXPECT_EQ(row->height(), 12);
        EXPECT_EQ(row->focusPolicy(), Qt::NoFocus);
        const QImage picture = host.grab().toImage();
        const QColor ground = host.palette().color(QPalette::Window);
        const QColor bar(picture.pixel(60, 6));
        EXPECT_NE(bar, ground) << dark;
        EXPECT_TRUE(near(bar, ground, 40)) << "faint, not a strong bar: " << dark;
        EXPECT_EQ(QColor(picture.pixel(160, 6)), ground) << "past its share: " << dark;
    }
}

TEST(KitGradientHeader, PaintsTheThemesColoursWithRoundedLowerCorners) {
    const auto colorsFor = [](const AppTheme& theme) {
        return theme.isDark ? GradientHeader::Colors{Qt::darkBlue, Qt::darkBlue}
                            : GradientHeader::Colors{Qt::red, Qt::blue};
    };
    {
        const PaletteScope light(false);
        QWidget host;
        host.setAutoFillBackground(true);
        host.resize(300, 120);
        auto* header = new GradientHeader(colorsFor, 24, &host);
        header->setGeometry(host.rect());
        const QImage picture = host.grab().toImage();
        EXPECT_TRUE(near(QColor(picture.pixel(1, 1)), Qt::red));
        EXPECT_TRUE(near(QColor(picture.pixel(298, 100)), Qt::blue));
        // The lower corners are cut round: the page shows there.
        const QColor ground = host.palette().color(QPalette::Window);
        EXPECT_EQ(QColor(picture.pixel(1, 118)), ground);
        EXPECT_EQ(QColor(picture.pixel(298, 118)), ground);
        // The upper corners are square.
        EXPECT_NE(QColor(picture.pixel(298, 1)), ground);
    }
    {
        const PaletteScope dark(true);
        GradientHeader header(colorsFor);
        header.resize(200, 80);
        EXPECT_EQ(header.colors().top, QColor(Qt::darkBlue));
        const QImage picture = header.grab().toImage();
        EXPECT_TRUE(near(QColor(picture.pixel(100, 20)), Qt::darkBlue));
    }
}

TEST(KitSuggestionChip, AsWideAsItsTextReachedByTabAndActivatedByClickAndEnter) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QWidget(&window);
    before->setFocusPolicy(Qt::TabFocus);
    column->addWidget(before);
    const QString text = QStringLiteral("Chest pain & dyspnoea");
    auto* chip = new SuggestionChip(QStringLiteral("auto_awesome"), text, &window);
    column->addWidget(chip, 0, Qt::AlignLeft);
    auto* longer = new SuggestionChip({}, text + text, &window);
    column->addWidget(longer, 0, Qt::AlignLeft);
    window.show();
    window.activateWindow();
    QCoreApplication::processEvents();

    EXPECT_EQ(chip->text(), text) << "an ampersand stays a character";
    EXPECT_EQ(chip->accessibleName(), text);
    EXPECT_EQ(chip->sizeHint().height(), 36);
    EXPECT_GT(longer->sizeHint().width(), chip->sizeHint().width());
    EXPECT_GE(chip->sizeHint().width(), chip->fontMetrics().horizontalAdvance(text) + 40);
    EXPECT_EQ(chip->minimumSizeHint().width(), 60) << "it elides instead of widening a page";

    QSignalSpy clicked(chip, &QAbstractButton::clicked);
    EXPECT_EQ(chip->focusPolicy(), Qt::TabFocus) << "a click leaves no focus ring";
    before->setFocus();
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_TRUE(chip->hasFocus());
    QTest::keyClick(chip, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 1);
    QTest::keyClick(chip, Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&clicked] { return clicked.count() == 2; }));
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 3);
}

TEST(KitActionButton, ADenseButtonIsLowerAndItsTextSmaller) {
    for (const ActionButton::Look look : {ActionButton::Look::text, ActionButton::Look::filled}) {
        ActionButton normal(look, {}, QStringLiteral("Start Over"));
        ActionButton dense(look, {}, QStringLiteral("Start Over"));
        dense.setDense(true);
        EXPECT_TRUE(dense.isDense());
        EXPECT_EQ(normal.sizeHint().height(), 2 * ActionButton::ringGap + 40);
        EXPECT_EQ(dense.sizeHint().height(), 2 * ActionButton::ringGap + 30);
        EXPECT_LT(dense.sizeHint().width(), normal.sizeHint().width());
    }
}

TEST(KitActionButton, TheChosenTonalButtonIsOutlinedInItsToneAndStaysNoCheckBox) {
    const PaletteScope light(false);
    const QColor tone(Qt::darkGreen);
    QColor edge[2];
    for (const bool chosen : {false, true}) {
        ActionButton button(ActionButton::Look::tonal, {}, QStringLiteral("Normal"));
        button.setTone(tone);
        button.setChosen(chosen);
        button.resize(120, button.sizeHint().height());
        button.show();
        EXPECT_EQ(button.isChosen(), chosen);
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(clicked.count(), 1);
        EXPECT_FALSE(button.isCheckable()) << "a click changes nothing by itself";
        EXPECT_EQ(button.isChosen(), chosen);
        // The left edge of the body, half way down: the outline's colour or the tint's.
        const QImage picture = button.grab().toImage();
        edge[chosen ? 1 : 0] = QColor(picture.pixel(ActionButton::ringGap, picture.height() / 2));
    }
    EXPECT_TRUE(near(edge[1], tone, 40)) << edge[1].name().toStdString();
    EXPECT_FALSE(near(edge[0], tone, 40)) << edge[0].name().toStdString();
}
