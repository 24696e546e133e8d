// The window a later start shows when the Corvell that holds its data folder does not answer.

#include "support/screenshot.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "support/window_input.h"
#include "system/platform/preference_keys.h"
#include "ui/second_start_notice.h"
#include "ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLockFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace ui_second_start_notice_test {

namespace {

// Checks the notice window as a user meets it: shown, read through its labels, and left with a
// real click. One test takes the language from a preference file by way of storedLanguage and
// compares message, folder and button text per language. The other builds a folder whose lock is
// taken but where nobody listens, hands the failed claim to the notice, and then either quits or
// lets a holder come up. Each round makes its own temporary preferences or folder, so no round
// sees what an earlier one stored or locked.
QStringList labelTexts(const QWidget& window) {
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        // Hidden and empty labels are left out, so a text counts only if it can be seen in the
        // window; the window must therefore be shown before this is called.
        if (label->isVisible() && !label->text().isEmpty()) {
            texts.append(label->text());
        }
    }
    return texts;
}

TEST(SecondStartNotice, SaysInTheStoredLanguageThatCorvellRunsAndDoesNotAnswer) {
    // Nothing stored, "tr" and the unknown code "xx" all expect the same Turkish texts: Turkish is
    // the fallback, not an error.
    const struct {
        const char* stored; // nullptr: nothing stored
        QString message;
        QString quit;
    } cases[] = {
        {nullptr, QStringLiteral("Corvell bu veri klasöründe zaten çalışıyor ve yanıt vermiyor."),
         QStringLiteral("Çık")},
        {"tr", QStringLiteral("Corvell bu veri klasöründe zaten çalışıyor ve yanıt vermiyor."),
         QStringLiteral("Çık")},
        {"en",
         QStringLiteral("Corvell is already running on this data folder and does not answer."),
         QStringLiteral("Quit")},
        {"de", QStringLiteral("Corvell läuft bereits mit diesem Datenordner und antwortet nicht."),
         QStringLiteral("Beenden")},
        {"xx", QStringLiteral("Corvell bu veri klasöründe zaten çalışıyor ve yanıt vermiyor."),
         QStringLiteral("Çık")},
    };
    AppTheme::applyToApplication(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "nothing stored");
        TempPreferences preferences;
        // A null entry must skip the write, since storing an empty string would be a different
        // case from storing nothing.
        if (c.stored) {
            ASSERT_TRUE(waitFor(preferences.store()->setString(preference_keys::language,
                                                               QString::fromLatin1(c.stored)),
                                10000));
        }
        // Only the path is passed, not the store, so the write above has to have finished by now.
        const QString language = SecondStartNotice::storedLanguage(preferences.path());
        const QString folder = QStringLiteral("/home/user/.local/share/Corvell/Corvell");
        SecondStartNotice notice(language, folder);
        notice.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice));
        EXPECT_EQ(notice.windowTitle(), QStringLiteral("Corvell"));
        const QStringList texts = labelTexts(notice);
        EXPECT_TRUE(texts.contains(c.message)) << texts.join(u'|').toStdString();
        // The message must be a label's whole text, but the folder need only end one, which leaves
        // room for words before the path.
        EXPECT_TRUE(std::any_of(texts.cbegin(), texts.cend(), [&](const QString& t) {
            return t.endsWith(folder);
        })) << texts.join(u'|').toStdString();
        // One way out, Quit, which ends the window.
        const QList<QAbstractButton*> buttons = notice.buttons();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons.first()->text(), c.quit);
        // Taken before the click, which hides the window.
        grabToPng(&notice, QStringLiteral("second_start_notice_") +
                               QString::fromLatin1(c.stored ? c.stored : "default"));
        clickThroughWindow(buttons.first(), buttons.first()->rect().center());
        EXPECT_TRUE(waitUntil([&notice] { return !notice.isVisible(); }, 5000));
    }
}

// The Corvell that holds the folder was still starting when this start gave up on it (its lock
// taken, its socket not listening yet): the notice keeps asking, and closes by itself once that
// one is up and brings its window forward, unless Quit came first.
TEST(SecondStartNotice, ClosesByItselfOnceTheRunningOneAnswersUnlessQuitFirst) {
    AppTheme::applyToApplication(false);
    for (const bool quitFirst : {false, true}) {
        SCOPED_TRACE(quitFirst ? "Quit first" : "the running one answers");
        TempDir dir;
        const QString folder = dir.filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // Holding the lock file without listening imitates an instance that is still starting.
        QLockFile starting(folder + QLatin1Char('/') + SingleInstance::lockFileName());
        ASSERT_TRUE(starting.tryLock(0));
        SingleInstance::Claim claim = SingleInstance::claim(folder, 300);
        ASSERT_EQ(claim.outcome, SingleInstance::Outcome::noAnswer);
        ASSERT_EQ(claim.pending, nullptr);

        SecondStartNotice notice(QStringLiteral("en"), folder);
        notice.closeWhenAnswered(claim);
        notice.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice));
        if (quitFirst) {
            // value(0) yields nullptr for an empty list, so a missing button fails the next check
            // instead of crashing.
            QAbstractButton* quit = notice.buttons().value(0);
            ASSERT_NE(quit, nullptr);
            clickThroughWindow(quit, quit->rect().center());
            EXPECT_TRUE(waitUntil([&notice] { return !notice.isVisible(); }, 5000));
            EXPECT_FALSE(notice.answered());
            // The lock stays held until this round's scope ends, so no holder could have answered
            // and only Quit can have closed the notice.
            continue;
        }
        // Up now: it listens and answers the start that waits.
        starting.unlock();
        // Can become the holder only because the lock was released just before; it must outlive
        // the wait below, as it is what answers.
        SingleInstance::Claim holder = SingleInstance::claim(folder);
        ASSERT_EQ(holder.outcome, SingleInstance::Outcome::holder);
        QSignalSpy shows(holder.instance.get(), &SingleInstance::showRequested);
        EXPECT_TRUE(notice.isVisible());
        EXPECT_TRUE(waitUntil([&notice] { return !notice.isVisible(); }, 20000));
        EXPECT_TRUE(notice.answered());
        // However often the notice asked, the holder is told to show its window exactly once.
        EXPECT_EQ(shows.size(), 1);
    }
}

} // namespace

} // namespace ui_second_start_notice_test
