/*
 * Checks how language, theme, favorites and the market products switch are loaded from, and
 * written to, a preference file. Each test builds a container whose store provider is overridden
 * to open a file in a temporary directory, then reads the holders through it. Loading and writing
 * are asynchronous, so the helpers turn the event loop until a holder has loaded or a write has
 * landed. A restart is played by destroying one container and opening a second on the same path,
 * which makes the file the only thing they share. Writes must be flushed before the first
 * container goes.
 */
#include "system/providers/favorites_provider.h"
#include "system/providers/language_provider.h"
#include "system/providers/market_products_provider.h"
#include "system/providers/theme_provider.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace system_settings_providers_test {

namespace {

// Processes events while it polls, which lets timers and suspended coroutines go on. Gives false
// if the condition still fails after 5000 ms.
bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 5000);
}

// A container whose preference store lives in a file of the test's own.
std::unique_ptr<StateContainer> containerWithStore(const QString& path) {
    auto container = std::make_unique<StateContainer>();
    // The override has to be in place before anything asks for a setting. Both lambdas copy the
    // path, because they run later, when the caller's string may be gone.
    container->overrideProvider(sharedPreferencesProvider, [path](StateContainer&) {
        return std::make_unique<PreferenceStoreHolder>(
            [path](StateContainer&) { return openPreferenceStore(path); });
    });
    return container;
}

// The path is taken by value: the coroutine suspends at the timer, and a reference could outlive
// the caller's string. The timer lives in the coroutine frame and so lasts through the wait.
QCoro::Task<PreferenceStorePtr> openLater(QString path) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(30);
    co_await timer;
    co_return co_await openPreferenceStore(path);
}

// The same, with a store that takes a moment to open.
std::unique_ptr<StateContainer> containerWithSlowStore(const QString& path) {
    auto container = std::make_unique<StateContainer>();
    container->overrideProvider(sharedPreferencesProvider, [path](StateContainer&) {
        return std::make_unique<PreferenceStoreHolder>(
            [path](StateContainer&) { return openLater(path); });
    });
    return container;
}

// Asking for the holder creates it if needed, and the wait ends when its state is no longer
// loading. A timeout is recorded as a failure but does not stop the test, so the holder returned
// may then still be loading.
template <class H> H& loaded(StateContainer& container, const ProviderDef<H>& def) {
    H& holder = container.get(def);
    EXPECT_TRUE(waitFor([&] { return !holder.state().loading; }));
    return holder;
}

// Dereferences the loaded value, so it may be used only where opening the store yields one.
PreferenceStorePtr storeOf(StateContainer& container) {
    auto& holder = loaded(container, sharedPreferencesProvider);
    return *holder.state().value;
}

// Waits until every write asked of the container's store so far has landed: the store lands
// its writes in the order asked, and this last one changes nothing.
bool flushed(StateContainer& container) {
    // The flag is shared by the coroutine and the waiting lambda. If the wait times out, a write
    // that lands later still has a valid flag to set.
    auto landed = std::make_shared<bool>(false);
    // The lambda captures nothing and takes all it needs as parameters, which are copied into the
    // coroutine frame. Captures would belong to the temporary lambda object, which is gone before
    // the coroutine resumes.
    [](PreferenceStorePtr store, std::shared_ptr<bool> done) -> QCoro::Task<> {
        co_await store->writeStrings({});
        *done = true;
    }(storeOf(container), landed);
    return waitFor([landed] { return *landed; });
}

} // namespace

TEST(SettingsProviders, DefaultsWithNothingStored) {
    QTemporaryDir dir;
    auto container = containerWithStore(dir.filePath(QStringLiteral("prefs.ini")));
    // Before anything has loaded every reader sees the defaults.
    EXPECT_EQ(container->get(languageProvider).current(), QStringLiteral("tr"));
    // These reads use get rather than loaded, so nothing here waits for the file.
    EXPECT_EQ(container->get(themeProvider).current(), ThemeMode::light);
    EXPECT_TRUE(container->get(favoritesProvider).current().isEmpty());

    // Once loaded, the state itself carries the default: a missing key yields a value, not an
    // empty state.
    EXPECT_EQ(loaded(*container, languageProvider).state().value, QStringLiteral("tr"));
    EXPECT_EQ(loaded(*container, themeProvider).state().value, ThemeMode::light);
    EXPECT_EQ(loaded(*container, favoritesProvider).state().value, QStringList());
}

TEST(SettingsProviders, StoredValuesAreReadAsTheyStand) {
    // The first two fields are the raw text put in the store, the last two what the holders must
    // publish for it.
    struct Row {
        const char* lang;
        const char* theme;
        const char* expectedLang;
        ThemeMode expectedTheme;
    };
    const Row rows[] = {
        {"en", "dark", "en", ThemeMode::dark},
        {"de", "light", "de", ThemeMode::light},
        {"fr", "Dark", "fr", ThemeMode::light}, // unknown code published unchanged; case matters
        {"tr", "sepia", "tr", ThemeMode::light},
    };
    for (const auto& row : rows) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.ini"));
        {
            // The seed writes through the store rather than the notifiers, so a row can hold any
            // text, such as "sepia". Its container is destroyed before the second one opens the
            // file.
            auto seed = containerWithStore(path);
            auto store = storeOf(*seed);
            ASSERT_TRUE(store);
            bool done = false;
            // Both writes are awaited before the flag is set, so once the wait ends the two values
            // have been stored.
            [](PreferenceStorePtr s, QString l, QString t, bool* flag) -> QCoro::Task<> {
                co_await s->setString(QStringLiteral("lang"), l);
                co_await s->setString(QStringLiteral("theme"), t);
                *flag = true;
            }(store, QString::fromUtf8(row.lang), QString::fromUtf8(row.theme), &done);
            ASSERT_TRUE(waitFor([&] { return done; }));
        }
        auto container = containerWithStore(path);
        EXPECT_EQ(loaded(*container, languageProvider).state().value,
                  QString::fromUtf8(row.expectedLang));
        EXPECT_EQ(loaded(*container, themeProvider).state().value, row.expectedTheme) << row.theme;
    }
}

TEST(SettingsProviders, ChangesSurviveARestart) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    {
        auto container = containerWithStore(path);
        auto& favorites = loaded(*container, favoritesProvider);
        // The list keeps the order of adding: bmi, wells_pe, gcs, then wells_pe drops out and
        // heart joins the end, leaving bmi, gcs, heart.
        favorites.toggle(QStringLiteral("bmi"));
        favorites.toggle(QStringLiteral("wells_pe"));
        favorites.toggle(QStringLiteral("gcs"));
        favorites.toggle(QStringLiteral("wells_pe")); // twice: gone again
        favorites.toggle(QStringLiteral("heart"));
        EXPECT_EQ(favorites.current(), (QStringList{QStringLiteral("bmi"), QStringLiteral("gcs"),
                                                    QStringLiteral("heart")}));
        auto& language = loaded(*container, languageProvider);
        language.setLang(QStringLiteral("de"));
        // The new language is waited for, since the call to setLang is not awaited here.
        ASSERT_TRUE(waitFor([&] { return language.current() == QStringLiteral("de"); }));
        // The notifiers do not await their writes; the store lands its writes in the order
        // asked, so once this empty one has landed, theirs are in the file.
        ASSERT_TRUE(flushed(*container));
    }
    // A fresh container has no memory of the first, so what it loads can only come from the file.
    auto container = containerWithStore(path);
    EXPECT_EQ(loaded(*container, favoritesProvider).state().value,
              (QStringList{QStringLiteral("bmi"), QStringLiteral("gcs"), QStringLiteral("heart")}));
    EXPECT_EQ(loaded(*container, languageProvider).state().value, QStringLiteral("de"));
}

TEST(SettingsProviders, ThemeToggleBeforeTheSettingLoadedTurnsDarkAndIsStored) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    {
        auto container = containerWithSlowStore(path);
        auto& theme = container->get(themeProvider);
        // The slow store's 30 ms timer needs the event loop to turn, so the theme is still loading
        // at the first toggle. With a store that opens sooner the case under test could be missed.
        ASSERT_TRUE(theme.state().loading);
        // The first toggle starts from the default light. Each change is awaited before the next,
        // giving dark, light, dark; ending on dark matters, because light would also be read back
        // if nothing had been stored.
        theme.toggle();
        ASSERT_TRUE(waitFor([&] { return theme.current() == ThemeMode::dark; }));
        theme.toggle();
        ASSERT_TRUE(waitFor([&] { return theme.current() == ThemeMode::light; }));
        theme.toggle();
        ASSERT_TRUE(waitFor([&] { return theme.current() == ThemeMode::dark; }));
        ASSERT_TRUE(flushed(*container));
    }
    auto container = containerWithStore(path);
    EXPECT_EQ(loaded(*container, themeProvider).state().value, ThemeMode::dark);
    EXPECT_EQ(storeOf(*container)->getString(QStringLiteral("theme")), QStringLiteral("dark"));
}

TEST(SettingsProviders, AnUnreadableStoreGivesTheDefaults) {
    QTemporaryDir dir;
    // A file of garbage where the preferences should be.
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    QFile garbage(path);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // The explicit length carries the write past the zero byte in the middle, where a plain C
    // string would end.
    garbage.write("\xff\xfe[[[broken\x00\x01 = = =\n[", 20);
    garbage.close();
    auto container = containerWithStore(path);
    // Accepts a state without a value as well as one holding the default; what counts is that a
    // reader ends up with "tr".
    EXPECT_EQ(loaded(*container, languageProvider).state().valueOr(QStringLiteral("tr")),
              QStringLiteral("tr"));
    EXPECT_EQ(loaded(*container, themeProvider).current(), ThemeMode::light);
    EXPECT_TRUE(loaded(*container, favoritesProvider).current().isEmpty());
}

// The settings file a user already has: every setting is written under the same key in the same
// form, and such a file reads back as the same settings.
TEST(SettingsProviders, TheSettingsFileKeepsItsKeysAndForm) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    {
        auto container = containerWithStore(path);
        auto& favorites = loaded(*container, favoritesProvider);
        favorites.toggle(QStringLiteral("bmi"));
        favorites.toggle(QStringLiteral("gcs"));
        loaded(*container, languageProvider).setLang(QStringLiteral("de"));
        // Nothing is stored yet, so the toggle goes from light to dark, the value expected in the
        // file below.
        loaded(*container, themeProvider).toggle();
        bool saved = false;
        auto& market = loaded(*container, marketProductsEnabledProvider);
        [](MarketProductsEnabledNotifier& m, bool& out) -> QCoro::Task<> {
            // The flag takes the result of setEnabled, so the wait below succeeds only if the call
            // reports true, not merely when it returns.
            out = co_await m.setEnabled(false);
        }(market, saved);
        ASSERT_TRUE(waitFor([&] { return saved; }));
        // The other three changes were not awaited, so the store is polled until it holds them;
        // only then does the flush make sure they have reached the file.
        ASSERT_TRUE(waitFor([&] {
            return storeOf(*container)->getStringList(QStringLiteral("favorites")) ==
                       QStringList({QStringLiteral("bmi"), QStringLiteral("gcs")}) &&
                   storeOf(*container)->getString(QStringLiteral("theme")).has_value() &&
                   storeOf(*container)->getString(QStringLiteral("lang")).has_value();
        }));
        ASSERT_TRUE(flushed(*container)); // the last writes reach the file
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole text is compared, so a renamed key, another order or a changed type prefix fails
    // here. A value is its prefix and its text: "l:" before the list in brackets, "s:" before a
    // string, "b:" before a boolean. Changing this form would leave existing settings files
    // unreadable or misread.
    EXPECT_EQ(file.readAll().toStdString(), "[General]\n"
                                            "favorites=\"l:[\\\"bmi\\\",\\\"gcs\\\"]\"\n"
                                            "lang=\"s:de\"\n"
                                            "market_products.enabled=\"b:false\"\n"
                                            "theme=\"s:dark\"\n");
    file.close();

    // The same file is read back through a new container, so writing and reading are shown to
    // agree on the form above.
    auto container = containerWithStore(path);
    EXPECT_EQ(loaded(*container, favoritesProvider).current(),
              (QStringList{QStringLiteral("bmi"), QStringLiteral("gcs")}));
    EXPECT_EQ(loaded(*container, languageProvider).current(), QStringLiteral("de"));
    EXPECT_EQ(loaded(*container, themeProvider).current(), ThemeMode::dark);
    EXPECT_FALSE(loaded(*container, marketProductsEnabledProvider).isEnabled());
}

} // namespace system_settings_providers_test
