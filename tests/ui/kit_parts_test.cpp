// The kit's progress line, placeholder row, gradient header, suggestion chip, action button,
// divider, empty state and round icon button on their own: what they draw, how they answer, and
// that they take the theme they find when they paint.

#include "ui/kit/action_button.h"
#include "ui/kit/divider.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/gradient_header.h"
#include "ui/kit/painters.h"
#include "ui/kit/progress_line.h"
#include "ui/kit/round_icon_button.h"
#include "ui/kit/skeleton_row.h"
#include "ui/kit/suggestion_chip.h"
#include "ui/kit/text_label.h"
#include "ui/theme/app_theme.h"

#include "support/wait.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace ui_kit_parts_test {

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

// The largest difference of one colour channel between two images of the same size.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

} // namespace

// A soft shadow drawn again and again on the interface thread is copied from the first drawing;
// every copy must land where the layers themselves would have, whatever the box's place within
// its pixel and the painter's translation. Off the interface thread the layers are drawn
// directly: that drawing is the reference.
TEST(KitSoftShadow, EachCopyMatchesTheLayersAtItsOwnPlace) {
    struct Case {
        QRectF box;
        QPointF translation;
        double radius, dy, blur;
        QColor background, shadow;
        bool antialiased;
    };
    const QColor light = AppTheme::light().pageBackground;
    const QColor dark = AppTheme::dark().pageBackground;
    const std::vector<Case> cases{
        {{20, 20, 180, 116}, {0, 0}, 16, 1, 3, light, AppTheme::shadow(15), true},
        {{20.5, 20.25, 180, 116}, {0, 0}, 16, 1, 3, light, AppTheme::shadow(15), true},
        {{20, 20, 180, 116}, {3.5, -0.75}, 16, 4, 8, light, AppTheme::shadow(18), true},
        {{20, 20, 180, 116}, {3.5, -0.75}, 16, 4, 8, dark, AppTheme::shadow(77), true},
        {{8, 12, 60, 40}, {1, 2}, 14, 1.5, 4, light, QColor(43, 108, 176, 26), true},
        {{8, 12, 60, 40}, {0, 0}, 6, 3, 8, light, AppTheme::shadow(30), false},
        // Not a resting value: drawn directly, the same by both ways.
        {{8, 12, 60, 40}, {0, 0}, 14, 1.73, 5.46, light, AppTheme::shadow(30), true},
    };
    const auto draw = [](const Case& c) {
        QImage image(240, 170, QImage::Format_ARGB32_Premultiplied);
        image.fill(c.background);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, c.antialiased);
        painter.translate(c.translation);
        kit::paintSoftShadow(painter, c.box, c.radius, c.shadow, c.dy, c.blur);
        return image;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.box.x() << "," << c.box.y() << " moved by " << c.translation.x() << ","
                     << c.translation.y() << " blur " << c.blur);
        QImage reference;
        std::thread worker([&] { reference = draw(c); });
        worker.join();
        const QImage first = draw(c);
        const QImage again = draw(c);
        EXPECT_NE(reference.pixel(int(c.box.center().x() + c.translation.x()),
                                  int(c.box.bottom() + c.translation.y() + c.dy)),
                  c.background.rgb())
            << "the shadow shows below the box";
        EXPECT_LE(largestDifference(first, reference), 2);
        EXPECT_EQ(again, first);
    }
}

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

TEST(KitActionButton, AWrappingLabelGoesOnToASecondLineInsteadOfBeingCut) {
    const QString label = QStringLiteral("Combined Assessment");
    ActionButton wraps(ActionButton::Look::tonal, QStringLiteral("add_task"), label);
    wraps.setDense(true);
    wraps.setWrapsLabel(true);
    ActionButton elides(ActionButton::Look::tonal, QStringLiteral("add_task"), label);
    elides.setDense(true);
    const int wide = wraps.sizeHint().width();
    const int narrow = wide * 2 / 3;
    EXPECT_TRUE(wraps.hasHeightForWidth());
    EXPECT_FALSE(elides.hasHeightForWidth());
    // Wide enough, one line; squeezed, two whole-word lines that hold the whole label.
    EXPECT_EQ(wraps.labelLines(wide), QStringList{label});
    EXPECT_EQ(wraps.heightForWidth(wide), wraps.sizeHint().height());
    const QStringList lines = wraps.labelLines(narrow);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.join(QLatin1Char(' ')), label);
    EXPECT_GT(wraps.heightForWidth(narrow), wraps.heightForWidth(wide));
    // The one that does not wrap stays one line high and cuts its label with "…".
    ASSERT_EQ(elides.labelLines(narrow).size(), 1);
    EXPECT_TRUE(elides.labelLines(narrow).first().endsWith(QChar(0x2026)));
    // Much narrower still: the second line is cut, never a third.
    EXPECT_LE(wraps.labelLines(narrow / 2).size(), 2);
}

// A theme switch reaches every part: what each one draws follows the palette it finds at paint
// time, not the theme it was made under.
TEST(KitParts, EachPartPaintsWithTheThemeItFindsAtPaintTime) {
    const QColor tone(Qt::darkGreen);
    auto parts = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(parts.get());
    auto* tonal = new ActionButton(ActionButton::Look::tonal, {}, QStringLiteral("Start"));
    column->addWidget(tonal);
    auto* icon = new RoundIconButton(QStringLiteral("search"), QStringLiteral("Search"),
                                     &AppTheme::appBarForeground);
    column->addWidget(icon);
    auto* line = new Divider;
    column->addWidget(line);
    auto* empty = new EmptyState(QStringLiteral("history"), tone, QStringLiteral("Nothing yet"));
    empty->setTitle(QStringLiteral("Empty"));
    column->addWidget(empty);
    auto* chip = SuggestionChip::compact(QStringLiteral("CURB-65"), tone);
    column->addWidget(chip);
    parts->resize(300, 400);
    // Made and shown in the light theme, then switched as the root view switches the
    // application (its palette and its style sheet).
    AppTheme::applyToApplication(false);
    parts->show();
    QCoreApplication::processEvents();
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::applyToApplication(dark);
        QCoreApplication::processEvents();
        const AppTheme& theme = AppTheme::forMode(dark);
        const QImage button = tonal->grab().toImage();
        const QColor tint =
            AppTheme::over(AppTheme::withOpacity(theme.primary, 0.12), theme.surface);
        EXPECT_TRUE(
            near(QColor(button.pixel(ActionButton::ringGap + 4, button.height() / 2)), tint, 6));
        EXPECT_EQ(icon->iconColor(), theme.appBarForeground);
        EXPECT_TRUE(near(QColor(line->grab().toImage().pixel(10, 0)), theme.divider, 6));
        EXPECT_EQ(empty->messageLabel()->color(), theme.mutedOn(theme.pageBackground));
        EXPECT_EQ(empty->titleLabel()->color(), theme.titleText);
        const QImage chipPicture = chip->grab().toImage();
        EXPECT_TRUE(near(QColor(chipPicture.pixel(4, chipPicture.height() / 2)), theme.surface, 6));
    }
}

} // namespace ui_kit_parts_test
