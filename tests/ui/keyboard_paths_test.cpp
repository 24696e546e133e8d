// The keyboard paths a desktop user takes through home, a calculator and the settings: Tab
// reaches every tile, card, chip, link and control, each one showing a focus ring; Enter and
// Space open what has focus; Escape, Alt+Left and the mouse's back button go back.

#include "core/data/all_calculators.h"
#include "core/models/content_catalog.h"
#include "system/platform/preference_store.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/favorites_provider.h"
#include "ui/app_router.h"
#include "ui/router.h"
#include "ui/screens/calculator_screen.h"
#include "ui/screens/home_sections.h"
#include "ui/widgets/calc_card.h"
#include "ui/widgets/calc_form.h"

#include "app_view_fixture.h"
#include "support/screenshot.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>

#include <set>

namespace ui_keyboard_paths_test {

namespace {

// What a user can operate with the pointer: each must be a Tab stop, or lie inside one that
// operates it (the switch inside a check-box row). A button counts when it shows the pointing
// hand or takes focus (a card that only frames its contents shows neither). The chip row's
// scroll arrows are left out: they only scroll, and Tab brings every chip into view itself.
bool isOperable(const QWidget* widget) {
    if (widget->testAttribute(Qt::WA_TransparentForMouseEvents) ||
        widget->objectName().startsWith(QLatin1String("chipRow"))) {
        return false;
    }
    if (qobject_cast<const QAbstractButton*>(widget)) {
        return widget->cursor().shape() == Qt::PointingHandCursor ||
               widget->focusPolicy() != Qt::NoFocus;
    }
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget);
}

QString describe(const QWidget* widget) {
    if (!widget) {
        return QStringLiteral("<none>");
    }
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) {
        name += QLatin1Char('#') + widget->objectName();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (!button->text().isEmpty()) {
            name += QStringLiteral(" \"%1\"").arg(button->text());
        }
    }
    if (!widget->accessibleName().isEmpty()) {
        name += QStringLiteral(" [%1]").arg(widget->accessibleName());
    }
    return name;
}

QImage pictureOf(QWidget* widget) {
    return widget->grab().toImage();
}

class KeyboardPathsTest : public AppViewFixture {
protected:
    // The router's view in an active window of that size, at `path`.
    QWidget* show(const QString& path, int width = 900, int height = 800) {
        m_router->go(path);
        m_view->resize(width, height);
        m_view->show();
        m_view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
        settleEvents();
        return currentPage();
    }

    // Presses a key on whatever has the keyboard focus (an open menu, else the focus widget,
    // else the window), and lets what it started run to its end (a selector opening, a card
    // lifting).
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::activePopupWidget();
        if (!target) {
            target = QApplication::focusWidget() ? QApplication::focusWidget() : m_view.get();
        }
        QTest::keyClick(target, key, modifiers);
        settleEvents();
        (void)QTest::qWaitFor(
            [this] {
                for (const QAbstractAnimation* animation :
                     m_view->findChildren<QAbstractAnimation*>()) {
                    if (animation->state() == QAbstractAnimation::Running &&
                        animation->loopCount() == 1) {
                        return false;
                    }
                }
                return true;
            },
            1000);
    }

    // Tabs from the start of the window once round, back to the first stop. Each stop must
    // look different with the focus than without it (the focus ring).
    QList<QPointer<QWidget>> tabRound(int limit = 600) {
        QList<QPointer<QWidget>> stops;
        QImage previousFocused;
        for (int i = 0; i < limit; ++i) {
            press(Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            if (!focused) {
                ADD_FAILURE() << "Tab left nothing focused after " << stops.size() << " stops";
                break;
            }
            if (!stops.isEmpty() && stops.first() == focused) {
                return stops;
            }
            if (!stops.isEmpty() && stops.last()) {
                QWidget* last = stops.last();
                EXPECT_TRUE(pictureOf(last) != previousFocused)
                    << describe(last).toStdString() << " shows no focus ring";
            }
            previousFocused = pictureOf(focused);
            stops.append(focused);
        }
        ADD_FAILURE() << "Tab did not come round to its first stop";
        return stops;
    }

    // Every operable widget on screen that is neither a stop nor inside one.
    static QStringList unreachable(QWidget* root, const QList<QPointer<QWidget>>& stops) {
        std::set<const QWidget*> stopSet;
        for (const QPointer<QWidget>& stop : stops) {
            stopSet.insert(stop.data());
        }
        QStringList missing;
        for (QWidget* widget : root->findChildren<QWidget*>()) {
            if (!widget->isVisible() || !widget->isEnabled() || !isOperable(widget) ||
                stopSet.count(widget)) {
                continue;
            }
            bool inside = false;
            for (QWidget* up = widget->parentWidget(); up && !inside; up = up->parentWidget()) {
                inside = stopSet.count(up) > 0 || stopSet.count(up->focusProxy()) > 0;
            }
            if (widget->focusProxy() && stopSet.count(widget->focusProxy())) {
                inside = true;
            }
            if (!inside) {
                missing << describe(widget);
            }
        }
        return missing;
    }

    static QStringList names(const QList<QPointer<QWidget>>& stops) {
        QStringList out;
        for (const QPointer<QWidget>& stop : stops) {
            out << describe(stop);
        }
        return out;
    }

    // Tabs until a stop satisfies `wanted`; null when a whole round passes without one.
    template <class Pred> QWidget* tabTo(Pred wanted, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            press(Qt::Key_Tab);
            if (QWidget* focused = QApplication::focusWidget(); focused && wanted(focused)) {
                return focused;
            }
        }
        return nullptr;
    }
};

} // namespace

TEST_F(KeyboardPathsTest, TabReachesEveryControlOfEachScreenWithAFocusRing) {
    const struct {
        const char* path;
        int width;
    } screens[] = {
        {"/", 900},
        {"/", 420},
        {"/settings", 600},
        {"/calc/bmi", 900},
        {"/calc/wells_pe", 500},
        {"/calc/heart", 900},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(std::string(screen.path) + " at " + std::to_string(screen.width));
        QWidget* shown = show(QString::fromLatin1(screen.path), screen.width);
        ASSERT_NE(shown, nullptr);
        const QList<QPointer<QWidget>> stops = tabRound();
        EXPECT_GT(stops.size(), 3) << names(stops).join(QLatin1String(", ")).toStdString();
        const QStringList missing = unreachable(shown, stops);
        EXPECT_TRUE(missing.isEmpty())
            << "not reached by Tab: " << missing.join(QLatin1String(", ")).toStdString()
            << "\nstops: " << names(stops).join(QLatin1String(", ")).toStdString();
    }
}

// A check-box row is one Tab stop: the row, never its switch; Space and Enter on it tick and
// untick the criterion, as the result shows.
TEST_F(KeyboardPathsTest, ACheckBoxRowIsOneTabStopThatSpaceAndEnterTick) {
    show(QStringLiteral("/calc/wells_pe"), 600);
    const CalculatorPtr wells =
        all_calculators::findDefinedCalculatorById(QStringLiteral("wells_pe"));
    ASSERT_TRUE(wells);
    const QList<QPointer<QWidget>> stops = tabRound();
    QStringList rowKeys;
    for (const QPointer<QWidget>& stop : stops) {
        EXPECT_NE(stop->objectName(), QStringLiteral("calcSwitch"));
        const QString key = stop->property("fieldKey").toString();
        if (!key.isEmpty()) {
            rowKeys << key;
        }
    }
    QStringList fieldKeys;
    for (const CalculatorField& field : wells->fields) {
        fieldKeys << field.key;
    }
    EXPECT_EQ(rowKeys, fieldKeys);

    CalculatorScreen* screen = currentPage()->findChild<CalculatorScreen*>();
    if (!screen) {
        screen = qobject_cast<CalculatorScreen*>(currentPage());
    }
    ASSERT_NE(screen, nullptr);
    QWidget* row = tabTo([](QWidget* w) { return !w->property("fieldKey").isNull(); });
    ASSERT_NE(row, nullptr);
    const QString key = row->property("fieldKey").toString();
    press(Qt::Key_Space);
    EXPECT_EQ(screen->form()->values().value(key), CalcValue(true)) << key.toStdString();
    press(Qt::Key_Return);
    EXPECT_EQ(screen->form()->values().value(key), CalcValue(false));
    EXPECT_EQ(QApplication::focusWidget(), row);
}

// Enter or Space on a tile, a section link or a card opens it; Escape, Alt+Left and the mouse's
// back button come back to the screen it was opened from.
TEST_F(KeyboardPathsTest, EnterAndSpaceOpenAndTheBackKeysReturn) {
    struct Case {
        const char* from;
        const char* stop; // the object name of the stop that is opened
        Qt::Key key;
        const char* opens; // the location it opens, or empty for "not the start location"
    };
    // (The section links replace the location instead: there is nothing to go back to.)
    const Case cases[] = {
        {"/", "calcCard", Qt::Key_Return, ""},
        {"/", "calcCard", Qt::Key_Space, ""},
        {"/", "settingsButton", Qt::Key_Space, "/settings"},
        {"/", "referencesButton", Qt::Key_Enter, "/references"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.stop);
        show(QString::fromLatin1(c.from), 1000);
        const QString start = m_router->currentLocation();
        QWidget* stop = tabTo([&](QWidget* w) { return w->objectName() == QLatin1String(c.stop); });
        ASSERT_NE(stop, nullptr) << "Tab never reached it";
        const QString name = describe(stop);
        press(c.key);
        EXPECT_TRUE(waitUntil([&] { return m_router->currentLocation() != start; }))
            << name.toStdString() << " opened nothing";
        const QString opened = m_router->currentLocation();
        if (*c.opens) {
            EXPECT_EQ(opened, QString::fromLatin1(c.opens));
        } else {
            EXPECT_NE(opened, start) << name.toStdString();
        }
        EXPECT_EQ(m_router->depth(), 2);

        // Each back key in turn: open the same stop again, then go back with it.
        const std::function<void()> backs[] = {
            [&] { press(Qt::Key_Escape); },
            [&] { press(Qt::Key_Left, Qt::AltModifier); },
            [&] {
                QWidget* under = currentPage()->childAt(currentPage()->width() / 2, 5);
                QTest::mouseClick(under ? under : currentPage(), Qt::BackButton);
                settleEvents();
            },
        };
        for (const auto& back : backs) {
            ASSERT_EQ(m_router->currentLocation(), opened);
            back();
            EXPECT_EQ(m_router->currentLocation(), start);
            EXPECT_EQ(m_router->depth(), 1);
            m_router->push(opened);
            settleEvents();
        }
        m_router->go(QStringLiteral("/"));
        settleEvents();
    }
}

// A section link opens its section in place; Enter on the references card of the settings
// opens the references on top.
TEST_F(KeyboardPathsTest, SectionLinksAndSettingsCardsOpenByKeyboard) {
    show(QStringLiteral("/"), 1000);
    QWidget* link =
        tabTo([](QWidget* w) { return w->objectName() == QLatin1String("sectionNavButton"); });
    ASSERT_NE(link, nullptr);
    press(Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return m_router->currentLocation() != QLatin1String("/"); }));
    EXPECT_EQ(m_router->depth(), 1);

    // A condition tile opens its sheet, and Escape closes it again.
    m_router->go(QStringLiteral("/"));
    settleEvents();
    QWidget* condition =
        tabTo([](QWidget* w) { return w->objectName() == QLatin1String("conditionCard"); });
    ASSERT_NE(condition, nullptr);
    press(Qt::Key_Return);
    const auto sheetShown = [this] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (QWidget* sheet : top->findChildren<QWidget*>(QStringLiteral("conditionSheet"))) {
                if (sheet->isVisible()) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(waitUntil(sheetShown));
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !sheetShown(); }));

    m_router->go(QStringLiteral("/"));
    m_router->push(QStringLiteral("/settings"));
    settleEvents();
    QWidget* card =
        tabTo([](QWidget* w) { return w->objectName() == QLatin1String("referencesCard"); });
    ASSERT_NE(card, nullptr);
    press(Qt::Key_Return);
    EXPECT_TRUE(
        waitUntil([&] { return m_router->currentLocation() == QLatin1String("/references"); }));
    EXPECT_EQ(m_router->depth(), 3);
    press(Qt::Key_Escape);
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/settings"));
}

// A tile stays one Tab stop, and its star is reached from it: Ctrl+D flips the favourite, the
// menu key and Shift+F10 open a menu that says what the star would do. The favourites section
// and the preference file follow, and the tile keeps the focus.
TEST_F(KeyboardPathsTest, TheKeyboardFavouritesAndUnfavouritesATile) {
    struct Language {
        const char* lang;
        const char* add;
        const char* remove;
    };
    const Language languages[] = {
        {"tr", "Favorilere ekle", "Favorilerden çıkar"},
        {"en", "Add to favorites", "Remove from favorites"},
        {"de", "Zu Favoriten hinzufügen", "Aus Favoriten entfernen"},
    };
    const QString prefs = m_dir.filePath(QStringLiteral("prefs.ini"));
    const auto stored = [&prefs] {
        PreferenceStorePtr store = waitFor(openPreferenceStore(prefs));
        return store ? store->getStringList(QStringLiteral("favorites")).value_or(QStringList{})
                     : QStringList{QStringLiteral("<unreadable>")};
    };
    auto& favorites = m_container.get(favoritesProvider);
    const auto shownFavourites = [this] {
        auto* section = currentPage()->findChild<FavoritesSection*>();
        return section && section->isVisible() ? section->shownIds() : QStringList{};
    };
    const auto menu = [] {
        return QApplication::activePopupWidget();
    };

    for (const Language& l : languages) {
        SCOPED_TRACE(l.lang);
        setLang(QString::fromUtf8(l.lang));
        show(QStringLiteral("/"), 1000);
        auto* tile = qobject_cast<CalcCard*>(
            tabTo([](QWidget* w) { return w->objectName() == QLatin1String("calcCard"); }));
        ASSERT_NE(tile, nullptr);
        const QString id = tile->calculator()->id;
        ASSERT_TRUE(favorites.current().isEmpty());

        press(Qt::Key_D, Qt::ControlModifier);
        ASSERT_TRUE(waitUntil([&] { return stored() == QStringList{id}; }));
        EXPECT_EQ(favorites.current(), QStringList{id});
        EXPECT_TRUE(tile->isFavoriteShown());
        EXPECT_EQ(shownFavourites(), QStringList{id});
        EXPECT_EQ(QApplication::focusWidget(), tile);
        EXPECT_EQ(m_router->depth(), 1); // the key opens nothing

        // The menu names the way back; Escape closes it and changes nothing.
        press(Qt::Key_Menu);
        ASSERT_NE(menu(), nullptr);
        ASSERT_EQ(qobject_cast<QMenu*>(menu())->actions().size(), 1);
        EXPECT_EQ(qobject_cast<QMenu*>(menu())->actions().first()->text(),
                  QString::fromUtf8(l.remove));
        press(Qt::Key_Escape);
        EXPECT_EQ(menu(), nullptr);
        EXPECT_EQ(favorites.current(), QStringList{id});
        EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/"));

        // Enter on the menu's entry unfavourites it.
        press(Qt::Key_F10, Qt::ShiftModifier);
        ASSERT_NE(menu(), nullptr);
        press(Qt::Key_Return);
        EXPECT_EQ(menu(), nullptr);
        ASSERT_TRUE(waitUntil([&] { return stored().isEmpty(); }));
        EXPECT_TRUE(favorites.current().isEmpty());
        EXPECT_FALSE(tile->isFavoriteShown());
        EXPECT_TRUE(shownFavourites().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), tile);
        EXPECT_EQ(m_router->depth(), 1);

        // And offers to add it again.
        press(Qt::Key_Menu);
        ASSERT_NE(menu(), nullptr);
        EXPECT_EQ(qobject_cast<QMenu*>(menu())->actions().first()->text(),
                  QString::fromUtf8(l.add));
        // (Its one entry shows highlighted, so the picture is mostly the highlight colour.)
        EXPECT_FALSE(grabToPng(menu(), QStringLiteral("calc-card-menu-%1").arg(l.lang)).isEmpty());
        press(Qt::Key_Escape);
    }

    // The menu in the dark theme.
    setDark(true);
    show(QStringLiteral("/"), 1000);
    ASSERT_NE(tabTo([](QWidget* w) { return w->objectName() == QLatin1String("calcCard"); }),
              nullptr);
    press(Qt::Key_Menu);
    ASSERT_NE(menu(), nullptr);
    EXPECT_FALSE(grabToPng(menu(), QStringLiteral("calc-card-menu-dark")).isEmpty());
    press(Qt::Key_Escape);
}

// Unfavouriting a tile of the favourites section by key takes the tile away; the focus goes on
// to the next stop rather than being lost.
TEST_F(KeyboardPathsTest, UnfavouritingInsideTheFavouritesSectionKeepsAFocus) {
    waitFor(m_container.get(favoritesProvider).toggle(QStringLiteral("bmi")));
    show(QStringLiteral("/"), 1000);
    auto* tile = qobject_cast<CalcCard*>(tabTo([](QWidget* w) {
        auto* card = qobject_cast<CalcCard*>(w);
        return card && card->parentWidget()->objectName() == QLatin1String("favoritesGrid");
    }));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->calculator()->id, QStringLiteral("bmi"));
    press(Qt::Key_D, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return m_container.get(favoritesProvider).current().isEmpty(); }));
    settleEvents();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused->isVisible());
    EXPECT_EQ(currentPage()->findChild<FavoritesSection*>()->isVisible(), false);
}

// On the first page, where nothing is open to go back to, the back keys leave it alone; the
// settings page, opened on its own, goes home.
TEST_F(KeyboardPathsTest, BackKeysDoNothingOnTheFirstPageAndSettingsGoHome) {
    show(QStringLiteral("/"), 900);
    press(Qt::Key_Tab);
    press(Qt::Key_Escape);
    press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/"));
    EXPECT_EQ(m_router->depth(), 1);

    show(QStringLiteral("/settings"), 900);
    ASSERT_EQ(m_router->depth(), 1);
    press(Qt::Key_Tab);
    press(Qt::Key_Escape);
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/"));
}

// The focus rings as the keyboard leaves them, in both themes and at both widths.
TEST_F(KeyboardPathsTest, Screenshots) {
    const struct {
        const char* path;
        int width;
        const char* stop;
        const char* name;
    } shots[] = {
        {"/", 420, "homeSearchButton", "narrow-search"},
        {"/", 900, "combinedAssessmentButton", "wide-combined"},
        {"/calc/wells_pe", 420, "", "narrow-checkbox-row"},
        {"/calc/heart", 900, "calcChip", "wide-option-chip"},
    };
    ScreenshotSeries series;
    series.langs = {};
    series.widths = {};
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.run([&](const ScreenshotCase& theme) {
        for (const auto& shot : shots) {
            SCOPED_TRACE(shot.name);
            show(QString::fromLatin1(shot.path), shot.width, 700);
            const QString wanted = QString::fromLatin1(shot.stop);
            QWidget* stop = tabTo([&](QWidget* w) {
                return wanted.isEmpty() ? !w->property("fieldKey").isNull()
                                        : w->objectName() == wanted;
            });
            ASSERT_NE(stop, nullptr);
            expectScreenshot(
                m_view.get(),
                QStringLiteral("keyboard-%1-%2").arg(QString::fromLatin1(shot.name), theme.mode()),
                theme.dark);
        }
    });
}

} // namespace ui_keyboard_paths_test
