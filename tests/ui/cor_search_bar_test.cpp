// The shared search field: the editable form writes the query only from the user's edits, the
// clear button, the focus look; the tap form runs its action and takes no text.

#include "core/data/l10n/i18n.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/cor_search_bar.h"

#include "kit_fixture.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace ui_cor_search_bar_test {

namespace {

// Drives the search field through simulated keys and clicks and checks what reaches its query, its
// focus and its picture. Most tests build a bar on a local QueryNotifier or a tap callback, put it
// into a shown window with host(), and then read back the query, the clear button or the border
// colour. The notifier is declared before the window, so it is still there when the window deletes
// the bar. Colour checks compare a grabbed pixel with the theme's primary colour, so the theme has
// to be set before the bar is built.
class CorSearchBarTest : public KitFixture {
protected:
    // A window holding the field (and a second focusable widget) at the given width.
    std::unique_ptr<QWidget> host(CorSearchBar* bar, int width = 400) {
        // The layout makes the window the parent of the bar, so the returned pointer owns both
        // fields and a test must keep it for as long as it uses them.
        auto window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->addWidget(bar);
        m_other = new QLineEdit(window.get());
        column->addWidget(m_other);
        window->resize(width, 120);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // The colour at the middle of the pill's top border.
    static QColor topBorder(CorSearchBar* bar) {
        const QImage image = bar->grab().toImage();
        // The editable form leaves glowSpread free above the pill for its glow, so its border
        // starts that far down; the tap form's border is at the widget's top edge. The grabbed
        // image is in device pixels, hence the scaling of y below.
        const int y = bar->isEditable() ? CorSearchBar::glowSpread : 0;
        return image.pixelColor(image.width() / 2, int(y * image.devicePixelRatio()));
    }

    // Compares the summed red, green and blue differences and ignores alpha. Differences of 20, 20
    // and 19 add up to 59 and still count as near; 20 in each channel makes 60 and does not.
    static bool near(const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue()) <
               60;
    }

    // Set by host() and owned by its window, so it dangles once that window is gone.
    QLineEdit* m_other = nullptr;
};

TEST_F(CorSearchBarTest, UserEditsWriteTheWholeTextAndNothingElseDoes) {
    QueryNotifier query;
    QStringList written;
    QObject::connect(&query, &QueryNotifier::valueChanged,
                     [&written](const QString& v) { written.append(v); });
    auto* bar =
        new CorSearchBar(QStringLiteral("en"), query, QStringLiteral("ui.globalSearchPlaceholder"));
    auto window = host(bar);
    EXPECT_TRUE(written.isEmpty()) << "nothing is written when the field is first shown";

    bar->lineEdit()->setFocus();
    QTest::keyClicks(bar->lineEdit(), QStringLiteral("abc"));
    // Each key writes the whole text so far, not just the new character.
    EXPECT_EQ(written, (QStringList{"a", "ab", "abc"}));
    QTest::keyClick(bar->lineEdit(), Qt::Key_Return);
    m_other->setFocus();
    EXPECT_EQ(written.size(), 3) << "neither Enter nor a focus change writes";

    // Text set from code reaches the field, not the query.
    bar->lineEdit()->setText(QStringLiteral("from code"));
    // Still the value typed earlier, although the field now reads differently.
    EXPECT_EQ(query.value(), "abc");

    // Clearing the field from code leaves the query alone, so the two are reset separately. The
    // record is emptied last, to drop anything the query's own reset added.
    bar->lineEdit()->clear();
    query.setValue(QString());
    written.clear();
    bar->lineEdit()->setFocus();
    QTest::keyClicks(bar->lineEdit(), QStringLiteral("  "));
    EXPECT_EQ(written, (QStringList{" ", "  "})) << "blanks are kept, not trimmed";
    EXPECT_FALSE(bar->clearButton()->isHidden()) << "blanks show the clear button";
}

TEST_F(CorSearchBarTest, ClearButtonFollowsTheQueryAndKeepsTheFocus) {
    QueryNotifier query;
    auto* bar = new CorSearchBar(QStringLiteral("en"), query);
    auto window = host(bar);
    EXPECT_TRUE(bar->clearButton()->isHidden());

    bar->lineEdit()->setFocus();
    QTest::keyClicks(bar->lineEdit(), QStringLiteral("warf"));
    ASSERT_FALSE(bar->clearButton()->isHidden());
    QTest::mouseClick(bar->clearButton(), Qt::LeftButton);
    EXPECT_EQ(bar->lineEdit()->text(), "");
    EXPECT_EQ(query.value(), "");
    EXPECT_TRUE(bar->clearButton()->isHidden());
    EXPECT_TRUE(bar->lineEdit()->hasFocus()) << "the focus stays in the field";

    // The caller resetting its query hides the button too.
    QTest::keyClicks(bar->lineEdit(), QStringLiteral("x"));
    // Only the query is reset here, not the field, so the button has to react to the query's
    // change and not to an edit.
    query.setValue(QString());
    EXPECT_TRUE(bar->clearButton()->isHidden());
}

TEST_F(CorSearchBarTest, AutofocusTakesTheFocusWithTheFocusedLookAtOnce) {
    for (const bool dark : {false, true}) {
        setDark(dark);
        const AppTheme& theme = AppTheme::forMode(dark);
        QueryNotifier query;
        auto* bar = new CorSearchBar(QStringLiteral("en"), query,
                                     QStringLiteral("ui.globalSearchPlaceholder"), true);
        auto window = host(bar);
        // A widget has the keyboard focus only while its window is the active one, so the wait
        // below depends on this.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->lineEdit()->hasFocus(); }, 10000));
        // Read without waiting for animations, unlike the second bar below: an autofocused field
        // must not fade into its focused look.
        EXPECT_TRUE(near(topBorder(bar), theme.primary)) << dark;

        // Without autofocus the field rests with the divider border; focusing it changes that.
        QueryNotifier other;
        auto* plain = new CorSearchBar(QStringLiteral("en"), other);
        window->layout()->addWidget(plain);
        // A widget added to the layout of a window already on screen is shown through a posted
        // event, not at once.
        ASSERT_TRUE(waitForPostedEvents()); // it is shown
        EXPECT_FALSE(plain->lineEdit()->hasFocus());
        EXPECT_FALSE(near(topBorder(plain), theme.primary)) << dark;
        plain->lineEdit()->setFocus();
        ASSERT_TRUE(waitForAnimations()); // the border's change
        EXPECT_TRUE(near(topBorder(plain), theme.primary)) << dark;
    }
}

TEST_F(CorSearchBarTest, TapFormRunsItsActionOnceAndTakesNoText) {
    int taps = 0;
    auto* bar = new CorSearchBar(
        QStringLiteral("en"), [&taps] { ++taps; }, QStringLiteral("ui.globalSearchPlaceholder"));
    auto window = host(bar);
    EXPECT_FALSE(bar->isEditable());
    EXPECT_EQ(bar->lineEdit(), nullptr);
    QTest::mouseClick(bar, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    bar->setFocus();
    QTest::keyClicks(bar, QStringLiteral("abc"));
    EXPECT_EQ(taps, 1) << "typing does nothing";
    QTest::keyClick(bar, Qt::Key_Return);
    QTest::keyClick(bar, Qt::Key_Space);
    EXPECT_EQ(taps, 3) << "Enter and Space activate";

    // Narrower than 40 px: blank, yet still tappable.
    window->layout()->removeWidget(bar);
    bar->setParent(window.get());
    // Out of the layout, the bar keeps this 30 px width; a layout would stretch it again. The
    // click at x = 15 is its middle, and the count goes from 3 to 4.
    bar->setGeometry(0, 0, 30, CorSearchBar::barHeight);
    bar->show();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(15, 19));
    EXPECT_EQ(taps, 4);
}

TEST_F(CorSearchBarTest, PlaceholderTexts) {
    QueryNotifier query;
    // Key, language and expected text. The last row shows that a key without a translation comes
    // back as its own text.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"", "en", "Search calculators..."},
        {"ui.searchPlaceholder", "de", "Rechner durchsuchen..."},
        {"ui.globalSearchPlaceholder", "en", "Search all content..."},
        {"ui.globalSearchPlaceholder", "tr", "Tüm içerikte ara..."},
        {"ui.noSuchPlaceholder", "en", "ui.noSuchPlaceholder"},
    };
    for (const auto& [key, lang, text] : cases) {
        // Neither bar is shown: the placeholder must be right from construction on. Both forms are
        // checked against the same row.
        CorSearchBar editable(QString::fromUtf8(lang), query, QString::fromUtf8(key));
        EXPECT_EQ(editable.placeholderText(), QString::fromUtf8(text)) << key;
        EXPECT_EQ(editable.lineEdit()->placeholderText(), QString::fromUtf8(text)) << key;
        CorSearchBar tap(
            QString::fromUtf8(lang), [] {}, QString::fromUtf8(key));
        EXPECT_EQ(tap.placeholderText(), QString::fromUtf8(text)) << key;
    }
}

TEST_F(CorSearchBarTest, Screenshots) {
    // Each bar in a language of its own: Turkish, English and German in one picture.
    ScreenshotSeries series;
    series.langs = {};
    series.widths = {400, 900};
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.run([](const ScreenshotCase& shot) {
        QueryNotifier query;
        auto* column = new QWidget();
        auto* layout = new QVBoxLayout(column);
        auto* tap = new CorSearchBar(
            QStringLiteral("de"), [] {}, QStringLiteral("ui.globalSearchPlaceholder"));
        auto* resting = new CorSearchBar(QStringLiteral("tr"), query,
                                         QStringLiteral("ui.globalSearchPlaceholder"));
        // A notifier of its own, so that the word typed into the focused bar does not reach the
        // resting one.
        QueryNotifier typed;
        auto* focused = new CorSearchBar(QStringLiteral("en"), typed,
                                         QStringLiteral("ui.globalSearchPlaceholder"), true);
        layout->addWidget(tap);
        layout->addWidget(resting);
        layout->addWidget(focused);
        column->setAutoFillBackground(true);
        QPalette palette = column->palette();
        palette.setColor(QPalette::Window, AppTheme::forMode(shot.dark).pageBackground);
        column->setPalette(palette);
        column->resize(shot.width, 160);
        column->show();
        // Taken before the first ASSERT, which returns from this lambda when it fails; the column
        // is then still freed. Being declared after both notifiers, it also goes before them.
        std::unique_ptr<QWidget> owner(column);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(column));
        QApplication::setActiveWindow(column);
        // The picture has to show the focused look, so the focus is awaited before typing and
        // grabbing.
        EXPECT_TRUE(QTest::qWaitFor([focused] { return focused->lineEdit()->hasFocus(); }, 10000));
        QTest::keyClicks(focused->lineEdit(), QStringLiteral("warfarin"));
        expectScreenshot(column,
                         QStringLiteral("cor_search_bar_%1_%2").arg(shot.mode()).arg(shot.width),
                         shot.dark);
    });
}

} // namespace

} // namespace ui_cor_search_bar_test
