/*
 * Checks a horizontally scrolling chip row inside a vertically scrolling page, chiefly that its
 * arrows are really visible on screen. The fixture scrolls the page so that the row is in view,
 * and the tests then grab the window and count pixels near the arrow colour within each arrow's
 * area. Arrows fade and scrolling is animated, so a test has to settle before it grabs, and grab
 * again after each change.
 */
#include "ui/theme/app_theme.h"
#include "ui/widgets/chip_scroll_row.h"
#include "ui/widgets/cor_choice_chip.h"

#include "kit_fixture.h"
#include "support/wheel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace ui_kit_chip_row_test {

namespace {

// A chip row in the middle of a scrolling page, as the home and list screens show it.
class ChipRowTest : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        // chevronPixels() looks for the light theme's primary colour, so the light theme has to be
        // applied.
        AppTheme::applyToApplication(false);
        m_page.setWidgetResizable(true);
        auto* column = new QWidget();
        auto* layout = new QVBoxLayout(column);
        // The space above and below makes the page taller than its 700 pixel window. Scrolled to
        // 300, the row at about 600 appears near the middle.
        layout->addSpacing(600);
        m_row = new ChipScrollRow(
            12,
            [](int i) { return new CorChoiceChip(QStringLiteral("Category %1").arg(i), i == 0); },
            {}, QMargins(8, 6, 8, 6), 48, AppTheme::light().pageBackground);
        layout->addWidget(m_row);
        layout->addSpacing(1200);
        m_page.setWidget(column);
        m_page.resize(400, 700);
        m_page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_page));
        // Set only after the window is exposed: a scroll bar clamps its value to its range, which
        // is known once the page is laid out.
        m_page.verticalScrollBar()->setValue(300);
        settle();
    }

    // Past the arrows' fade.
    static void settle() { ASSERT_TRUE(waitForAnimations()); }

    // What the window shows now, as the window system has it (not a fresh rendering): pixels
    // a scroll left behind show here.
    QImage shown() const {
        return QGuiApplication::primaryScreen()->grabWindow(m_page.winId()).toImage();
    }
    // How many pixels of the widget's area, as the window shows it, are near the colour.
    int pixelsNear(const QImage& image, const QWidget* widget, const QColor& color) const {
        // m_page is the window itself, so these are positions in the grabbed image. One image
        // pixel is taken per widget unit, which holds at a device pixel ratio of 1.
        const QRect area(widget->mapTo(&m_page, QPoint(0, 0)), widget->size());
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Adds up the differences of the three channels: 20 + 20 + 19 = 59 still counts as
                // near, 20 + 20 + 20 = 60 does not. This lets in the slightly blended pixels at a
                // chevron's edges.
                if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                        std::abs(pixel.blue() - color.blue()) <
                    60) {
                    ++count;
                }
            }
        }
        return count;
    }
    int chevronPixels(const QImage& image, const QWidget* arrow) const {
        return pixelsNear(image, arrow, AppTheme::light().primary);
    }

    // Owns the column and, through it, the row, so m_row is never deleted by hand.
    QScrollArea m_page;
    ChipScrollRow* m_row = nullptr;
};

} // namespace

TEST_F(ChipRowTest, ArrowsShowOnlyTowardsMoreChips) {
    QImage image = shown();
    EXPECT_FALSE(m_row->canScrollLeft());
    EXPECT_TRUE(m_row->canScrollRight());
    // A hidden arrow must leave no pixel of its colour; a shown one needs more than 3, so a few
    // stray ones do not pass for a chevron.
    EXPECT_EQ(chevronPixels(image, m_row->leftArrow()), 0);
    EXPECT_GT(chevronPixels(image, m_row->rightArrow()), 3);

    m_row->setScrollOffset(m_row->maxScrollOffset());
    settle();
    image = shown();
    EXPECT_GT(chevronPixels(image, m_row->leftArrow()), 3);
    EXPECT_EQ(chevronPixels(image, m_row->rightArrow()), 0);
}

TEST_F(ChipRowTest, ArrowsStayAfterThePageScrolls) {
    // One step to the right leaves chips on both sides, so both arrows have to show.
    QTest::mouseClick(m_row->rightArrow(), Qt::LeftButton);
    ASSERT_TRUE(waitForAnimations()); // the row's own scroll
    ASSERT_TRUE(m_row->canScrollLeft());
    ASSERT_TRUE(m_row->canScrollRight());
    for (int notch = 0; notch < 3; ++notch) {
        turnWheelOver(m_page.viewport(), -1);
        ASSERT_TRUE(waitForPostedEvents()); // the page paints each step
    }
    settle();
    ASSERT_GT(m_page.verticalScrollBar()->value(), 300);
    const int top = m_row->mapTo(m_page.viewport(), QPoint(0, 0)).y();
    // The row must lie wholly inside the viewport; otherwise the arrows' areas would cover parts
    // of the image where the row is not drawn.
    ASSERT_GE(top, 0);
    ASSERT_LE(top + m_row->height(), m_page.viewport()->height());
    const QImage image = shown();
    EXPECT_GT(chevronPixels(image, m_row->leftArrow()), 3);
    EXPECT_GT(chevronPixels(image, m_row->rightArrow()), 3);
    // Scrolled back up, the row looks as before.
    for (int notch = 0; notch < 3; ++notch) {
        turnWheelOver(m_page.viewport(), 1);
        ASSERT_TRUE(waitForPostedEvents()); // the page paints each step
    }
    settle();
    const QImage again = shown();
    EXPECT_GT(chevronPixels(again, m_row->leftArrow()), 3);
    EXPECT_GT(chevronPixels(again, m_row->rightArrow()), 3);
}

TEST_F(ChipRowTest, TheRightArrowScrollsAndSelectsNothing) {
    int selections = 0;
    for (int i = 0; i < 12; ++i) {
        // The cast holds because the row's factory in SetUp() makes only CorChoiceChip items.
        QObject::connect(static_cast<CorChoiceChip*>(m_row->item(i)),
                         &CorChoiceChip::selectionRequested, [&selections] { ++selections; });
    }
    QTest::mouseClick(m_row->rightArrow(), Qt::LeftButton);
    ASSERT_TRUE(waitForAnimations());
    // The row started at 0, so one click moves it by exactly one step. No chip may take that click
    // as a selection.
    EXPECT_EQ(m_row->scrollOffset(), ChipScrollRow::scrollStep);
    EXPECT_EQ(selections, 0);
}

} // namespace ui_kit_chip_row_test
