// A start from a cache of generated content (drugs with texts in three languages and links,
// the market catalogue installed), as the application makes it: what it publishes (catalog,
// translation overlay, search and market indexes) against digests recorded with the earlier
// pipeline, which did the whole load on the interface thread (recorded again when the built-in
// calculator texts that the search index holds change); that it reads one snapshot while
// a sync replaces the cache; and that the interface thread keeps turning meanwhile.

#include "core/data/l10n/i18n.h"
#include "core/data/l10n/text_tree_json.h"
#include "core/models/content_catalog.h"
#include "core/services/canonical_json.h"
#include "core/services/json_reader.h"
#include "support/generated_content.h"
#include "support/stall_ticker.h"
#include "system/content_cache_test_support.h"
#include "system/platform/interface_thread_work.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/market_products_provider.h"
#include "system/providers/search_provider.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

namespace system_cached_start_test {

namespace {

using Json = nlohmann::ordered_json;
using cache_test::CacheFolder;

QCoro::Task<PreferenceStorePtr> ready(PreferenceStorePtr store) {
    co_return store;
}

QString manifestText(const QString& version, const QList<std::pair<QString, QString>>& chunks) {
    Json list = Json::array();
    for (const auto& [key, checksum] : chunks) {
        list.push_back({{"key", key.toStdString()}, {"checksum", checksum.toStdString()}});
    }
    const Json manifest = {{"manifestSchemaVersion", 1},
                           {"schemaVersion", 1},
                           {"contentVersion", version.toStdString()},
                           {"generatedAt", "2024-06-01T12:00:00Z"},
                           {"chunks", list}};
    return QString::fromUtf8(canonical_json::compactJsonEncode(manifest));
}

// How the generated content lies in the cache.
struct Layout {
    const char* name;
    bool market = true;            // the market catalogue is installed
    bool marketNamedFirst = false; // the manifest names its first chunk before the drugs
    bool marketDeletes = false;    // its first chunk deletes a drug
    const char* digest = "";       // recorded with the earlier pipeline
};

// The generated content of `size` as a sync and a market download leave it in the cache, with
// the version `version` written into every drug's dosing text.
struct CachedSet {
    QString version;
    ChunkChecksums required, optional;
    ChunkTexts requiredTexts, optionalTexts;
    QString manifest;
};

CachedSet cachedSet(const generated_content::Size& size, const Layout& layout,
                    const QString& version) {
    CachedSet set{version, {}, {}, {}, {}, {}};
    QList<std::pair<QString, QString>> listed;
    std::optional<std::pair<QString, QString>> namedFirst;
    for (auto [key, bytes] : generated_content::chunks(size)) {
        Json chunk = json_reader::parse(bytes);
        const bool isOptional = content_manifest::isOptionalChunkKey(key);
        if (!isOptional) {
            for (Json& drug : chunk["items"]["drugs"]) {
                drug["dosing"] = drug["dosing"].get<std::string>() + " " + version.toStdString();
            }
        }
        if (isOptional && layout.marketDeletes && key.endsWith(QStringLiteral("_1"))) {
            chunk["deletedIds"] = Json::array({"drug:drug_3"});
        }
        const QString checksum = content_manifest::chunkContentChecksum(chunk);
        const QString text = QString::fromUtf8(canonical_json::compactJsonEncode(chunk));
        if (isOptional) {
            if (!layout.market) {
                continue;
            }
            set.optional.insert(key, checksum);
            set.optionalTexts.insert(key, text);
            if (layout.marketNamedFirst && !namedFirst) {
                namedFirst.emplace(key, checksum);
            }
        } else {
            set.required.insert(key, checksum);
            set.requiredTexts.insert(key, text);
            listed.append({key, checksum});
        }
    }
    if (namedFirst) {
        listed.prepend(*namedFirst);
    }
    set.manifest = manifestText(version, listed);
    return set;
}

QCoro::Task<bool> commit(ContentCacheStore store, QDateTime checkedAt, CachedSet set) {
    const bool stored = co_await store.commitChunkSet(checkedAt, set.required, set.requiredTexts,
                                                      set.version, set.manifest, std::nullopt);
    if (!stored || set.optional.isEmpty()) {
        co_return stored;
    }
    co_return co_await store.commitOptionalChunks(set.optional, set.optionalTexts);
}

void fillCache(const CacheFolder& folder, const generated_content::Size& size, const Layout& layout,
               const QString& version) {
    ASSERT_TRUE(waitFor(
        commit(folder.store(), folder.clock()->now(), cachedSet(size, layout, version)), 120000));
}

// Local files whose first read of a drug chunk waits until the test lets it go, so that the
// test can act while a worker reads the cache.
class GatedAppFiles final : public cache_test::ForwardingAppFiles {
public:
    explicit GatedAppFiles(AppFilesPtr inner) : ForwardingAppFiles(std::move(inner)) {}

    std::atomic<bool> entered{false};
    QSemaphore gate;

    std::optional<QByteArray> readUtf8Now(const QString& path) const override {
        auto* self = const_cast<GatedAppFiles*>(this);
        if (path.contains(QStringLiteral("medical_content_drugs")) &&
            !self->entered.exchange(true)) {
            self->gate.acquire();
        }
        return m_inner->readUtf8Now(path);
    }
};

// The version each drug's dosing names (the last word), once each, in order of first sight.
QStringList dosingVersions(const ContentCatalog& catalog) {
    QStringList versions;
    for (const Drug& drug : catalog.drugs()) {
        const QString version = drug.dosing().section(u' ', -1);
        if (!versions.contains(version)) {
            versions.append(version);
        }
    }
    return versions;
}

// One start of the application over the folder's cache, without a back end.
struct Start {
    StateContainer container;
    QList<ContentCatalogPtr> published;
    // The preference file as this start reads it.
    PreferenceStorePtr preferences;

    Start(const CacheFolder& folder, AppFilesPtr files = nullptr) {
        const PreferenceStorePtr store = folder.reopenPreferences();
        preferences = store;
        container.overrideProvider(sharedPreferencesProvider, [store](StateContainer&) {
            return std::make_unique<PreferenceStoreHolder>(
                [store](StateContainer&) { return ready(store); });
        });
        ContentSyncService service;
        service.clock = folder.clock();
        const QString root = folder.root();
        service.cacheFiles = [root, files] {
            return files ? files : makeLocalAppFiles(root);
        };
        container.overrideProvider(contentSyncServiceProvider, [service](StateContainer&) {
            return std::make_unique<ContentSyncServiceHolder>(service);
        });
    }

    // Begins the start, as the application's window does.
    ContentCatalogNotifier& begin() {
        container.get(searchIndexProvider);
        container.get(marketProductIndexProvider);
        ContentCatalogNotifier& n = container.get(contentCatalogProvider);
        auto record = [this, &n] {
            if (!n.state().loading && n.state().hasValue() &&
                (published.isEmpty() || published.last() != *n.state().value)) {
                published.append(*n.state().value);
            }
        };
        QObject::connect(&n, &StateHolderBase::changed, record);
        record(); // a start that needed no wait has published already
        return n;
    }

    // Until the whole catalog, its syncs and both indexes are there.
    void settle(ContentCatalogNotifier& n, qsizetype products) {
        ASSERT_TRUE(waitUntil([&] { return !n.state().loading; }, 120000));
        waitFor(n.syncsSettled(), 120000);
        const ContentCatalogPtr catalog = *n.state().value;
        const qsizetype entries = catalog->calculators().size() + catalog->drugs().size() +
                                  catalog->marketProducts().size();
        ASSERT_TRUE(waitUntil(
            [&] {
                return container.get(searchIndexProvider).index()->size() == entries &&
                       container.get(marketProductIndexProvider).value().size() == products;
            },
            120000));
    }
};

void add(QCryptographicHash& hash, const QString& text) {
    hash.addData(text.toUtf8());
    hash.addData(QByteArrayView("\x1f", 1));
}

void add(QCryptographicHash& hash, const Json& value) {
    hash.addData(canonical_json::compactJsonEncode(value));
    hash.addData(QByteArrayView("\x1f", 1));
}

void addCatalog(QCryptographicHash& hash, const ContentCatalog& catalog) {
    for (const Drug& drug : catalog.drugs()) {
        add(hash, drug.toJson());
    }
    for (const MarketProduct& product : catalog.marketProducts()) {
        add(hash, product.toJson());
    }
    add(hash, catalog.localizations());
    QStringList types = catalog.remoteIds().keys();
    types.sort();
    for (const QString& type : types) {
        const QSet<QString>& set = catalog.remoteIds().value(type);
        QStringList ids(set.cbegin(), set.cend());
        ids.sort();
        add(hash, type + u':' + ids.join(u','));
    }
}

// Everything the start published, in one digest.
// The words of an entry's search text, each once in its first place: what the search can find in
// it, whether the index keeps every repeat or not. A product's search text is its own, as it is.
QString searchedWords(const SearchIndexEntry& entry) {
    const QString text = QString::fromLatin1(entry.blob());
    if (entry.type() == SearchResultType::marketProduct) {
        return text;
    }
    QStringList kept;
    QSet<QString> seen;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (!seen.contains(word)) {
            seen.insert(word);
            kept.append(word);
        }
    }
    return kept.join(u' ');
}

QString digestOf(Start& start, ContentCatalogNotifier& n) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    add(hash, QString::number(start.published.size()));
    for (const ContentCatalogPtr& catalog : start.published) {
        addCatalog(hash, *catalog);
    }
    add(hash, n.isLoadingOptionalContent() ? QStringLiteral("pending") : QStringLiteral("whole"));
    const ContentSyncStatus status = start.container.get(contentSyncStatusProvider).value();
    add(hash, QStringLiteral("%1 %2 %3 %4")
                  .arg(status.hasCache())
                  .arg(status.contentVersion().value_or(QStringLiteral("-")),
                       status.lastError().value_or(QStringLiteral("-")),
                       status.errorCode() ? content_sync_error::name(*status.errorCode())
                                          : QStringLiteral("-")));
    add(hash, text_tree_json::toJson(i18n::remoteLocalizationOverlay()));
    for (const SearchIndexEntry& entry : *start.container.get(searchIndexProvider).index()) {
        add(hash, QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(int(entry.type()))
                      .arg(entry.id(), entry.route(), entry.icon())
                      .arg(entry.iconColor()));
        for (const char* lang : {"tr", "en", "de"}) {
            add(hash, entry.title(QString::fromLatin1(lang)));
            add(hash, entry.subtitle(QString::fromLatin1(lang)));
        }
        add(hash, searchedWords(entry));
        add(hash, entry.brandNames().join(u','));
    }
    auto& market = start.container.get(marketProductIndexProvider);
    for (const MarketProductEntry& entry : market.value()) {
        add(hash, entry.product().id() + u' ' + QString(entry.sortKey()) + u' ' +
                      QString::fromLatin1(entry.searchText()));
    }
    add(hash, start.container.get(marketProductGroupsProvider).value().join(u','));
    const MarketProductsByDrug& byDrug = start.container.get(marketProductsByDrugProvider).value();
    for (const QString& drug : byDrug.drugIds()) {
        QStringList ids;
        for (const MarketProduct& product : byDrug.productsFor(drug)) {
            ids.append(product.id());
        }
        add(hash, drug + u':' + ids.join(u','));
    }
    return QString::fromLatin1(hash.result().toHex());
}

class CachedStartTest : public ::testing::Test {
protected:
    void SetUp() override { i18n::setRemoteLocalizationOverlay(nullptr); }
    void TearDown() override { i18n::setRemoteLocalizationOverlay(nullptr); }
};

} // namespace

TEST_F(CachedStartTest, PublishesWhatTheEarlierPipelinePublished) {
    const generated_content::Size size = generated_content::Size::scaled(0.05);
    const Layout layouts[] = {
        {"the market catalogue installed after the drugs", true, false, false,
         "f7e6f7a296d0a55f8b31604a0cdfc91c8c08b7a2aaf8d2b04a4fd717e0274116"},
        {"the manifest names a market chunk before the drugs", true, true, false,
         "f7e6f7a296d0a55f8b31604a0cdfc91c8c08b7a2aaf8d2b04a4fd717e0274116"},
        {"a market chunk deletes a drug", true, false, true,
         "59ae7ccd62db15dea71519b52478007c8005edcd2a47fd7938b42b4aa1ff52c5"},
        {"no market catalogue", false, false, false,
         "d1dedf0c967df9fae9383473d642c03d5a9bab341800eac0282a531fc99fc690"},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        i18n::setRemoteLocalizationOverlay(nullptr);
        CacheFolder folder;
        fillCache(folder, size, layout, QStringLiteral("v1"));
        Start start(folder);
        ContentCatalogNotifier& n = start.begin();
        start.settle(n, layout.market ? size.products : 0);
        EXPECT_EQ(digestOf(start, n).toStdString(), layout.digest);
    }
}

TEST_F(CachedStartTest, ReadsOneWholeSnapshotWhileASyncReplacesTheCache) {
    const generated_content::Size size = generated_content::Size::scaled(0.05);
    const Layout layout{"market installed", true, false, false, ""};
    CacheFolder folder;
    fillCache(folder, size, layout, QStringLiteral("v1"));
    const CachedSet next = cachedSet(size, layout, QStringLiteral("v2"));

    auto files = std::make_shared<GatedAppFiles>(makeLocalAppFiles(folder.root()));
    Start start(folder, files);
    ContentCatalogNotifier& n = start.begin();
    // A worker is reading the drug chunks of v1 when a sync commits v2 and prunes v1.
    ASSERT_TRUE(waitUntil([&] { return files->entered.load(); }, 60000));
    std::optional<bool> committed;
    auto committing = [](ContentCacheStore store, QDateTime at, CachedSet set,
                         std::optional<bool>* out) -> QCoro::Task<> {
        *out = co_await commit(std::move(store), std::move(at), std::move(set));
    };
    // The sync of this process: the same preference store, the same files.
    QCoro::Task<> commitTask =
        committing(ContentCacheStore(start.preferences, files, folder.clock()),
                   folder.clock()->now(), next, &committed);
    files->gate.release();
    start.settle(n, size.products);
    ASSERT_TRUE(waitUntil([&] { return committed.has_value(); }, 60000));
    EXPECT_TRUE(*committed);

    // Every step showed one snapshot, whole: all of v1 (the commit waited for the read).
    ASSERT_FALSE(start.published.isEmpty());
    for (const ContentCatalogPtr& catalog : start.published) {
        EXPECT_EQ(catalog->drugs().size(), size.drugs);
        EXPECT_EQ(dosingVersions(*catalog), QStringList{QStringLiteral("v1")});
    }
    EXPECT_EQ(start.published.last()->marketProducts().size(), size.products);
    const ContentSyncStatus status = start.container.get(contentSyncStatusProvider).value();
    EXPECT_FALSE(status.errorCode().has_value())
        << status.lastError().value_or(QString()).toStdString();

    // The next load reads the new snapshot, whole.
    n.invalidate();
    ASSERT_TRUE(waitUntil([&] { return !n.state().loading; }, 60000));
    EXPECT_EQ(dosingVersions(**n.state().value), QStringList{QStringLiteral("v2")})
        << start.container.get(contentSyncStatusProvider)
               .value()
               .lastError()
               .value_or(QString())
               .toStdString();
    EXPECT_EQ((*n.state().value)->drugs().size(), size.drugs);
    // The load's background sync ends before the test does, so it leaves nothing waiting.
    waitFor(n.syncsSettled(), 120000);
}

// The first screens need not wait for the cache: while a worker reads it, the built-in catalog
// is the value (still loading, so the start is not over), the screens are told that the content
// is still coming, and the sync state is the one the cache stored; then the cached catalog and
// the market catalogue follow, and the start settles as before.
TEST_F(CachedStartTest, ShowsTheBuiltInCatalogWhileTheCacheIsRead) {
    const generated_content::Size size = generated_content::Size::scaled(0.05);
    const Layout layout{"market installed", true, false, false, ""};
    CacheFolder folder;
    fillCache(folder, size, layout, QStringLiteral("v1"));
    auto files = std::make_shared<GatedAppFiles>(makeLocalAppFiles(folder.root()));
    Start start(folder, files);
    ContentCatalogNotifier& n = start.begin();
    ASSERT_TRUE(waitUntil([&] { return files->entered.load(); }, 60000));
    // The read goes on when the test ends, also when it fails half-way.
    struct Open {
        GatedAppFiles& files;
        bool done = false;
        void now() {
            if (!std::exchange(done, true)) {
                files.gate.release();
            }
        }
        ~Open() { now(); }
    } open{*files};

    ASSERT_TRUE(n.state().hasValue());
    EXPECT_TRUE(n.state().loading);
    const ContentCatalogPtr shown = *n.state().value;
    EXPECT_TRUE(shown->drugs().isEmpty());
    EXPECT_EQ(shown->calculators().size(), ContentCatalog::bundled().calculators().size());
    EXPECT_TRUE(n.isLoadingCachedContent());
    EXPECT_TRUE(n.isLoadingOptionalContent());
    const ContentSyncStatus status = start.container.get(contentSyncStatusProvider).value();
    EXPECT_TRUE(status.hasCache());
    EXPECT_EQ(status.contentVersion(), std::optional<QString>(QStringLiteral("v1")));
    EXPECT_FALSE(status.errorCode().has_value());
    auto& search = start.container.get(searchIndexProvider);
    EXPECT_TRUE(waitUntil([&] { return !search.isBuilding(); }, 60000));
    EXPECT_TRUE(search.isWaitingForContent());
    EXPECT_EQ(search.index()->size(), shown->calculators().size());
    EXPECT_TRUE(start.published.isEmpty()); // nothing counts as published while loading

    open.now();
    start.settle(n, size.products);
    EXPECT_FALSE(n.isLoadingCachedContent());
    EXPECT_FALSE(n.isLoadingOptionalContent());
    EXPECT_FALSE(search.isWaitingForContent());
    ASSERT_FALSE(start.published.isEmpty());
    EXPECT_EQ(start.published.first()->drugs().size(), size.drugs);
    EXPECT_EQ(start.published.last()->marketProducts().size(), size.products);
}

// A window about to draw its first screen holds the read back until it has drawn it: the
// built-in catalog is shown meanwhile and nothing of the cache is read; released, the start
// reads the cache and settles as before.
TEST_F(CachedStartTest, TheReadWaitsUntilTheWindowReleasesIt) {
    const generated_content::Size size = generated_content::Size::scaled(0.05);
    CacheFolder folder;
    fillCache(folder, size, Layout{"market installed", true, false, false, ""},
              QStringLiteral("v1"));
    auto files = std::make_shared<GatedAppFiles>(makeLocalAppFiles(folder.root()));
    files->gate.release(); // the read, once begun, is not held by the files
    Start start(folder, files);
    ContentCatalogNotifier& n = start.begin();
    n.holdCacheRead();
    ASSERT_TRUE(waitUntil([&] { return n.state().hasValue(); }));
    EXPECT_TRUE(n.isLoadingCachedContent());
    // The start has come to its read and waits there: nothing of the cache is read meanwhile.
    ASSERT_TRUE(waitUntil([&] { return n.isCacheReadWaiting(); }));
    EXPECT_FALSE(files->entered.load());
    EXPECT_TRUE(start.published.isEmpty());

    n.releaseCacheRead();
    ASSERT_TRUE(waitUntil([&] { return files->entered.load(); }, 60000));
    start.settle(n, size.products);
    EXPECT_FALSE(n.isLoadingCachedContent());
    EXPECT_EQ(start.published.last()->drugs().size(), size.drugs);
}

namespace {

// A cache of generated content with what a killed market update left behind beside it (another
// version of every market chunk), which a start removes once it has settled.
struct LeftBehind {
    CacheFolder folder;
    QStringList leftovers;
    qint64 bytes = 0;

    explicit LeftBehind(const generated_content::Size& size) {
        fillCache(folder, size, Layout{"market installed", true, false, false, ""},
                  QStringLiteral("v1"));
        const QString chunks = folder.root() + QStringLiteral("/content_chunks/");
        for (const QString& name :
             folder.chunkFiles().filter(QStringLiteral("medical_content_market_products"))) {
            const QString other =
                name.section(u'.', 0, 0) + u'.' + QString(64, u'0') + QStringLiteral(".json");
            EXPECT_TRUE(QFile::copy(chunks + name, chunks + other));
            bytes += QFileInfo(chunks + other).size();
            leftovers.append(other);
        }
        EXPECT_FALSE(leftovers.isEmpty());
    }
};

// The start's stalls with a 10 ms ticker on the interface thread (see longestStalls), and the
// chunk work the interface thread did itself meanwhile.
Stalls startOver(const LeftBehind& cache, const generated_content::Size& size,
                 interface_thread_work::Counts& work) {
    const interface_thread_work::Counts before = interface_thread_work::counts();
    std::optional<Start> start;
    const Stalls stalls = longestStalls(10, [&] {
        start.emplace(cache.folder);
        ContentCatalogNotifier& n = start->begin();
        start->settle(n, size.products);
    });
    work = interface_thread_work::counts() - before;
    EXPECT_EQ(start->published.last()->drugs().size(), size.drugs);
    const QString chunks = cache.folder.root() + QStringLiteral("/content_chunks/");
    for (const QString& name : cache.leftovers) {
        EXPECT_FALSE(QFile::exists(chunks + name)) << name.toStdString();
    }
    return stalls;
}

} // namespace

// The start reads, decodes, checks and merges the cache on workers: the interface thread keeps
// turning while it loads. The start runs three times, one right after the other, each once: the
// ticker with nothing to do, a start over a hundredth of the content, and one over the whole
// (a quarter of the benchmark's). The whole's longest own stall and the hundredth's stay within
// a few times each other (work that grows with the content, or a stall that comes with one
// start and not the other), and the interface thread reads and decodes no chunk itself. In the
// optimised program the two are 1 to 1.5 times each other; the load on the interface thread
// would take seconds, hundreds of times the hundredth's. Against the idle ticker, which scales
// with nothing, the hundredth's stall has only a catch for a catastrophe (1 to 1.5 times the
// ticker's today in either build).
TEST_F(CachedStartTest, TheInterfaceKeepsTurningWhileTheStartLoads) {
    const generated_content::Size size = generated_content::Size::scaled(0.25);
    const generated_content::Size share = generated_content::Size::scaled(0.0025);
    const LeftBehind whole(size);
    const LeftBehind small(share);
    ASSERT_FALSE(HasFailure());

    StallComparison stalls;
    stalls.name = "cached start";
    interface_thread_work::Counts shareWork, wholeWork;
    stalls.idle = idleStalls(10);
    stalls.share = startOver(small, share, shareWork);
    stalls.whole = startOver(whole, size, wholeWork);
    std::printf("cached start, %.1f MB left behind by a killed market update: %s; chunk work on "
                "the interface thread %llu and %llu\n",
                whole.bytes / 1e6, stalls.figures().c_str(), qulonglong(shareWork.steps()),
                qulonglong(wholeWork.steps()));
    EXPECT_LE(stalls.apart(), 4) << stalls.figures();
    EXPECT_LE(stalls.fixedCost(), 25) << stalls.figures();
    EXPECT_EQ(shareWork.steps(), 0u) << shareWork.describe().toStdString();
    EXPECT_EQ(wholeWork.steps(), 0u) << wholeWork.describe().toStdString();
}

} // namespace system_cached_start_test
