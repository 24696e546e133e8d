/*
 * Exercises the file store from makeLocalAppFiles against a real temporary directory, where paths
 * are relative to one root folder. Operations go through waitFor, which yields their result: a
 * bool for changes, and an optional for reads and listings that has no value on failure. The tests
 * often go round the store, using TempDir, QDir or QFile to prepare the disk and to check what
 * really happened on it. Steps inside a test build on earlier ones, so setup uses ASSERT and stops
 * the test when it fails. A last test checks the default root and touches no files.
 */
#include "system/platform/app_files.h"

#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace system_platform_app_files_test {

namespace {

// Flattens a listing into strings that compare in one expectation, marking directories with a
// trailing slash. A listing without a value comes out as an empty list, the same as an empty
// directory, so failure has to be tested with has_value() instead.
QStringList names(const std::optional<QList<AppFileEntry>>& entries) {
    QStringList out;
    for (const AppFileEntry& entry : entries.value_or(QList<AppFileEntry>())) {
        out.append(entry.name + (entry.isDirectory ? QStringLiteral("/") : QString()));
    }
    return out;
}

} // namespace

// Follows one folder through its whole life, so the order matters: each listing and removal relies
// on the files left by the steps before it. The root "docs" does not exist when the store is made,
// which is why the first write fails.
TEST(PlatformAppFiles, WriteReadMoveListAndRemove) {
    TempDir dir;
    const AppFilesPtr files = makeLocalAppFiles(dir.filePath(QStringLiteral("docs")));
    EXPECT_EQ(files->rootPath(), QDir::cleanPath(dir.filePath(QStringLiteral("docs"))));

    // Writing needs the directory; createDirectories makes it with its parents.
    EXPECT_FALSE(waitFor(
        files->writeTextAtomically(QStringLiteral("content_chunks/a.json"), QStringLiteral("{}"))));
    ASSERT_TRUE(waitFor(files->createDirectories(QStringLiteral("content_chunks/sub/deeper"))));
    // Creating a directory that is already there counts as success.
    EXPECT_TRUE(waitFor(files->createDirectories(QStringLiteral("content_chunks/sub"))));

    // The text mixes letters that take two bytes in UTF-8 (ş, ı, ö, ß) with about 589,000
    // characters of numbers and commas, so both the encoding and a large write must survive the
    // round trip unchanged.
    QString text = QStringLiteral("{\"başlık\":\"Größe\",\"n\":[");
    for (int i = 0; i < 100000; ++i) {
        text += QString::number(i) + u',';
    }
    text += QStringLiteral("0]}\n");
    ASSERT_TRUE(waitFor(files->writeTextAtomically(QStringLiteral("content_chunks/a.json"), text)));
    EXPECT_EQ(waitFor(files->readText(QStringLiteral("content_chunks/a.json"))), text);
    ASSERT_TRUE(waitFor(files->writeTextAtomically(QStringLiteral("content_chunks/a.json"),
                                                   QStringLiteral("second"))));
    EXPECT_EQ(waitFor(files->readText(QStringLiteral("content_chunks/a.json"))),
              QStringLiteral("second"));
    // Reads the raw bytes without the store. The short text must have replaced the long one
    // completely, with no tail left over.
    EXPECT_EQ(dir.readFile(QStringLiteral("docs/content_chunks/a.json")), "second");

    // A move replaces an existing target.
    ASSERT_TRUE(waitFor(files->writeTextAtomically(QStringLiteral("content_chunks/B.json"),
                                                   QStringLiteral("old target"))));
    ASSERT_TRUE(waitFor(files->move(QStringLiteral("content_chunks/a.json"),
                                    QStringLiteral("content_chunks/B.json"))));
    EXPECT_FALSE(waitFor(files->exists(QStringLiteral("content_chunks/a.json"))));
    EXPECT_EQ(waitFor(files->readText(QStringLiteral("content_chunks/B.json"))),
              QStringLiteral("second"));
    EXPECT_FALSE(waitFor(
        files->move(QStringLiteral("content_chunks/missing"), QStringLiteral("content_chunks/c"))));

    // These two are planted directly on disk to show that a listing hides neither dot files nor
    // names ending in .tmp. They also fix the order: "." (0x2E), "B" (0x42), "a" (0x61), "s"
    // (0x73). A sort that ignores case would put a.json.tmp before B.json.
    ASSERT_TRUE(dir.writeFile(QStringLiteral("docs/content_chunks/.hidden"), "h"));
    ASSERT_TRUE(dir.writeFile(QStringLiteral("docs/content_chunks/a.json.tmp"), "t"));
    // Names in UTF-16 order; no temporary file of the atomic writes is left behind.
    EXPECT_EQ(names(waitFor(files->list(QStringLiteral("content_chunks")))),
              (QStringList{QStringLiteral(".hidden"), QStringLiteral("B.json"),
                           QStringLiteral("a.json.tmp"), QStringLiteral("sub/")}));
    EXPECT_EQ(names(waitFor(files->list(QStringLiteral(".")))),
              QStringList{QStringLiteral("content_chunks/")});
    // A file and a missing folder both give no value, which callers can tell apart from an empty
    // folder.
    EXPECT_FALSE(waitFor(files->list(QStringLiteral("content_chunks/B.json"))).has_value());
    EXPECT_FALSE(waitFor(files->list(QStringLiteral("nowhere"))).has_value());

    EXPECT_TRUE(waitFor(files->remove(QStringLiteral("content_chunks/B.json"))));
    EXPECT_FALSE(waitFor(files->exists(QStringLiteral("content_chunks/B.json"))));
    // The folder still holds .hidden, a.json.tmp and sub/deeper, so removal has to be recursive.
    // Removing it again below also succeeds, because a path that is already gone is the wanted
    // state.
    EXPECT_TRUE(waitFor(files->remove(QStringLiteral("content_chunks"))));
    EXPECT_FALSE(waitFor(files->exists(QStringLiteral("content_chunks"))));
    EXPECT_TRUE(waitFor(files->remove(QStringLiteral("content_chunks"))));
    EXPECT_TRUE(waitFor(files->exists(QStringLiteral("."))));
}

TEST(PlatformAppFiles, ReadGivesNoValueForMissingDirectoryOrBadUtf8) {
    TempDir dir;
    const AppFilesPtr files = makeLocalAppFiles(dir.path());
    // The byte 0xC3 opens a two-byte UTF-8 sequence and needs a following byte from 0x80 to 0xBF;
    // 0x28 is a plain "(". The read must fail rather than return text with replacement characters.
    ASSERT_TRUE(dir.writeFile(QStringLiteral("bad.json"), QByteArray("{\"a\":\"\xc3\x28\"}")));
    ASSERT_TRUE(dir.writeFile(QStringLiteral("empty.json"), QByteArray()));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    EXPECT_FALSE(waitFor(files->readText(QStringLiteral("missing.json"))).has_value());
    EXPECT_FALSE(waitFor(files->readText(QStringLiteral("bad.json"))).has_value());
    EXPECT_FALSE(waitFor(files->readText(QStringLiteral("folder"))).has_value());
    // An empty file is a successful read: an optional without a value would not equal QString().
    EXPECT_EQ(waitFor(files->readText(QStringLiteral("empty.json"))), QString());
    EXPECT_FALSE(
        waitFor(files->writeTextAtomically(QStringLiteral("folder"), QStringLiteral("x"))));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
}

TEST(PlatformAppFiles, PathsLeavingTheRootAreRefused) {
    TempDir dir;
    ASSERT_TRUE(dir.writeFile(QStringLiteral("outside/keep.txt"), "keep"));
    ASSERT_TRUE(dir.writeFile(QStringLiteral("root/inside.txt"), "inside"));
    const AppFilesPtr files = makeLocalAppFiles(dir.filePath(QStringLiteral("root")));

    const QString outsideFile = dir.filePath(QStringLiteral("outside/keep.txt"));
    // Each path ends outside the root by a different route. In "a/../../outside/keep.txt", for
    // instance, "a/.." cancels out and the second ".." climbs to the parent of the root.
    const QStringList escapes = {
        outsideFile, // absolute
        QStringLiteral("../outside/keep.txt"),
        QStringLiteral("a/../../outside/keep.txt"),
        QStringLiteral("./../outside/keep.txt"),
        QStringLiteral(".."),
        QStringLiteral("../root/../outside/keep.txt"),
    };
    for (const QString& path : escapes) {
        const std::string label = path.toStdString();
        // The file does exist for most of these paths, so a refused path is reported just like an
        // absent one.
        EXPECT_FALSE(waitFor(files->exists(path))) << label;
        EXPECT_FALSE(waitFor(files->readText(path)).has_value()) << label;
        EXPECT_FALSE(waitFor(files->writeTextAtomically(path, QStringLiteral("overwritten"))))
            << label;
        // Removing a missing path returns true, so false here means refusal and not absence.
        EXPECT_FALSE(waitFor(files->remove(path))) << label;
        EXPECT_FALSE(waitFor(files->move(path, QStringLiteral("taken.txt")))) << label;
        EXPECT_FALSE(waitFor(files->move(QStringLiteral("inside.txt"), path))) << label;
        EXPECT_FALSE(waitFor(files->createDirectories(path + QStringLiteral("/made")))) << label;
        EXPECT_FALSE(waitFor(files->list(path)).has_value()) << label;
    }
    // Return values alone would not reveal a call that did its work and then reported failure, so
    // the contents on both sides are compared as well.
    EXPECT_EQ(dir.readFile(QStringLiteral("outside/keep.txt")), "keep");
    EXPECT_EQ(dir.readFile(QStringLiteral("root/inside.txt")), "inside");
    EXPECT_FALSE(dir.exists(QStringLiteral("root/taken.txt")));

    // The root itself cannot be removed; ".." that stays inside the root is fine.
    EXPECT_FALSE(waitFor(files->remove(QString())));
    EXPECT_FALSE(waitFor(files->remove(QStringLiteral("."))));
    // "sub/.." reduces to the root, just like the empty path and ".". No folder "sub" exists in
    // this test, so the read below depends on the path being simplified as text first.
    EXPECT_FALSE(waitFor(files->remove(QStringLiteral("sub/.."))));
    EXPECT_EQ(waitFor(files->readText(QStringLiteral("sub/../inside.txt"))),
              QStringLiteral("inside"));
}

TEST(PlatformAppFiles, RemovingALinkLeavesItsTarget) {
    TempDir dir;
    ASSERT_TRUE(dir.writeFile(QStringLiteral("outside/keep.txt"), "keep"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("root/cache"))));
    // QFile::link takes the target first and the link name second. The link lies inside the tree
    // being removed, so a recursive removal that followed it would delete keep.txt.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("outside")),
                            dir.filePath(QStringLiteral("root/cache/linked"))));
    const AppFilesPtr files = makeLocalAppFiles(dir.filePath(QStringLiteral("root")));

    EXPECT_TRUE(waitFor(files->remove(QStringLiteral("cache"))));
    EXPECT_FALSE(dir.exists(QStringLiteral("root/cache")));
    EXPECT_EQ(dir.readFile(QStringLiteral("outside/keep.txt")), "keep");
}

TEST(PlatformAppFiles, LinksLeadingOutOfTheRootAreNeverFollowed) {
    TempDir dir;
    ASSERT_TRUE(dir.writeFile(QStringLiteral("outside/keep.json"), "keep"));
    ASSERT_TRUE(dir.writeFile(QStringLiteral("root/real/inside.json"), "inside"));
    // Both names are resolved against the temporary directory, not the root, so "outside" and
    // "nowhere" are siblings of "root".
    const auto link = [&dir](const char* target, const char* name) {
        return QFile::link(dir.filePath(QString::fromLatin1(target)),
                           dir.filePath(QString::fromLatin1(name)));
    };
    ASSERT_TRUE(link("outside", "root/out_dir"));
    ASSERT_TRUE(link("outside/keep.json", "root/out_file.json"));
    // The target does not exist, yet it matters: a write that followed this link would create a
    // new file outside the root.
    ASSERT_TRUE(link("nowhere", "root/dangling.json"));
    ASSERT_TRUE(link("root/real", "root/alias"));
    const AppFilesPtr files = makeLocalAppFiles(dir.filePath(QStringLiteral("root")));

    // Covers an existing file and a new name below a linked folder, then a link to a file and a
    // dangling link. For new.json there is no file to resolve, so the refusal has to come from the
    // folder above it.
    const QStringList refused = {
        QStringLiteral("out_dir/keep.json"),
        QStringLiteral("out_dir/new.json"),
        QStringLiteral("out_file.json"),
        QStringLiteral("dangling.json"),
    };
    for (const QString& path : refused) {
        const std::string label = path.toStdString();
        EXPECT_FALSE(waitFor(files->writeTextAtomically(path, QStringLiteral("x")))) << label;
        EXPECT_FALSE(waitFor(files->readText(path)).has_value()) << label;
        EXPECT_FALSE(waitFor(files->exists(path))) << label;
    }
    EXPECT_FALSE(waitFor(files->remove(QStringLiteral("out_dir/keep.json"))));
    EXPECT_FALSE(
        waitFor(files->move(QStringLiteral("out_dir/keep.json"), QStringLiteral("taken.json"))));
    EXPECT_FALSE(waitFor(
        files->move(QStringLiteral("real/inside.json"), QStringLiteral("out_dir/inside.json"))));
    EXPECT_FALSE(waitFor(files->createDirectories(QStringLiteral("out_dir/sub"))));
    EXPECT_FALSE(waitFor(files->list(QStringLiteral("out_dir"))).has_value());

    // The listing tells links apart and follows none of them.
    const auto entries = waitFor(files->list(QStringLiteral(".")));
    ASSERT_TRUE(entries.has_value());
    QStringList kinds;
    for (const AppFileEntry& entry : *entries) {
        // isSymLink is tested first, so a link is labelled as one whatever isDirectory says about
        // it.
        kinds.append(entry.name + (entry.isSymLink     ? QStringLiteral(" link")
                                   : entry.isDirectory ? QStringLiteral(" dir")
                                                       : QStringLiteral(" file")));
    }
    EXPECT_EQ(kinds,
              (QStringList{QStringLiteral("alias link"), QStringLiteral("dangling.json link"),
                           QStringLiteral("out_dir link"), QStringLiteral("out_file.json link"),
                           QStringLiteral("real dir")}));

    // A link that stays inside the root works like the folder it names.
    EXPECT_TRUE(waitFor(
        files->writeTextAtomically(QStringLiteral("alias/new.json"), QStringLiteral("through"))));
    EXPECT_EQ(dir.readFile(QStringLiteral("root/real/new.json")), "through");

    // Removing a link removes the link alone.
    EXPECT_TRUE(waitFor(files->remove(QStringLiteral("out_file.json"))));
    EXPECT_TRUE(waitFor(files->remove(QStringLiteral("out_dir"))));
    // Asks about the link itself, since an existence check would look through it at the target.
    EXPECT_FALSE(QFileInfo(dir.filePath(QStringLiteral("root/out_dir"))).isSymLink());
    EXPECT_EQ(dir.readFile(QStringLiteral("outside/keep.json")), "keep");
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("outside"))).entryList(QDir::Files),
              QStringList{QStringLiteral("keep.json")});
}

TEST(PlatformAppFiles, AWriteThatDoesNotFitOnTheDiskLeavesTheOldFileWhole) {
    TempDir dir;
    const AppFilesPtr files = makeLocalAppFiles(dir.path());
    ASSERT_TRUE(
        waitFor(files->writeTextAtomically(QStringLiteral("a.json"), QStringLiteral("old"))));
    {
        // The text is 200,000 one-byte characters against a limit of 65,536 bytes, so the write
        // breaks off partway. The inner block ends the limit's lifetime before the disk is
        // checked.
        const FileSizeLimit nearlyFull(64 * 1024);
        // Without an active limit the write would simply fit, and the test would say nothing about
        // a failed one.
        ASSERT_TRUE(nearlyFull.isActive());
        EXPECT_FALSE(
            waitFor(files->writeTextAtomically(QStringLiteral("a.json"), QString(200000, u'n'))));
    }
    EXPECT_EQ(dir.readFile(QStringLiteral("a.json")), "old");
    // QDir::Hidden is included so that a leftover temporary file with a leading dot would show up
    // too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("a.json")});
}

TEST(PlatformAppFiles, TheDefaultRootIsTheApplicationDataDirectory) {
    EXPECT_EQ(defaultAppDataDirectory(),
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // Guards against app data landing among the user's own documents.
    EXPECT_NE(defaultAppDataDirectory(),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

} // namespace system_platform_app_files_test
