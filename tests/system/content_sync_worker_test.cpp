// The chunk steps that run side by side on workers give what the same steps give one after
// another: the link check's faults in the same order, and a prepared chunk's checksum, stored
// text, digest, parse and error as each step makes them alone.

#include "core/content_test_support.h"
#include "core/models/content_manifest.h"
#include "core/services/canonical_json.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/content_link_validator.h"
#include "core/services/sha256.h"
#include "system/services/content_sync_worker.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <functional>

namespace system_content_sync_worker_test {

using namespace content_test;
using content_sync_worker::PreparedChunk;

namespace {

// `work` run on a worker, as the steps must be.
template <class T> T onWorker(std::function<T()> work) {
    // The test waits here until the worker has finished, which is why callers may hand over
    // lambdas that capture their locals by reference.
    return waitFor(worker_threads::onWorkerThread(std::move(work)), 60000);
}

// Turns a check into text that can be compared: the message of the link exception, or an empty
// string when the check passes. An exception of another type isn't caught here and fails the test.
QString faultsOf(const std::function<void()>& check) {
    try {
        check();
    } catch (const ContentLinkValidationException& error) {
        return error.message();
    }
    return QString();
}

// What the part of a bundle made of `json` shows, to compare two parses.
QString shapeOf(const ContentBundle& bundle) {
    QStringList parts{bundle.contentVersion()};
    for (const Drug& drug : bundle.items().drugs()) {
        parts.append(QString::fromUtf8(canonical_json::canonicalJsonEncode(drug.toJson())));
    }
    for (const MarketProduct& product : bundle.items().marketProducts()) {
        parts.append(QString::fromUtf8(canonical_json::canonicalJsonEncode(product.toJson())));
    }
    // Drugs and products are compared by their whole canonical JSON, a flowchart only by its id
    // and overview. The order of the items counts too, since the parts are joined as they come.
    for (const ClinicalFlowchart& flowchart : bundle.items().flowcharts()) {
        parts.append(flowchart.id() + u' ' + flowchart.overview());
    }
    for (const ContentDeletion& deletion : bundle.deletedIds()) {
        parts.append(deletion.type() + u':' + deletion.id());
    }
    parts.append(QString::fromUtf8(canonical_json::canonicalJsonEncode(bundle.localizations())));
    return parts.join(u'\n');
}

} // namespace

TEST(ContentSyncWorker, LinksCheckedSideBySideReportTheFaultsOfOneCheckInItsOrder) {
    // Faults in several bundles, links across bundles, and bundles without faults between them.
    Json linked = flowchart("f_a");
    // The two good links point to drugs of another bundle in the same set, so they resolve only
    // once the bundles are seen together. The middle one has no target anywhere in the set.
    linked["overview"] = "[A](drug:d_a) [gone](drug:none) [B](drug:d_b)";
    Json broken = drug("d_c", "[x](checklist:none) [ ](drug:d_a) [y](calc: x)");
    Json wizardless = drug("d_d", "[w](wizard:none)");
    // The last set has its suspect links in the first, third and fifth bundle, with plain ones
    // between. Faults gathered in the order in which workers finish, not in bundle order, could
    // then show up as a different message.
    const QList<QList<ContentBundle>> sets{
        {},
        {ContentBundleParser::parseMap(bundle(Json{{"drugs", {drug("d_a")}}}), false)},
        {ContentBundleParser::parseMap(bundle(Json{{"flowcharts", {linked}}}), false),
         ContentBundleParser::parseMap(bundle(Json{{"drugs", {drug("d_a"), drug("d_b")}}}), false),
         ContentBundleParser::parseMap(bundle(Json{{"drugs", {broken}}}), false),
         ContentBundleParser::parseMap(bundle(Json{{"drugs", {drug("d_e")}}}), false),
         ContentBundleParser::parseMap(bundle(Json{{"drugs", {wizardless}}}), false)},
    };
    const ContentCatalog catalog = ContentCatalog::bundled();
    for (const QList<ContentBundle>& bundles : sets) {
        const QString alone =
            faultsOf([&] { ContentLinkValidator::validateBundles(bundles, catalog); });
        // The side-by-side check takes a catalog that already holds the bundles, while the plain
        // check above takes the bare one. The merge therefore has to be complete, in list order,
        // before the worker starts.
        ContentCatalog merged = catalog;
        for (const ContentBundle& one : bundles) {
            merged = merged.mergeBundle(one);
        }
        const QString sideBySide = onWorker<QString>([&] {
            // The exception is turned into its message on the worker itself, so that only a string
            // comes back to the test.
            return faultsOf([&] {
                ContentLinkValidator::validateMergedBundles(bundles, merged,
                                                            worker_threads::inParallel);
            });
        });
        EXPECT_EQ(sideBySide, alone) << bundles.size();
        // Equal messages would also match if both were empty. For the set of five bundles, four
        // line breaks, so five lines of text, prove that faults were really reported.
        if (bundles.size() > 2) {
            EXPECT_EQ(alone.count(u'\n'), 4) << alone.toStdString();
        }
    }
}

TEST(ContentSyncWorker, APreparedChunkIsWhatEachStepMakesOfItAlone) {
    // The letters outside ASCII take two or three bytes each in UTF-8, so a digest made over
    // characters and not over the encoded bytes would differ.
    Json withTranslations = bundle(Json{{"drugs", {drug("d_a"), drug("d_b", "ş ü \u20AC")}}});
    withTranslations["deletedIds"] = Json::array({"drug:d_old"});
    Json market = bundle(Json{{"marketProducts", {marketProduct("mp_a"), marketProduct("mp_b")}}});
    // Each damaged copy has a single item changed and its sibling left whole, so one bad item
    // decides how the whole chunk fares.
    Json badProduct = market;
    badProduct["items"]["marketProducts"][1]["barcode"] = "not a barcode";
    Json badDrug = withTranslations;
    badDrug["items"]["drugs"][0].erase("genericName");
    const Json payloads[] = {withTranslations, market, badProduct, badDrug};

    for (const bool digest : {false, true}) {
        // The chunk step receives pointers to mutable JSON. Each round works on new copies, and
        // `payloads` stays untouched as the reference for the checks below. The copies live
        // outside the lambda, so the pointers hold until the worker is done.
        std::vector<Json> inputs(std::begin(payloads), std::end(payloads));
        const std::vector<PreparedChunk> prepared = onWorker<std::vector<PreparedChunk>>([&] {
            std::vector<Json*> pointers;
            for (Json& payload : inputs) {
                pointers.push_back(&payload);
            }
            return content_sync_worker::prepareChunks(std::move(pointers),
                                                      std::vector<bool>(pointers.size(), digest));
        });
        // The loop below pairs results and payloads by index, so the count must match first, and
        // the results must come back in the order of the input.
        ASSERT_EQ(prepared.size(), std::size(payloads));
        for (std::size_t i = 0; i < prepared.size(); ++i) {
            const Json& payload = payloads[i];
            const PreparedChunk& chunk = prepared[i];
            const QByteArray text = canonical_json::compactJsonEncode(payload);
            EXPECT_EQ(chunk.checksum, content_manifest::chunkContentChecksum(payload)) << i;
            EXPECT_EQ(chunk.text, QString::fromUtf8(text)) << i;
            // Without the digest flag the field must stay empty; with it, it is the hash of the
            // UTF-8 bytes of the very text that is stored.
            EXPECT_EQ(chunk.textDigest, digest ? sha256::hex(text) : QString()) << i;
            std::optional<ContentBundle> alone;
            QString aloneError;
            try {
                alone.emplace(ContentBundleParser::parseMap(Json(payload), false));
            } catch (const ContentBundleParseException& error) {
                aloneError = error.message();
            }
            // The test doesn't lay down which payloads parse; it demands the same outcome from
            // both ways. This must hold before the bundle is dereferenced below.
            ASSERT_EQ(chunk.bundle.has_value(), alone.has_value()) << i;
            if (alone) {
                EXPECT_FALSE(chunk.error) << i;
                EXPECT_EQ(shapeOf(*chunk.bundle), shapeOf(*alone)) << i;
                continue;
            }
            ASSERT_TRUE(chunk.error) << i;
            // A stored exception can be read only by throwing it again. One of another type than
            // the parser's would escape this handler and fail the test.
            try {
                std::rethrow_exception(chunk.error);
            } catch (const ContentBundleParseException& error) {
                EXPECT_EQ(error.message(), aloneError) << i;
            }
        }
    }
}

} // namespace system_content_sync_worker_test
