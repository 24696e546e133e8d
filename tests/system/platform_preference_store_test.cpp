/*
 * Checks the preference store, which keeps texts, lists of texts and flags in an INI file. Most
 * tests write through one store and then open the file again, so that values are judged from the
 * disk and not from memory. Some read a copy under a new name, because QSettings may keep a parsed
 * file for the rest of the process. Later tests disturb the surroundings with blocked directories,
 * damaged files, a size limit and held locks, and check that a failed write returns false and
 * loses nothing. The file format is also compared with QSettings in both directions.
 */
#include "system/platform/preference_store.h"

#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QRect>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <variant>

namespace system_platform_preference_store_test {

namespace {

using Value = std::variant<QString, QStringList, bool>;

// Opens with the default options. Tests that depend on how long a write waits for the lock call
// openPreferenceStore with their own value instead.
PreferenceStorePtr open(const QString& path) {
    return waitFor(openPreferenceStore(path));
}

// Picks the setter from the kind the variant holds and gives the store's own verdict, true once
// the write has succeeded.
bool put(const PreferenceStorePtr& store, const QString& key, const Value& value) {
    if (const auto* text = std::get_if<QString>(&value)) {
        return waitFor(store->setString(key, *text));
    }
    if (const auto* list = std::get_if<QStringList>(&value)) {
        return waitFor(store->setStringList(key, *list));
    }
    return waitFor(store->setBool(key, std::get<bool>(value)));
}

// What the store gives for the key, read as the kind of `expected`.
std::optional<Value> read(const PreferenceStorePtr& store, const QString& key,
                          const Value& expected) {
    // Only the kind of `expected` is used here, never its content, so a wrong stored value comes
    // back as it is and fails in the caller's comparison.
    if (std::holds_alternative<QString>(expected)) {
        if (auto text = store->getString(key)) {
            return Value(*text);
        }
    } else if (std::holds_alternative<QStringList>(expected)) {
        if (auto list = store->getStringList(key)) {
            return Value(*list);
        }
    } else if (auto flag = store->getBool(key)) {
        // The condition asks whether the optional holds something, not whether the flag is true,
        // so a stored false arrives here too.
        return Value(*flag);
    }
    // Reached when the key is missing or holds another kind.
    return std::nullopt;
}

// Builds about 4.2 million characters, with quotes, backslashes, semicolons and Turkish letters in
// each item, to put both size and escaping to the test. In the raw string \" and \n stay as two
// characters each, as JSON needs them.
QString bigJsonText() {
    QString text = QStringLiteral("{\"items\":[");
    for (int i = 0; i < 60000; ++i) {
        text +=
            QStringLiteral(R"({"id":"calc_%1","title":"Böbrek işlevi, ğüşİıöç = \"x\"; #%1\n"},)")
                .arg(i);
    }
    // Every item ends with a comma, so an empty object closes the array and keeps the JSON valid.
    text += QStringLiteral("{}]}");
    return text;
}

// Texts that an INI reader could mistake for something else: separators, comment marks, line
// breaks, outer blanks, a section header, the "@" forms QSettings uses for other types, and the
// store's own "s:" tag. Add new awkward cases here; three places below use the whole list.
const QStringList trickyTexts = {
    QString(),
    QStringLiteral("plain"),
    QStringLiteral("a,b,c"),
    QStringLiteral("\"quoted\" and 'single'"),
    QStringLiteral("x = y ; z # w"),
    QStringLiteral("line one\nline two\r\nline three\r"),
    QStringLiteral("  surrounded by blanks\t"),
    QStringLiteral("@Invalid()"),
    QStringLiteral("@ByteArray(abc)"),
    QStringLiteral("s:looks like a tag"),
    QStringLiteral("back\\slash\\"),
    QStringLiteral("[General]"),
    QStringLiteral("Şırnak'ta ılık süt; Größe, Übermaß"),
    QStringLiteral("true"),
};

} // namespace

TEST(PlatformPreferenceStore, EveryValueKindRoundTripsThroughANewInstance) {
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    std::vector<std::pair<QString, Value>> rows;
    // The index in the key tells which text failed, for example "text.7" for "@Invalid()".
    for (qsizetype i = 0; i < trickyTexts.size(); ++i) {
        rows.emplace_back(QStringLiteral("text.%1").arg(i), trickyTexts[i]);
    }
    // An empty list, a list with one empty text and a list with one text containing a comma are
    // easily confused once joined into a line, so each has its own row.
    rows.emplace_back(QStringLiteral("list.empty"), QStringList());
    rows.emplace_back(QStringLiteral("list.one"), QStringList{QStringLiteral("only")});
    rows.emplace_back(QStringLiteral("list.one_with_comma"), QStringList{QStringLiteral("a,b")});
    rows.emplace_back(QStringLiteral("list.one_empty"), QStringList{QString()});
    rows.emplace_back(QStringLiteral("list.tricky"), trickyTexts);
    rows.emplace_back(QStringLiteral("favorites"),
                      QStringList{QStringLiteral("gcs"), QStringLiteral("bmi")});
    rows.emplace_back(QStringLiteral("bool.true"), true);
    rows.emplace_back(QStringLiteral("bool.false"), false);
    // Keys with characters an INI file treats specially.
    rows.emplace_back(QStringLiteral("market_products.enabled"), true);
    rows.emplace_back(QStringLiteral("a/b\\c"), QStringLiteral("slashes"));
    rows.emplace_back(QStringLiteral("100% = #1; [x]"), QStringLiteral("marks"));
    rows.emplace_back(QStringLiteral("anahtar ğ"), QStringLiteral("letters"));
    // Last, as every write rewrites the whole file.
    rows.emplace_back(QStringLiteral("remote_content.bundle_json"), bigJsonText());

    {
        // The store is confined to this block, so it is gone before the file is copied and opened
        // again.
        const PreferenceStorePtr store = open(path);
        for (const auto& [key, value] : rows) {
            ASSERT_TRUE(put(store, key, value)) << key.toStdString();
        }
    }
    // The same file once more, and a copy of it that nothing in this process has read yet.
    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    ASSERT_TRUE(QFile::copy(path, copy));
    for (const QString& file : {path, copy}) {
        const PreferenceStorePtr reopened = open(file);
        QStringList expectedKeys;
        for (const auto& [key, value] : rows) {
            expectedKeys.append(key);
            // QString treats null and empty as equal, so the first tricky text passes whether it
            // comes back as null or as "".
            EXPECT_EQ(read(reopened, key, value), std::optional<Value>(value))
                << key.toStdString() << " in " << file.toStdString();
        }
        // keys() is expected in sorted order, while the rows were added in another.
        expectedKeys.sort();
        EXPECT_EQ(reopened->keys(), expectedKeys);
    }
}

// A value answers only to the getter of its own kind. The text "true" is no flag, and a list of
// one text is not that text; a getter of another kind gives an empty optional, as it does for a
// missing key.
TEST(PlatformPreferenceStore, ValuesKeepTheirKind) {
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    {
        const PreferenceStorePtr store = open(path);
        ASSERT_TRUE(waitFor(store->setString(QStringLiteral("text"), QStringLiteral("a"))));
        ASSERT_TRUE(waitFor(store->setString(QStringLiteral("true_text"), QStringLiteral("true"))));
        ASSERT_TRUE(waitFor(store->setStringList(QStringLiteral("one"), {QStringLiteral("a")})));
        ASSERT_TRUE(waitFor(store->setStringList(QStringLiteral("empty"), {})));
        ASSERT_TRUE(waitFor(store->setBool(QStringLiteral("flag"), true)));
    }
    const PreferenceStorePtr store = open(path);
    struct Row {
        const char* key;
        bool isText;
        bool isList;
        bool isBool;
    };
    const Row rows[] = {
        {"text", true, false, false}, {"true_text", true, false, false},
        {"one", false, true, false},  {"empty", false, true, false},
        {"flag", false, false, true}, {"missing", false, false, false},
    };
    for (const Row& row : rows) {
        const QString key = QString::fromLatin1(row.key);
        EXPECT_EQ(store->getString(key).has_value(), row.isText) << row.key;
        EXPECT_EQ(store->getStringList(key).has_value(), row.isList) << row.key;
        EXPECT_EQ(store->getBool(key).has_value(), row.isBool) << row.key;
    }
    // An empty list is a value: the optional is filled and holds no entries, unlike the result for
    // "missing".
    EXPECT_EQ(store->getStringList(QStringLiteral("empty")), QStringList());
    EXPECT_EQ(store->getStringList(QStringLiteral("one")), QStringList{QStringLiteral("a")});
}

TEST(PlatformPreferenceStore, RemoveContainsAndKeys) {
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    const PreferenceStorePtr store = open(path);
    ASSERT_TRUE(waitFor(store->setString(QStringLiteral("theme"), QStringLiteral("dark"))));
    ASSERT_TRUE(waitFor(store->setStringList(QStringLiteral("favorites"), {})));
    ASSERT_TRUE(waitFor(store->setBool(QStringLiteral("a.flag"), false)));
    EXPECT_EQ(store->keys(), (QStringList{QStringLiteral("a.flag"), QStringLiteral("favorites"),
                                          QStringLiteral("theme")}));
    EXPECT_TRUE(store->containsKey(QStringLiteral("favorites")));

    EXPECT_TRUE(waitFor(store->remove(QStringLiteral("theme"))));
    // Removing a key that was never stored counts as success, since the wanted state already
    // holds.
    EXPECT_TRUE(waitFor(store->remove(QStringLiteral("never.stored"))));
    EXPECT_FALSE(store->containsKey(QStringLiteral("theme")));
    EXPECT_FALSE(store->getString(QStringLiteral("theme")).has_value());

    // An empty key is refused rather than stored under a name nobody can read.
    EXPECT_FALSE(waitFor(store->setString(QString(), QStringLiteral("x"))));
    EXPECT_FALSE(store->containsKey(QString()));

    const PreferenceStorePtr reopened = open(path);
    EXPECT_EQ(reopened->keys(),
              (QStringList{QStringLiteral("a.flag"), QStringLiteral("favorites")}));
    // Compares an optional with false, which an empty optional does not equal. The line therefore
    // also requires the flag to be present.
    EXPECT_EQ(reopened->getBool(QStringLiteral("a.flag")), false);
}

// A failed write must leave memory and file as they were. Otherwise the program would go on with a
// value that is lost at the next start, or a later write would bring it into the file unnoticed.
TEST(PlatformPreferenceStore, AFailedWriteIsReportedAndLosesNothing) {
    TempDir dir;
    ASSERT_TRUE(dir.writeFile(QStringLiteral("blocker"), "a file, not a directory"));
    {
        // A plain file stands where the directory should be. This stops even a process running as
        // root, which permission bits would not.
        const PreferenceStorePtr store = open(dir.filePath(QStringLiteral("blocker/prefs.ini")));
        EXPECT_FALSE(waitFor(store->setString(QStringLiteral("lang"), QStringLiteral("en"))));
        EXPECT_FALSE(store->getString(QStringLiteral("lang")).has_value());
    }

    // A store whose directory becomes unwritable after a first write keeps what it had, and
    // the value that failed is not carried into the file by a later write.
    const QString path = dir.filePath(QStringLiteral("sub/prefs.ini"));
    const PreferenceStorePtr store = open(path);
    ASSERT_TRUE(waitFor(store->setString(QStringLiteral("lang"), QStringLiteral("de"))));
    // Moving the directory away and putting a file in its place makes every write fail, while the
    // original file survives under sub.away and can be brought back.
    ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("sub"), QStringLiteral("sub.away")));
    ASSERT_TRUE(dir.writeFile(QStringLiteral("sub"), "blocks the directory"));

    EXPECT_FALSE(waitFor(store->setString(QStringLiteral("lang"), QStringLiteral("en"))));
    EXPECT_FALSE(waitFor(store->setBool(QStringLiteral("failed"), true)));
    EXPECT_FALSE(waitFor(store->remove(QStringLiteral("lang"))));
    // After three failures the store still gives the last value that reached the disk: not "en",
    // and not a missing key.
    EXPECT_EQ(store->getString(QStringLiteral("lang")), QStringLiteral("de"));
    EXPECT_FALSE(store->containsKey(QStringLiteral("failed")));

    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("sub"))));
    ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("sub.away"), QStringLiteral("sub")));
    // The first write after the directory is back. Were a failed change still waiting in memory,
    // it would show up in the file now.
    ASSERT_TRUE(waitFor(store->setString(QStringLiteral("theme"), QStringLiteral("dark"))));

    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    ASSERT_TRUE(QFile::copy(path, copy));
    const PreferenceStorePtr reopened = open(copy);
    // Only "lang" from before and "theme" from after: the key "failed" is absent, and the failed
    // removal of "lang" left no trace.
    EXPECT_EQ(reopened->keys(), (QStringList{QStringLiteral("lang"), QStringLiteral("theme")}));
    EXPECT_EQ(reopened->getString(QStringLiteral("lang")), QStringLiteral("de"));
}

// Opening a damaged file gives an empty store but does not touch the file. The first write moves
// it aside under a free name and starts a new one, so its content can still be rescued by hand.
TEST(PlatformPreferenceStore, AnUnreadableFileGivesAnEmptyStoreAndIsKeptAside) {
    struct Row {
        const char* name;
        QByteArray content;
    };
    const Row rows[] = {
        {"unclosed section", QByteArray("[General\nlang=s:en\n")},
        {"line without a value", QByteArray("[General]\nlang=s:en\nnovalue\n")},
        {"not UTF-8", QByteArray("[General]\nlang=s:\xff\xfe\x00\x01\n", 20)},
    };
    for (const Row& row : rows) {
        TempDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.ini"));
        ASSERT_TRUE(dir.writeFile(QStringLiteral("prefs.ini"), row.content));
        // An earlier copy kept aside stays as it is.
        ASSERT_TRUE(dir.writeFile(QStringLiteral("prefs.ini.unreadable"), "older"));

        const PreferenceStorePtr store = open(path);
        EXPECT_TRUE(store->keys().isEmpty()) << row.name;
        EXPECT_FALSE(store->getString(QStringLiteral("lang")).has_value()) << row.name;
        // Reading alone must not move or rewrite the damaged file.
        EXPECT_EQ(dir.readFile(QStringLiteral("prefs.ini")), row.content) << row.name;

        ASSERT_TRUE(waitFor(store->setString(QStringLiteral("theme"), QStringLiteral("dark"))))
            << row.name;
        EXPECT_EQ(dir.readFile(QStringLiteral("prefs.ini.unreadable")), "older") << row.name;
        // The name ".unreadable" is taken by the older copy, so this one receives the suffix ".2".
        EXPECT_EQ(dir.readFile(QStringLiteral("prefs.ini.unreadable.2")), row.content) << row.name;
        ASSERT_TRUE(waitFor(store->setString(QStringLiteral("lang"), QStringLiteral("tr"))));
        // By the second write the file is readable again, so nothing more is put aside.
        EXPECT_FALSE(dir.exists(QStringLiteral("prefs.ini.unreadable.3"))) << row.name;

        const PreferenceStorePtr reopened = open(path);
        // The "lang" of the damaged file was not rescued piecemeal; the value found here is the
        // one written just above.
        EXPECT_EQ(reopened->keys(), (QStringList{QStringLiteral("lang"), QStringLiteral("theme")}))
            << row.name;
        EXPECT_EQ(reopened->getString(QStringLiteral("lang")), QStringLiteral("tr")) << row.name;
    }
}

TEST(PlatformPreferenceStore, AFileSpoiledWhileOpenIsKeptAsideBeforeTheNextWrite) {
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    const PreferenceStorePtr store = open(path);
    ASSERT_TRUE(waitFor(store->setString(QStringLiteral("lang"), QStringLiteral("de"))));
    const QByteArray spoiled("[General\nsomething=else written meanwhile\n");
    // Written behind the store's back, so the store learns of it only when it looks at the file
    // during the next write.
    ASSERT_TRUE(dir.writeFile(QStringLiteral("prefs.ini"), spoiled));

    ASSERT_TRUE(waitFor(store->setString(QStringLiteral("theme"), QStringLiteral("dark"))));
    EXPECT_EQ(dir.readFile(QStringLiteral("prefs.ini.unreadable")), spoiled);
    const PreferenceStorePtr reopened = open(path);
    // The spoiled file held no "lang", so the store must have supplied it from what it already
    // knew.
    EXPECT_EQ(reopened->keys(), (QStringList{QStringLiteral("lang"), QStringLiteral("theme")}));
}

TEST(PlatformPreferenceStore, TheDefaultFileLivesInTheApplicationDataDirectory) {
    const QString path = defaultPreferenceStorePath();
    EXPECT_EQ(path, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                        QStringLiteral("/preferences.ini"));
    // The directory does not exist yet in a fresh home; the first write makes it.
    ASSERT_TRUE(waitFor(open(path)->setString(QStringLiteral("lang"), QStringLiteral("en"))));
    EXPECT_EQ(open(path)->getString(QStringLiteral("lang")), QStringLiteral("en"));
}

// Both stores are opened before anything is written, so neither starts out with the other's
// values. Each write must therefore take in what the file holds by then instead of replacing it
// with the store's own picture.
TEST(PlatformPreferenceStore, TwoInstancesOnOneFileKeepEachOthersWrites) {
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    const PreferenceStorePtr first = open(path);
    const PreferenceStorePtr second = open(path);
    ASSERT_TRUE(waitFor(first->setString(QStringLiteral("lang"), QStringLiteral("en"))));
    ASSERT_TRUE(waitFor(second->setBool(QStringLiteral("market_products.enabled"), true)));
    // Decides the test: `first` was opened before the flag existed, and a write of only what it
    // had seen would drop the flag.
    ASSERT_TRUE(waitFor(first->setString(QStringLiteral("theme"), QStringLiteral("dark"))));

    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    ASSERT_TRUE(QFile::copy(path, copy));
    EXPECT_EQ(open(copy)->keys(),
              (QStringList{QStringLiteral("lang"), QStringLiteral("market_products.enabled"),
                           QStringLiteral("theme")}));
}

namespace {

// The file's identity on disk: a replacement of the file changes it.
quint64 inodeOf(const QString& path) {
    struct stat info {};
    // 0 stands for a failed stat. Two failures would compare as equal, so the result has to be
    // checked against 0 before it is used.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// Fixes the format on disk. QSettings must find plain strings, each with a tag for its kind in
// front: "s:" for a text, "l:" for a list written as JSON and "b:" for a flag.
TEST(PlatformPreferenceStore, FilesOfQSettingsAndOfTheStoreReadTheSameBothWays) {
    // The store's keys as QSettings holds them ("/" "\" "%" escaped by the store, the rest by
    // the INI form), with every tricky text and each value kind.
    std::vector<std::pair<QString, QString>> rows; // key, text after the kind tag
    for (qsizetype i = 0; i < trickyTexts.size(); ++i) {
        rows.emplace_back(QStringLiteral("text.%1").arg(i), trickyTexts[i]);
    }
    rows.emplace_back(QStringLiteral("anahtar ğ = ; \"x\""), QStringLiteral("Türkçe ğİı"));
    rows.emplace_back(QStringLiteral("a/b\\c%d"), QStringLiteral("slashes"));
    // The literal is split after each hex escape because such an escape takes every hex digit that
    // follows: "\x01a" in one piece would be the single value 0x1a.
    rows.emplace_back(QStringLiteral("control"), QString::fromUtf8("\x01"
                                                                   "a\x1f"
                                                                   "b\x7f"
                                                                   "9\t0"));
    // A character beyond the 16-bit range, held by QString as two units, next to the INI
    // separators.
    rows.emplace_back(QStringLiteral("emoji"), QString::fromUtf8("\xf0\x9f\x98\x80 and ,;="));

    // Repeats the store's escaping of keys. "%" has to come first, or the signs added for "/" and
    // "\" would be escaped again. The key a/b\c%d becomes a%2Fb%5Cc%25d.
    const auto settingsKey = [](QString key) {
        return key.replace(u'%', QStringLiteral("%25"))
            .replace(u'/', QStringLiteral("%2F"))
            .replace(u'\\', QStringLiteral("%5C"));
    };

    TempDir dir;
    // Written by QSettings, read by the store.
    const QString byQt = dir.filePath(QStringLiteral("by-qt.ini"));
    {
        // QSettings writes its pending changes at the latest when it is destroyed, so it must
        // leave this block before the store opens the file.
        QSettings settings(byQt, QSettings::IniFormat);
        for (const auto& [key, text] : rows) {
            settings.setValue(settingsKey(key), QStringLiteral("s:") + text);
        }
        settings.setValue(QStringLiteral("favorites"), QStringLiteral("l:[\"gcs\",\"bmi\"]"));
        settings.setValue(QStringLiteral("flag"), QStringLiteral("b:true"));
    }
    const PreferenceStorePtr fromQt = open(byQt);
    for (const auto& [key, text] : rows) {
        EXPECT_EQ(fromQt->getString(key), text) << key.toStdString();
    }
    EXPECT_EQ(fromQt->getStringList(QStringLiteral("favorites")),
              (QStringList{QStringLiteral("gcs"), QStringLiteral("bmi")}));
    EXPECT_EQ(fromQt->getBool(QStringLiteral("flag")), true);

    // Written by the store, read by QSettings (a name it has never cached).
    const QString byStore = dir.filePath(QStringLiteral("by-store.ini"));
    {
        const PreferenceStorePtr store = open(byStore);
        for (const auto& [key, text] : rows) {
            ASSERT_TRUE(waitFor(store->setString(key, text))) << key.toStdString();
        }
    }
    QSettings settings(byStore, QSettings::IniFormat);
    ASSERT_EQ(settings.status(), QSettings::NoError);
    for (const auto& [key, text] : rows) {
        const QVariant value = settings.value(settingsKey(key));
        // The type is checked because QSettings reads an unquoted comma as a list. toString()
        // alone would report such a slip less plainly.
        EXPECT_EQ(value.typeId(), QMetaType::QString) << key.toStdString();
        EXPECT_EQ(value.toString(), QStringLiteral("s:") + text) << key.toStdString();
    }
    // An equal count shows that the store added no entries of its own.
    EXPECT_EQ(settings.allKeys().size(), qsizetype(rows.size()));
}

// The store shares the file with entries it does not understand: untagged values and other
// sections. It must carry them through each of its own writes unchanged.
TEST(PlatformPreferenceStore, ValuesOfOtherKindsAndOtherSectionsSurviveAWrite) {
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    const QStringList list = {QStringLiteral("a"), QStringLiteral("b, c")};
    // The length is given because the first byte is zero.
    const QByteArray bytes("\x00\x01\xff", 3);
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("list"), list);
        settings.setValue(QStringLiteral("number"), 42);
        settings.setValue(QStringLiteral("bytes"), bytes);
        settings.setValue(QStringLiteral("rect"), QRect(1, 2, 3, 4));
        // QSettings gives a leading "@" a special meaning and escapes it, so the store must keep
        // the escaped form as it stands.
        settings.setValue(QStringLiteral("at"), QStringLiteral("@starts with at"));
        settings.setValue(QStringLiteral("Window/geometry"), QStringLiteral("kept"));
        settings.setValue(QStringLiteral("lang"), QStringLiteral("s:de"));
    }
    const PreferenceStorePtr store = open(path);
    // An entry without a kind tag is not passed off as a list or a text, though containsKey does
    // report such entries.
    EXPECT_FALSE(store->getString(QStringLiteral("list")).has_value());
    EXPECT_TRUE(store->containsKey(QStringLiteral("number")));
    ASSERT_TRUE(waitFor(store->setString(QStringLiteral("theme"), QStringLiteral("dark"))));
    // Two writes, one adding and one removing, so the foreign entries have to survive both kinds
    // of change.
    ASSERT_TRUE(waitFor(store->remove(QStringLiteral("lang"))));

    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    ASSERT_TRUE(QFile::copy(path, copy));
    QSettings settings(copy, QSettings::IniFormat);
    ASSERT_EQ(settings.status(), QSettings::NoError);
    EXPECT_EQ(settings.value(QStringLiteral("list")).toStringList(), list);
    EXPECT_EQ(settings.value(QStringLiteral("number")).toInt(), 42);
    EXPECT_EQ(settings.value(QStringLiteral("bytes")).toByteArray(), bytes);
    EXPECT_EQ(settings.value(QStringLiteral("rect")).toRect(), QRect(1, 2, 3, 4));
    EXPECT_EQ(settings.value(QStringLiteral("at")).toString(), QStringLiteral("@starts with at"));
    EXPECT_EQ(settings.value(QStringLiteral("Window/geometry")).toString(), QStringLiteral("kept"));
    EXPECT_EQ(settings.value(QStringLiteral("theme")).toString(), QStringLiteral("s:dark"));
    EXPECT_FALSE(settings.contains(QStringLiteral("lang")));
}

TEST(PlatformPreferenceStore, AWriteThatDoesNotFitOnTheDiskFailsAndKeepsTheFile) {
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    const PreferenceStorePtr store = open(path);
    ASSERT_TRUE(waitFor(store->setString(QStringLiteral("lang"), QStringLiteral("en"))));
    // This key sorts after the big one written below, so a file cut off inside the big value, with
    // its keys in order, would lack it.
    ASSERT_TRUE(waitFor(store->setString(QStringLiteral("zz.after"), QStringLiteral("kept"))));
    const QByteArray before = dir.readFile(QStringLiteral("prefs.ini"));

    const QString big(300000, u'x');
    {
        // Leaves 100000 bytes of room beyond the present size: too little for the 300000
        // characters below, ample for "dark". The limit holds only inside this block.
        const FileSizeLimit nearlyFull(before.size() + 100000);
        // Without a working limit the big write would succeed and the test would say nothing about
        // a full disk.
        ASSERT_TRUE(nearlyFull.isActive());
        EXPECT_FALSE(waitFor(store->setString(QStringLiteral("remote_content.bundle_json"), big)));
        // A small write still fits and keeps every key.
        EXPECT_TRUE(waitFor(store->setString(QStringLiteral("theme"), QStringLiteral("dark"))));
    }
    EXPECT_FALSE(store->containsKey(QStringLiteral("remote_content.bundle_json")));
    const PreferenceStorePtr reopened = open(path);
    EXPECT_EQ(reopened->keys(), (QStringList{QStringLiteral("lang"), QStringLiteral("theme"),
                                             QStringLiteral("zz.after")}));
    EXPECT_EQ(reopened->getString(QStringLiteral("zz.after")), QStringLiteral("kept"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("prefs.ini")});
}

TEST(PlatformPreferenceStore, AWriteGivesUpInTimeWhileAnotherProcessHoldsTheLock) {
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    const PreferenceStorePtr store =
        waitFor(openPreferenceStore(path, PreferenceStoreOptions{300}));
    ASSERT_TRUE(waitFor(store->setString(QStringLiteral("lang"), QStringLiteral("en"))));
    const QByteArray before = dir.readFile(QStringLiteral("prefs.ini"));

    // A second QLockFile on the same path plays the other process. The name must be the one the
    // store uses, the path followed by ".lock".
    QLockFile other(path + QStringLiteral(".lock"));
    ASSERT_TRUE(other.tryLock(0));
    QElapsedTimer clock;
    clock.start();
    bool ticked = false; // the interface keeps running while the write waits
    // The timer can fire only if the event loop runs while the write waits. A write that blocked
    // the thread would leave `ticked` false when it gave up.
    QTimer::singleShot(0, [&ticked] { ticked = true; });
    EXPECT_FALSE(waitFor(store->setString(QStringLiteral("lang"), QStringLiteral("de")), 5000));
    // The lower bound shows that the write did wait and did not fail at the first attempt; the
    // upper one, that it gave up near its 300 ms.
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(ticked);
    // The write that timed out changed neither the store's memory nor the bytes of the file.
    EXPECT_EQ(store->getString(QStringLiteral("lang")), QStringLiteral("en"));
    EXPECT_EQ(dir.readFile(QStringLiteral("prefs.ini")), before);

    // A write asked for while the lock is held goes through once it is released: by a store
    // that waits far longer than the release takes, so that the release comes first on any
    // machine.
    const PreferenceStorePtr patient =
        waitFor(openPreferenceStore(path, PreferenceStoreOptions{30000}));
    // Asked for while `other` still holds the lock. The release below comes from a timer, which
    // fires while waitFor runs the event loop.
    auto pending = patient->setString(QStringLiteral("theme"), QStringLiteral("dark"));
    QTimer::singleShot(100, [&other] { other.unlock(); });
    EXPECT_TRUE(waitFor(std::move(pending), 40000));
    EXPECT_EQ(open(path)->getString(QStringLiteral("theme")), QStringLiteral("dark"));
}

// An empty lock file names no owner, so nobody will ever release it. A write must get past it
// within its own waiting time, here 500 ms.
TEST(PlatformPreferenceStore, AnEmptyLockLeftByAKilledWriterDoesNotBlockWrites) {
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    const PreferenceStorePtr store =
        waitFor(openPreferenceStore(path, PreferenceStoreOptions{500}));
    ASSERT_TRUE(waitFor(store->setString(QStringLiteral("lang"), QStringLiteral("en"))));
    // A writer killed between creating the lock file and writing its name into it.
    QFile lockFile(path + QStringLiteral(".lock"));
    ASSERT_TRUE(lockFile.open(QIODevice::WriteOnly));
    lockFile.close();
    // Dating the file five seconds back makes it look abandoned at once, without the test having
    // to wait that long.
    const QDateTime past = QDateTime::currentDateTimeUtc().addSecs(-5);
    // setFileTime works on an open file. Opening for reading and writing does not add any content,
    // so the lock file stays empty.
    ASSERT_TRUE(lockFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lockFile.setFileTime(past, QFileDevice::FileModificationTime));
    lockFile.close();

    EXPECT_TRUE(waitFor(store->setString(QStringLiteral("lang"), QStringLiteral("de")), 5000));
    EXPECT_EQ(open(path)->getString(QStringLiteral("lang")), QStringLiteral("de"));
    // The leftover is gone as well: the write replaced it with a lock of its own and removed that
    // at the end.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".lock")));
}

// Both writes are asked for while the lock is held, so they wait together and only the store's own
// ordering decides which value is written last.
TEST(PlatformPreferenceStore, WritesOfOneStoreLandInTheOrderAsked) {
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    const PreferenceStorePtr store =
        waitFor(openPreferenceStore(path, PreferenceStoreOptions{30000}));
    QLockFile other(path + QStringLiteral(".lock"));
    ASSERT_TRUE(other.tryLock(0));
    auto first = store->setString(QStringLiteral("lang"), QStringLiteral("en"));
    auto second = store->setString(QStringLiteral("lang"), QStringLiteral("de"));
    QTimer::singleShot(60, [&other] { other.unlock(); });
    // The second write is awaited first on purpose: the order of awaiting must not affect the
    // order of writing.
    EXPECT_TRUE(waitFor(std::move(second)));
    EXPECT_TRUE(waitFor(std::move(first)));
    EXPECT_EQ(store->getString(QStringLiteral("lang")), QStringLiteral("de"));
    EXPECT_EQ(open(path)->getString(QStringLiteral("lang")), QStringLiteral("de"));
}

TEST(PlatformPreferenceStore, ABatchOfTextsLandsWholeOrNotAtAll) {
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/prefs.ini"));
    const PreferenceStorePtr store = open(path);
    ASSERT_TRUE(waitFor(store->setString(QStringLiteral("old"), QStringLiteral("1"))));
    // A text sets its key and nullopt removes it, so this batch adds two keys and drops one in a
    // single write.
    const QMap<QString, std::optional<QString>> batch = {
        {QStringLiteral("pointer"), QStringLiteral("abc")},
        {QStringLiteral("version"), QStringLiteral("v2")},
        {QStringLiteral("old"), std::nullopt},
    };
    // Nothing is written while the folder is blocked.
    ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("sub"), QStringLiteral("sub.away")));
    ASSERT_TRUE(dir.writeFile(QStringLiteral("sub"), "blocks the directory"));
    EXPECT_FALSE(waitFor(store->writeStrings(batch)));
    // Neither the additions nor the removal may show after the failure; a half-applied batch would
    // leave "pointer" and "version" out of step.
    EXPECT_EQ(store->keys(), QStringList{QStringLiteral("old")});
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("sub"))));
    ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("sub.away"), QStringLiteral("sub")));

    ASSERT_TRUE(waitFor(store->writeStrings(batch)));
    const PreferenceStorePtr reopened = open(path);
    EXPECT_EQ(reopened->keys(),
              (QStringList{QStringLiteral("pointer"), QStringLiteral("version")}));
    EXPECT_EQ(reopened->getString(QStringLiteral("version")), QStringLiteral("v2"));

    // The same batch again changes nothing and leaves the file alone.
    const quint64 inode = inodeOf(path);
    ASSERT_NE(inode, 0U);
    EXPECT_TRUE(waitFor(store->writeStrings(batch)));
    // Removing a missing key changes nothing either, and so must not rewrite the file.
    EXPECT_TRUE(waitFor(store->remove(QStringLiteral("never.stored"))));
    EXPECT_EQ(inodeOf(path), inode);
    // An empty key spoils the whole batch.
    EXPECT_FALSE(waitFor(store->writeStrings(
        {{QString(), QStringLiteral("x")}, {QStringLiteral("version"), QStringLiteral("v3")}})));
    // The pair for "version" was valid by itself, yet the value stays "v2" because the batch is
    // refused as a whole.
    EXPECT_EQ(store->getString(QStringLiteral("version")), QStringLiteral("v2"));
}

} // namespace system_platform_preference_store_test
