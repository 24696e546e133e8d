/*
 * Tests the stored history of triage questions on two levels: the service, which reads and
 * rewrites one JSON text under one preference key, and the notifier, which takes questions with
 * their answers and shows the list in memory. Most tests seed a temporary preference store, run
 * operations through waitFor and compare the result with the text decoded from the store. Where
 * operations overlap, the store is wrapped so that writes pause, which exposes lost updates and
 * wrong order. The last test uses the default providers and files instead, to check where the
 * history is written.
 */
#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include "core/services/json_reader.h"
#include "system/providers/ai_history_provider.h"
#include "system/providers/language_provider.h"
#include "system/services/ai_history_service.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace system_ai_history_test {

namespace {

// Tests seed and read the store under this literal, so they fail if the service stores its list
// under another key.
const QString key = QStringLiteral("ai_history.entries.v1");

// The pointer is taken by value, so the coroutine frame holds its own reference to the store.
QCoro::Task<PreferenceStorePtr> readyStore(PreferenceStorePtr store) {
    co_return store;
}

// The timer lives in the coroutine frame and fires only while an event loop runs, so a paused
// write makes no progress until waitFor or waitUntil spins one.
QCoro::Task<> pause(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

// The real preference file whose writes take a while to land, as on a slow disk: an operation
// that reads, then writes, can be overtaken by another one meanwhile.
class SlowWrites final : public PreferenceStore {
public:
    SlowWrites(PreferenceStorePtr store, int ms) : m_store(std::move(store)), m_ms(ms) {}

    // Reads pass through without a pause and so still show the old value while a write is waiting.
    std::optional<QString> getString(const QString& k) const override {
        return m_store->getString(k);
    }
    std::optional<QStringList> getStringList(const QString& k) const override {
        return m_store->getStringList(k);
    }
    std::optional<bool> getBool(const QString& k) const override { return m_store->getBool(k); }
    bool containsKey(const QString& k) const override { return m_store->containsKey(k); }
    QStringList keys() const override { return m_store->keys(); }

    // The arguments are taken by value because they are used after the pause, when the caller's
    // own may be gone. The real store sees the new value only then, which leaves time for another
    // operation to read the old one.
    QCoro::Task<bool> setString(QString k, QString value) override {
        co_await pause(m_ms);
        co_return co_await m_store->setString(k, value);
    }
    QCoro::Task<bool> setStringList(QString k, QStringList value) override {
        co_await pause(m_ms);
        co_return co_await m_store->setStringList(k, value);
    }
    QCoro::Task<bool> setBool(QString k, bool value) override {
        co_await pause(m_ms);
        co_return co_await m_store->setBool(k, value);
    }
    QCoro::Task<bool> remove(QString k) override {
        co_await pause(m_ms);
        co_return co_await m_store->remove(k);
    }
    QCoro::Task<bool> writeStrings(QMap<QString, std::optional<QString>> changes) override {
        co_await pause(m_ms);
        co_return co_await m_store->writeStrings(changes);
    }

private:
    PreferenceStorePtr m_store;
    int m_ms;
};

PreferenceStorePtr slowly(const PreferenceStorePtr& store, int pauseMs) {
    // A pause of 0 gives back the store itself, with no timer involved.
    return pauseMs > 0 ? std::make_shared<SlowWrites>(store, pauseMs) : store;
}

AiHistoryServicePtr serviceOn(const PreferenceStorePtr& store, int pauseMs = 0) {
    const PreferenceStorePtr used = slowly(store, pauseMs);
    // The lambda holds its own reference, so the store outlives this function's local.
    return AiHistoryService::create([used] { return readyStore(used); });
}

AiRouteMatch match(const char* id, AiMatchType type = AiMatchType::flowchart,
                   double confidence = 0.8) {
    const QString text = QString::fromLatin1(id);
    // For example, match("f1") has the id "f1", the title "Title f1" and, as its route, the
    // flowchart prefix followed by "f1".
    return {text, type, QStringLiteral("Title ") + text, ai_match_type::routePrefix(type) + text,
            confidence};
}

AiHistoryEntry entry(const QString& question, qint64 ms = 1000) {
    return {question, QDateTime::fromMSecsSinceEpoch(ms), {match("f1")}};
}

QStringList questions(const QList<AiHistoryEntry>& entries) {
    QStringList out;
    for (const AiHistoryEntry& e : entries) {
        out.append(e.query);
    }
    return out;
}

// Goes to the stored text and not to a list held in memory, so it shows what was really written.
QStringList storedQuestions(const PreferenceStorePtr& store) {
    return questions(AiHistoryService::decode(store->getString(key)));
}

// A stored history of `count` questions "q0" (newest) ... "q<count-1>".
QString storedList(int count) {
    QList<AiHistoryEntry> entries;
    for (int i = 0; i < count; ++i) {
        // Times fall by a millisecond per entry, so "q0" at 1000 is the newest and the times agree
        // with the positions in the list.
        entries.append(entry(QStringLiteral("q%1").arg(i), 1000 - i));
    }
    return AiHistoryService::encode(entries);
}

// A container whose triage history lives in the test's own preference file, on a fixed clock.
struct HistoryApp {
    explicit HistoryApp(const PreferenceStorePtr& store, int pauseMs = 0)
        : clock(std::make_shared<FixedClock>()) {
        // Both overrides are registered before loadedHistory first asks the container for the
        // notifier, so it is built on the test's store and clock.
        const PreferenceStorePtr used = slowly(store, pauseMs);
        container.overrideProvider(aiHistoryPreferencesProvider, [used](StateContainer&) {
            return std::make_unique<AiHistoryStoreHolder>(
                [used](StateContainer&) { return readyStore(used); });
        });
        // The lambda shares the clock that tests reach through `clock`, so advancing it there
        // changes the time of later recordings.
        const ClockPtr shared = clock;
        container.overrideProvider(aiHistoryProvider, [shared](StateContainer&) {
            return std::make_unique<AiHistoryNotifier>(shared);
        });
    }

    AiHistoryNotifier& loadedHistory() {
        AiHistoryNotifier& history = container.get(aiHistoryProvider);
        // Waits for the first load, so that a test starts from the stored list and not from the
        // state before it. A timeout only marks the test as failed; the notifier is returned all
        // the same.
        EXPECT_TRUE(waitUntil([&] { return !history.state().loading; }));
        return history;
    }

    std::shared_ptr<FixedClock> clock;
    StateContainer container;
};

AiRouteResult resultWith(QList<AiRouteMatch> matches) {
    return {std::move(matches), true};
}

} // namespace

// Damage is expected to have two outcomes. An element that is not an object, or has no usable
// question, is skipped alone, while a value of the wrong type or an impossible time empties the
// whole list: [{"q":"a"},{"q":5}] loads as nothing although "a" is valid.
TEST(AiHistoryService, LoadReadsWhatIsUsableOrNothing) {
    struct Row {
        const char* name;
        // nullopt means that the key is never written, which is a different case from any stored
        // text.
        std::optional<const char*> stored;
        QStringList questions;
    };
    const Row rows[] = {
        {"absent", std::nullopt, {}},
        {"empty text", "", {}},
        {"empty list", "[]", {}},
        {"an object", R"({"q":"a"})", {}},
        {"not JSON", "[{\"q\":", {}},
        {"two entries", R"([{"q":"b","t":2},{"q":"a","t":1}])", {"b", "a"}},
        {"blank and missing questions skipped",
         R"([{"q":"  "},{"q":"a"},{"t":5},{"q":"b"}])",
         {"a", "b"}},
        {"non-objects skipped", R"([1,"x",null,[],{"q":"a"}])", {"a"}},
        {"a number question spoils all", R"([{"q":"a"},{"q":5}])", {}},
        {"an impossible time spoils all", R"([{"q":"a"},{"q":"b","t":1e17}])", {}},
        {"a match kind of the wrong type spoils all", R"([{"q":"a","m":[{"ty":1}]}])", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new store for each row keeps the text of one row from reaching the next.
        TempPreferences prefs;
        if (row.stored) {
            ASSERT_TRUE(waitFor(prefs.store()->setString(key, QString::fromUtf8(*row.stored))));
        }
        EXPECT_EQ(questions(waitFor(serviceOn(prefs.store())->load())), row.questions);
    }
}

// A match of the unknown kind "drug" is dropped without harm to its entry, unlike a kind that is
// not text, which spoils the list in the table above. An entry without "t" is kept and dated to
// the epoch.
TEST(AiHistoryService, LoadKeepsMatchesTimeAndUnknownKindsOut) {
    TempPreferences prefs;
    ASSERT_TRUE(waitFor(prefs.store()->setString(
        key, QStringLiteral(R"([{"q":"a","m":[{"ty":"calc","id":"bmi","ti":"BMI","r":"/calc/bmi",)"
                            R"("c":0.5},{"ty":"drug","id":"d1"}]},{"q":"no time"}])"))));
    const QList<AiHistoryEntry> loaded = waitFor(serviceOn(prefs.store())->load());
    ASSERT_EQ(loaded.size(), 2);
    ASSERT_EQ(loaded.at(0).matches.size(), 1);
    EXPECT_EQ(loaded.at(0).matches.at(0),
              (AiRouteMatch{"bmi", AiMatchType::calculator, "BMI", "/calc/bmi", 0.5}));
    EXPECT_EQ(loaded.at(1).time.toUTC(), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
}

// The duplicate has to go before the list is cut to fifty. Adding "q30" to q0...q49 then leaves
// fifty entries with "q49" still last, whereas cutting first would lose "q49". Adding "new" makes
// fifty-one, so "q49" goes and "q48" becomes last.
TEST(AiHistoryService, AddMovesDuplicatesToTheFrontAndKeepsFifty) {
    struct Row {
        const char* name;
        int stored;
        const char* added;
        int size;
        const char* first;
        const char* last;
        // Tells whether the last stored text is still there, compared with case: "Q49" takes the
        // place of "q49", so that row expects false although the question itself is kept.
        bool oldestKept;
    };
    const Row rows[] = {
        {"into nothing", 0, "new", 1, "new", "new", true},
        {"fifty and a new one: the oldest goes", 50, "new", 50, "new", "q48", false},
        {"fifty and a stored one: moved, nothing dropped", 50, "q30", 50, "q30", "q49", true},
        {"same question in other case", 50, "Q49", 50, "Q49", "q48", false},
        {"forty-nine and a new one", 49, "new", 50, "new", "q48", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempPreferences prefs;
        if (row.stored > 0) {
            ASSERT_TRUE(waitFor(prefs.store()->setString(key, storedList(row.stored))));
        }
        const QList<AiHistoryEntry> list =
            waitFor(serviceOn(prefs.store())->add(entry(QString::fromLatin1(row.added), 5000)));
        EXPECT_EQ(list.size(), row.size);
        EXPECT_EQ(list.first().query, QString::fromLatin1(row.first));
        EXPECT_EQ(list.last().query, QString::fromLatin1(row.last));
        // What is returned is what is stored, also for the next start.
        EXPECT_EQ(storedQuestions(prefs.reopen()), questions(list));
        // Duplicates are looked for by questionKey and not by the text, since the table treats
        // "Q49" and "q49" as one question.
        const QStringList keys = [&] {
            QStringList out;
            for (const QString& q : questions(list)) {
                out.append(AiHistoryService::questionKey(q));
            }
            return out;
        }();
        EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size()) << "no duplicates";
        // With nothing stored there is no oldest question to look for.
        if (row.stored > 0) {
            EXPECT_EQ(questions(list).contains(QStringLiteral("q%1").arg(row.stored - 1)),
                      row.oldestKept);
        }
    }
}

TEST(AiHistoryService, ClearRemovesTheKey) {
    TempPreferences prefs;
    ASSERT_TRUE(waitFor(prefs.store()->setString(key, storedList(3))));
    EXPECT_TRUE(waitFor(serviceOn(prefs.store())->clear()));
    // The key itself must be gone; a stored empty list would not pass.
    EXPECT_FALSE(prefs.store()->containsKey(key));
    EXPECT_FALSE(prefs.reopen()->containsKey(key));
}

// If the operations were not queued, the six adds could all read the same empty list during the
// pauses, and the last write would leave a single question.
TEST(AiHistoryService, OverlappingAddsAndClearApplyInOrder) {
    TempPreferences prefs;
    const AiHistoryServicePtr service = serviceOn(prefs.store(), 5);
    // Started together; each reads the stored list and writes it back, which takes a while.
    std::vector<QCoro::Task<QList<AiHistoryEntry>>> adds;
    for (int i = 0; i < 6; ++i) {
        adds.push_back(service->add(entry(QStringLiteral("question %1").arg(i))));
    }
    QList<AiHistoryEntry> last;
    for (auto& add : adds) {
        // Waiting for one task runs the event loop for all of them, so later ones may already be
        // done when their turn comes. `last` ends as the result of the sixth add.
        last = waitFor(std::move(add));
    }
    const QStringList expected = {"question 5", "question 4", "question 3",
                                  "question 2", "question 1", "question 0"};
    EXPECT_EQ(questions(last), expected);
    EXPECT_EQ(storedQuestions(prefs.store()), expected);

    // A clear asked for between two adds lands between them.
    auto before = service->add(entry(QStringLiteral("before")));
    auto clear = service->clear();
    auto after = service->add(entry(QStringLiteral("after")));
    // All three operations were started before the loop ran again, so their order comes from the
    // service and not from the order of these waits.
    waitFor(std::move(before));
    EXPECT_TRUE(waitFor(std::move(clear)));
    EXPECT_EQ(questions(waitFor(std::move(after))), QStringList({"after"}));
    EXPECT_EQ(storedQuestions(prefs.reopen()), QStringList({"after"}));
}

// "Chest pain " differs from the stored "chest pain" only by case and a trailing space, so it must
// replace that entry: one entry remains, with the new spelling, matches and time.
TEST(AiHistoryNotifier, RecordsTrimmedQuestionsAtTheCurrentTime) {
    TempPreferences prefs;
    ASSERT_TRUE(
        waitFor(prefs.store()->setString(key, AiHistoryService::encode({entry("chest pain")}))));
    HistoryApp app(prefs.store());
    AiHistoryNotifier& history = app.loadedHistory();
    EXPECT_EQ(questions(history.current()), QStringList({"chest pain"}));

    const QList<AiRouteMatch> matches = {match("cv_acs"),
                                         match("heart", AiMatchType::calculator, 0.4)};
    waitFor(history.record(QStringLiteral("Chest pain "), resultWith(matches)));
    const QList<AiHistoryEntry> list = history.current();
    ASSERT_EQ(list.size(), 1);
    const AiHistoryEntry& recorded = list.first();
    EXPECT_EQ(recorded.query, QStringLiteral("Chest pain"));
    EXPECT_EQ(recorded.matches, matches);
    EXPECT_EQ(recorded.time, app.clock->now());
    // Comparing two QDateTime values compares the instants only, so the local time spec needs a
    // check of its own.
    EXPECT_EQ(recorded.time.timeSpec(), Qt::LocalTime);

    // Read back by the next start: the same entry, its time to the millisecond.
    const QList<AiHistoryEntry> reread = waitFor(serviceOn(prefs.reopen())->load());
    ASSERT_EQ(reread.size(), 1);
    EXPECT_EQ(reread.first().query, QStringLiteral("Chest pain"));
    EXPECT_EQ(reread.first().time, app.clock->now());
    EXPECT_EQ(reread.first().matches, matches);
}

// Each call lacks one thing: the first has a question but no matches, the second has a match but
// only blanks as its question. Neither may even create the key.
TEST(AiHistoryNotifier, AnswersWithoutMatchesAndBlankQuestionsAreNotKept) {
    TempPreferences prefs;
    HistoryApp app(prefs.store());
    AiHistoryNotifier& history = app.loadedHistory();
    waitFor(history.record(QStringLiteral("rash"), resultWith({})));
    waitFor(history.record(QStringLiteral("   "), resultWith({match("f1")})));
    EXPECT_TRUE(history.current().isEmpty());
    EXPECT_FALSE(prefs.store()->containsKey(key));
}

TEST(AiHistoryNotifier, OverlappingRecordsAreAllKept) {
    TempPreferences prefs;
    HistoryApp app(prefs.store(), 5);
    AiHistoryNotifier& history = app.loadedHistory();
    // The triage screen starts each recording without waiting for it.
    for (int i = 0; i < 5; ++i) {
        app.clock->advanceMs(1000);
        // The returned task is dropped at once, yet the recording goes on, because destroying a
        // QCoro task object does not cancel its coroutine.
        history.record(QStringLiteral("q%1").arg(i), resultWith({match("f1")}));
    }
    ASSERT_TRUE(waitUntil([&] { return history.current().size() == 5; }));
    const QStringList expected = {"q4", "q3", "q2", "q1", "q0"};
    EXPECT_EQ(questions(history.current()), expected);
    // The store is read as soon as the list in memory holds five, so this relies on the list not
    // running ahead of the write.
    EXPECT_EQ(storedQuestions(prefs.store()), expected);
}

TEST(AiHistoryNotifier, ClearEmptiesListAndStore) {
    TempPreferences prefs;
    ASSERT_TRUE(waitFor(prefs.store()->setString(key, storedList(4))));
    HistoryApp app(prefs.store(), 5);
    AiHistoryNotifier& history = app.loadedHistory();
    ASSERT_EQ(history.current().size(), 4);
    // A recording still on its way when the user clears goes first; nothing survives.
    history.record(QStringLiteral("pending"), resultWith({match("f1")}));
    // If the clear overtook the pending recording, that write would land after the removal and
    // bring the key back.
    waitFor(history.clear());
    EXPECT_TRUE(history.current().isEmpty());
    EXPECT_FALSE(history.state().loading);
    EXPECT_FALSE(prefs.store()->containsKey(key));
    EXPECT_FALSE(prefs.reopen()->containsKey(key));
}

TEST(AiHistoryNotifier, HistoryStaysOutOfTheSharedSettingsFile) {
    // The default providers, in the test's fresh home directory.
    EXPECT_TRUE(defaultAiHistoryStorePath().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + '/'));
    EXPECT_NE(QFileInfo(defaultAiHistoryStorePath()).absoluteFilePath(),
              QFileInfo(defaultPreferenceStorePath()).absoluteFilePath());
    {
        // The block ends before the files are opened, so the container is already destroyed when
        // they are read.
        StateContainer container;
        LanguageNotifier& language = container.get(languageProvider);
        // Saving a language gives the settings file some content. Without it, the checks below
        // that no history is in that file would prove nothing.
        waitFor(language.setLang(QStringLiteral("en")));
        AiHistoryNotifier& history = container.get(aiHistoryProvider);
        ASSERT_TRUE(waitUntil([&] { return !history.state().loading; }));
        waitFor(history.record(QStringLiteral("sepsis in a child"), resultWith({match("f1")})));
        ASSERT_EQ(history.current().size(), 1);
    }
    QFile history(defaultAiHistoryStorePath());
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    EXPECT_TRUE(history.readAll().contains("sepsis in a child"));
    QFile settings(defaultPreferenceStorePath());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray shared = settings.readAll();
    EXPECT_TRUE(shared.contains("lang"));
    EXPECT_FALSE(shared.contains("sepsis"));
    // Looking for the key's prefix also catches a history entry that was written there without the
    // question's text.
    EXPECT_FALSE(shared.contains("ai_history"));
}

} // namespace system_ai_history_test
