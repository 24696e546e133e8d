// The sync service against the real back end: the sample content from PocketBase behind nginx,
// a real cache folder, and the market catalogue's download, update and removal.
#include "core/models/content_catalog.h"
#include "core/services/canonical_json.h"
#include "core/services/content_record_access.h"
#include "core/services/json_reader.h"
#include "integration/shared_backend.h"
#include "system/services/content_sync_service.h"
#include "system/services/remote_config_http.h"

#include "support/fixed_clock.h"
#include "support/generated_content.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QUrlQuery>

#include <cstdio>

#include <gtest/gtest.h>

namespace integration_sync_integration_test {

using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// The tests share this collection on the server. SetUp publishes the unchanged sample to it again,
// so edits that an earlier test published do not carry over.
const QString collection = QStringLiteral("sync_check");
const QString drugsKey = QStringLiteral("medical_content_drugs");
const QString marketKey = QStringLiteral("medical_content_market_products_1");

// A copy of the sample content folder that a test may change.
class ContentCopy {
public:
    ContentCopy() {
        // Both the manifest file and the chunk files are copied, which makes the folder complete
        // enough to be published by itself.
        const QDir sample(RealBackend::sampleContentDir());
        EXPECT_TRUE(QFile::copy(sample.filePath(QStringLiteral("manifest.json")),
                                m_dir.filePath(QStringLiteral("manifest.json"))));
        const QDir chunks(sample.filePath(QStringLiteral("chunks")));
        for (const QString& name : chunks.entryList(QDir::Files)) {
            EXPECT_TRUE(
                m_dir.writeFile(QStringLiteral("chunks/") + name, readAll(chunks.filePath(name))));
        }
    }

    QString path() const { return m_dir.path(); }
    // Gives a parsed copy. Changes to it reach the folder only through setChunk.
    ordered_json chunk(const QString& key) const {
        return json_reader::parse(m_dir.readFile(QStringLiteral("chunks/") + key + ".json"));
    }
    // Replaces the chunk file alone and leaves manifest.json as it is. The server sees the change
    // only after the test publishes the folder again.
    void setChunk(const QString& key, const ordered_json& chunk) const {
        EXPECT_TRUE(m_dir.writeFile(QStringLiteral("chunks/") + key + ".json",
                                    canonical_json::compactJsonEncode(chunk)));
    }

private:
    static QByteArray readAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    TempDir m_dir;
};

// The keys each request of the service asked for, one line per request.
struct RequestLog {
    QStringList lines;
};

// Turns a request's filter into a short line: a filter with key="a" and key="b" gives "a|b". A
// request for a single chunk therefore shows as one key without a bar, and an address without such
// terms gives an empty line.
QString keysOf(const QUrl& url) {
    static const QRegularExpression term(QStringLiteral(R"re(key="([^"]*)")re"));
    // Full decoding is needed because the quotes that the pattern looks for may be percent-encoded
    // in the address.
    const QString filter =
        QUrlQuery(url).queryItemValue(QStringLiteral("filter"), QUrl::FullyDecoded);
    QStringList keys;
    for (auto it = term.globalMatch(filter); it.hasNext();) {
        keys.append(it.next().captured(1));
    }
    return keys.join(u'|');
}

// The ids of every item of a catalog and its translations, to compare two catalogs.
std::string fingerprint(const ContentCatalog& catalog) {
    QStringList parts;
    for (const Drug& drug : catalog.drugs()) {
        // The dosing is included because a test changes just that field; ids alone would make the
        // catalogs before and after the change look the same.
        parts.append(drug.id() + u':' + drug.dosing());
    }
    for (const ClinicalFlowchart& flowchart : catalog.flowcharts()) {
        parts.append(flowchart.id());
    }
    for (const AssistantChecklist& checklist : catalog.checklists()) {
        parts.append(checklist.id());
    }
    for (const AssistantWizard& wizard : catalog.wizards()) {
        parts.append(wizard.id());
    }
    for (const MarketProduct& product : catalog.marketProducts()) {
        parts.append(product.id());
    }
    // The canonical encoding sorts keys, so translations that were merged in another order still
    // compare equal.
    parts.append(QString::fromUtf8(canonical_json::canonicalJsonEncode(catalog.localizations())));
    return parts.join(u'\n').toStdString();
}

// Fixture with a new content copy, cache folder, preference store and request log for each test;
// only the server and its collection are shared between tests. A test moves the server forward by
// editing `content` and publishing it, then looks at what a sync does with the difference.
class SyncIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = sharedBackend();
        if (backend == nullptr) {
            GTEST_SKIP() << "no back end";
        }
        // Must come before any sync, which reads this collection. A failed ASSERT in SetUp also
        // keeps the test body from running.
        ASSERT_TRUE(backend->publish(content.path(), collection));
        // The store lives in a file beside the cache data, so opening the same path again gives
        // what a restarted application would find.
        preferences = waitFor(openPreferenceStore(cacheDir.filePath("preferences.ini")));
    }

    // Returns a new service on each call. What lasts between two of them is the preference store,
    // the cache folder, the clock and the log, so a second service carries on from the first one's
    // results.
    ContentSyncService service() const {
        ContentSyncService s;
        s.baseUrl = backend->baseUrl().toString();
        s.collection = collection;
        s.requestTimeout = 10s;
        s.payloadTimeout = 30s;
        s.clock = clock;
        const remote_config_http::FetchJson fetch = remote_config_http::fetcher(backend->trust());
        // The lambda holds its own copies of the fetcher and the log pointer and does not refer to
        // the fixture, so the service can be copied and kept freely.
        const std::shared_ptr<RequestLog> requestLog = log;
        s.fetchJson = [fetch, requestLog](QUrl url, remote_config_http::RequestLimits limits,
                                          remote_config_http::Received received) {
            // Logged before the request is sent, so a failed attempt counts too, and before the
            // address is moved away on the next line.
            requestLog->lines.append(keysOf(url));
            return fetch(std::move(url), limits, std::move(received));
        };
        // The same folder for every service of a test; this is what lets a later service read what
        // an earlier one stored.
        const QString root = cacheDir.filePath(QStringLiteral("data"));
        s.cacheFiles = [root] {
            return makeLocalAppFiles(root);
        };
        return s;
    }

    // Runs a forced sync. The log is cleared first, so that afterwards it lists the requests of
    // this sync alone.
    ContentSyncResult sync(const ContentSyncService& s) const {
        log->lines.clear();
        return waitFor(s.resolveCatalog(preferences, bundled, true), 120000);
    }

    RealBackend* backend = nullptr;
    ContentCopy content;
    TempDir cacheDir;
    // Declared after cacheDir, so the fixture lets go of the store before the folder that holds
    // its file.
    PreferenceStorePtr preferences;
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>();
    std::shared_ptr<RequestLog> log = std::make_shared<RequestLog>();
    const ContentCatalog bundled = ContentCatalog::bundled();
};

} // namespace

TEST_F(SyncIntegrationTest, SyncsRestartsOfflineAndFetchesOnlyAChangedChunk) {
    // Starts with an empty cache, so everything required has to be downloaded.
    const ContentSyncResult first = sync(service());
    ASSERT_FALSE(first.status().errorCode().has_value())
        << first.status().lastError().value_or(QString()).toStdString();
    EXPECT_EQ(first.status().contentVersion(), QStringLiteral("sample-2026.1"));
    EXPECT_TRUE(first.status().hasCache());
    EXPECT_FALSE(first.status().newContentAvailable());
    EXPECT_EQ(first.catalog().drugs().size(), 3);
    EXPECT_EQ(first.catalog().flowcharts().size(), 3);
    EXPECT_EQ(first.catalog().checklists().size(), 1);
    EXPECT_EQ(first.catalog().wizards().size(), 1);
    // The market catalogue is optional: a content sync does not fetch it, even though the sample
    // published on the server includes it.
    EXPECT_TRUE(first.catalog().marketProducts().isEmpty());
    // Four requests are the manifest and the three required chunks.
    EXPECT_EQ(log->lines.size(), 4) << log->lines.join(u' ').toStdString(); // one chunk a request

    // The next start, offline: the cache alone gives the same catalog, and a forced sync that
    // cannot reach the back end keeps it.
    ContentSyncService offline = service();
    // A loopback address where no server is expected, so the request fails without leaving the
    // machine. The short timeout below limits the wait if the connection is not refused at once.
    // This service writes to the same log, which sync() clears before the next count.
    offline.baseUrl = QStringLiteral("https://127.0.0.1:9");
    offline.requestTimeout = 2s;
    const PreferenceStorePtr reopened =
        waitFor(openPreferenceStore(cacheDir.filePath("preferences.ini")));
    const ContentSyncResult cached = waitFor(offline.resolveCachedCatalog(reopened, bundled));
    EXPECT_FALSE(cached.status().errorCode().has_value());
    EXPECT_EQ(fingerprint(cached.catalog()), fingerprint(first.catalog()));
    const ContentSyncResult unreachable = waitFor(offline.resolveCatalog(reopened, bundled, true));
    // The failure is reported in the status while the catalog still comes from the cache, so a
    // caller has to look at both.
    EXPECT_EQ(unreachable.status().errorCode(), ContentSyncErrorCode::fetchFailed);
    EXPECT_EQ(fingerprint(unreachable.catalog()), fingerprint(first.catalog()));

    // One changed chunk: only it is fetched.
    ordered_json drugs = content.chunk(drugsKey);
    // The version texts in the chunk and in manifest.json stay as they were. Only the changed
    // content, and with it the chunk's checksum, tells the sync that there is something to fetch.
    drugs["items"]["drugs"][0]["dosing"] = "Erişkin: 500 mg (düzeltilmiş doz).";
    content.setChunk(drugsKey, drugs);
    ASSERT_TRUE(backend->publish(content.path(), collection));
    const ContentSyncResult second = sync(service());
    ASSERT_FALSE(second.status().errorCode().has_value())
        << second.status().lastError().value_or(QString()).toStdString();
    // The exact list in order: the manifest is read first, then the one chunk whose content
    // differs. The other two chunks cause no request.
    EXPECT_EQ(log->lines, (QStringList{QStringLiteral("medical_content_manifest"), drugsKey}));
    EXPECT_EQ(second.catalog().drugs().first().dosing(),
              QStringLiteral("Erişkin: 500 mg (düzeltilmiş doz)."));
    // The flowcharts come from the chunks stored by the first sync.
    EXPECT_EQ(second.catalog().flowcharts().size(), 3);
    // Checks that the replaced chunk was stored next to the two older ones: an offline start must
    // give the mixed catalog, not the first one.
    const ContentSyncResult restarted = waitFor(offline.resolveCachedCatalog(
        waitFor(openPreferenceStore(cacheDir.filePath("preferences.ini"))), bundled));
    EXPECT_EQ(fingerprint(restarted.catalog()), fingerprint(second.catalog()));
}

TEST_F(SyncIntegrationTest, DownloadsUpdatesAndRemovesTheMarketCatalogue) {
    const ContentSyncService s = service();
    ASSERT_FALSE(sync(s).status().errorCode().has_value());
    // The server has a market catalogue, but none is installed here yet, so this is not reported
    // as an update.
    EXPECT_FALSE(waitFor(s.hasOptionalContentUpdate(preferences), 60000));

    // Filled by the callback while waitFor runs. The list outlives the download because the wait
    // ends within the next statement.
    QList<OptionalContentPhase> phases;
    const OptionalContentResult installed =
        waitFor(s.downloadOptionalContent(
                    preferences, [&phases](OptionalContentPhase phase) { phases.append(phase); }),
                120000);
    ASSERT_TRUE(installed.success()) << installed.message().value_or(QString()).toStdString();
    // Each phase is reported once and in this order: nothing is stored before it has been
    // verified.
    EXPECT_EQ(phases, (QList<OptionalContentPhase>{OptionalContentPhase::downloading,
                                                   OptionalContentPhase::verifying,
                                                   OptionalContentPhase::storing}));
    const OptionalContentState state = waitFor(s.readOptionalContentState(preferences));
    EXPECT_TRUE(state.installed());
    EXPECT_GT(state.bytes(), 0);
    // The cached catalog now combines the required content with the downloaded products; the sync
    // at the start of the test fetched only the former.
    ContentSyncResult cached = waitFor(s.resolveCachedCatalog(preferences, bundled));
    EXPECT_EQ(cached.catalog().marketProducts().size(), 3);
    // Right after the download, the stored copy and the server's agree.
    EXPECT_FALSE(waitFor(s.hasOptionalContentUpdate(preferences), 60000));

    // A new market catalogue on the server: an update, which replaces the stored one.
    ordered_json market = content.chunk(marketKey);
    // Removing a product, from three to two, shows that an update replaces the stored list;
    // merging the new chunk over the old one would leave three.
    market["items"]["marketProducts"].erase(market["items"]["marketProducts"].begin());
    content.setChunk(marketKey, market);
    ASSERT_TRUE(backend->publish(content.path(), collection));
    EXPECT_TRUE(waitFor(s.hasOptionalContentUpdate(preferences), 60000));
    // The progress callback may be null.
    ASSERT_TRUE(waitFor(s.downloadOptionalContent(preferences, nullptr), 120000).success());
    EXPECT_FALSE(waitFor(s.hasOptionalContentUpdate(preferences), 60000));
    cached = waitFor(s.resolveCachedCatalog(preferences, bundled));
    EXPECT_EQ(cached.catalog().marketProducts().size(), 2);
    const QStringList files =
        QDir(cacheDir.filePath(QStringLiteral("data/content_chunks"))).entryList(QDir::Files);
    // One file left means that the update removed the file of the earlier market chunk and did not
    // just add a second one.
    EXPECT_EQ(files.filter(QStringLiteral("market_products")).size(), 1);

    // A content sync keeps it.
    ordered_json drugs = content.chunk(drugsKey);
    // The version and the content of a required chunk both change here, so the sync has real work
    // to do while the market chunk stays untouched.
    drugs["contentVersion"] = "sample-2026.2";
    drugs["items"]["drugs"][1]["monitoring"] = "Böbrek fonksiyonu.";
    content.setChunk(drugsKey, drugs);
    ASSERT_TRUE(backend->publish(content.path(), collection));
    const ContentSyncResult synced = sync(s);
    ASSERT_FALSE(synced.status().errorCode().has_value());
    EXPECT_EQ(synced.catalog().marketProducts().size(), 2);

    waitFor(s.removeOptionalContent(preferences));
    // After the removal the state equals a default-constructed one, so no size or other detail of
    // the old download is left behind.
    EXPECT_EQ(waitFor(s.readOptionalContentState(preferences)), OptionalContentState());
    cached = waitFor(s.resolveCachedCatalog(preferences, bundled));
    EXPECT_TRUE(cached.catalog().marketProducts().isEmpty());
    // The removal takes away only the optional part; the three drugs remain in the cache.
    EXPECT_EQ(cached.catalog().drugs().size(), 3);
}

// Three times the generated content of the benchmarks: its four drug chunks hold about 66 MB
// together, nearly twice what one answer may carry (32 MiB). The sync asks for one chunk a
// request, so each answer stays under the cap, and the content comes through whole and is
// stored.
TEST_F(SyncIntegrationTest, ContentThreeTimesTheBenchmarkSizeSyncsOneChunkARequest) {
    TempDir dir;
    generated_content::Size size = generated_content::Size::scaled(3);
    size.products = 0; // the required content alone passes the cap
    size.productChunks = 0;
    const qint64 bytes = generated_content::writeContentFolder(dir.path(), size);
    // Guards the premise of the test: 32 MiB is 33554432 bytes, so the content must exceed
    // 50331648. With smaller generated content, the sync would succeed without proving anything
    // about the cap.
    ASSERT_GT(bytes, content_record_access::maxResponseBytes * 3 / 2);
    const QString big = QStringLiteral("three_times");
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(backend->publish(dir.path(), big, true));
    // restart() returns the time so far and sets the timer back to zero, so publishing and syncing
    // are measured separately.
    const qint64 published = elapsed.restart();

    ContentSyncService s = service();
    // A collection of its own keeps the large content apart from the small sample that the fixture
    // publishes.
    s.collection = big;
    s.payloadTimeout = 60s;
    // Called directly instead of through sync(), whose limit of 120 s is too tight for this
    // amount; here the wait may take 600 s. The log needs no clearing, since it is new for each
    // test and nothing has synced yet.
    const ContentSyncResult result = waitFor(s.resolveCatalog(preferences, bundled, true), 600000);
    const qint64 synced = elapsed.restart();
    ASSERT_FALSE(result.status().errorCode().has_value())
        << result.status().lastError().value_or(QString()).toStdString();
    EXPECT_EQ(result.catalog().drugs().size(), size.drugs);
    EXPECT_EQ(result.status().contentVersion(), QStringLiteral("2024.06.1"));
    // The manifest, then the drug chunks numbered from 1 in order, one line each. Two chunks asked
    // for together would show as one line with a bar between the keys.
    QStringList expected{QStringLiteral("medical_content_manifest")};
    for (int c = 1; c <= size.drugChunks; ++c) {
        expected.append(QStringLiteral("medical_content_drugs_%1").arg(c));
    }
    EXPECT_EQ(log->lines, expected);
    EXPECT_TRUE(result.status().hasCache()); // stored whole
    std::printf("%.1f MB of chunk text: published in %lld ms, synced in %lld ms\n",
                double(bytes) / 1e6, static_cast<long long>(published),
                static_cast<long long>(synced));
}

// The publisher, the front and the application share one cap on an answer. The same drugs as
// above in one chunk (about 66 MB) are refused before anything is sent, with a message that
// names the chunk and the cap; a chunk just under the cap passes the front (its request-body
// limit is that cap) and comes down whole.
TEST_F(SyncIntegrationTest, OneChunkOverTheReplyCapIsRefusedAndOneUnderItComesThrough) {
    QElapsedTimer elapsed;
    elapsed.start();
    TempDir over;
    generated_content::Size size = generated_content::Size::scaled(3);
    size.products = 0;
    size.productChunks = 0;
    // The only difference from the size used in the test above: all the drugs go into a single
    // chunk file.
    size.drugChunks = 1;
    const qint64 overBytes = generated_content::writeContentFolder(over.path(), size);
    // Far above the cap of 33554432 bytes, so the refusal does not depend on how the last few
    // bytes are counted.
    ASSERT_GT(overBytes, 60'000'000);
    // runPublish is used here because it gives the exit code and the log, while publish gives only
    // a result to test for success.
    const RealBackend::PublishRun refused =
        backend->runPublish(over.path(), QStringLiteral("over_the_cap"), true);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(
        refused.log.contains(QStringLiteral("medical_content_drugs_1.json: the chunk takes")))
        << refused.log.toStdString();
    EXPECT_TRUE(refused.log.contains(
        QStringLiteral("over the application's cap of 33554432 bytes (32.0 MiB)")))
        << refused.log.toStdString();
    // scripts/backend repeats the reason on its last line.
    EXPECT_TRUE(refused.log.contains(QStringLiteral("failed (exit 1): ")))
        << refused.log.toStdString();
    // Nothing was sent: the collection was never made.
    HttpRequest list;
    list.url = content_record_access::recordsUri(backend->baseUrl().toString(),
                                                 QStringLiteral("over_the_cap"),
                                                 QStringLiteral("enabled=true"), 1);
    // 404 tells a collection that does not exist from one that exists but is empty, which would
    // answer with an empty list.
    EXPECT_EQ(waitFor(makeHttpClient(backend->trust())->get(list), 30000).status, 404);
    // This time runs from the start of the test, so it includes generating the large folder and
    // the request just made, not the refusal alone.
    const qint64 refusedMs = elapsed.restart();

    // About 27 MB of chunk text in one chunk.
    TempDir under;
    // Only the number of drugs changes. The size keeps its single chunk and its lack of products
    // from above.
    size.drugs = 2500;
    const qint64 underBytes = generated_content::writeContentFolder(under.path(), size);
    // The two assertions keep the chunk between 80 and 95 percent of the cap, from 26843545 to
    // 31876710 bytes. Below that the test would say little about the limit; above it, the rest of
    // the record around the chunk text could push the answer over.
    ASSERT_GT(underBytes, content_record_access::maxResponseBytes * 8 / 10);
    ASSERT_LT(underBytes, content_record_access::maxResponseBytes * 95 / 100);
    const QString near = QStringLiteral("near_the_cap");
    ASSERT_TRUE(backend->publish(under.path(), near, true));
    ContentSyncService s = service();
    s.collection = near;
    s.payloadTimeout = 60s;
    const ContentSyncResult result = waitFor(s.resolveCatalog(preferences, bundled, true), 600000);
    ASSERT_FALSE(result.status().errorCode().has_value())
        << result.status().lastError().value_or(QString()).toStdString();
    // A full count shows that the single large chunk was not cut short on its way down.
    EXPECT_EQ(result.catalog().drugs().size(), size.drugs);
    // The second time starts at the restart above and covers generating, publishing and syncing
    // the smaller folder.
    std::printf("%.1f MB in one chunk refused in %lld ms; %.1f MB published and synced in %lld "
                "ms\n",
                double(overBytes) / 1e6, static_cast<long long>(refusedMs),
                double(underBytes) / 1e6, static_cast<long long>(elapsed.elapsed()));
}

} // namespace integration_sync_integration_test
