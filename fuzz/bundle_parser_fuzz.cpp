// Any input must end in a bundle or in one of the parser's own exceptions, never a crash.
#include "core/models/content_catalog.h"
#include "core/models/content_manifest.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/content_link_validator.h"
#include "core/services/json_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input gives an empty array, which still goes through both passes.
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const ContentBundle bundle = ContentBundleParser::parseJson(text);
        // The second merge meets a catalog that already holds everything the first one brought in,
        // so the handling of repeated content runs too.
        const ContentCatalog catalog =
            ContentCatalog::bundled().mergeBundle(bundle).mergeBundle(bundle);
        (void)catalog.localizationTree();
        ContentLinkValidator::validateBundles({bundle, bundle}, catalog);
    } catch (const JsonFormatException&) {
    } catch (const ContentBundleParseException&) {
    } catch (const ContentLinkValidationException&) {
    }
    // A try of its own, so input refused above still reaches this pass.
    try {
        // The checksum comes before parseMap so that it also sees well-formed JSON that is no
        // bundle; after it, a parse exception would skip the checksum.
        const nlohmann::ordered_json value = json_reader::parse(text);
        (void)content_manifest::chunkContentChecksum(value);
        const ContentBundle bundle = ContentBundleParser::parseMap(value, false);
        (void)ContentCatalog::bundled().mergeBundle(bundle);
    } catch (const JsonFormatException&) {
    } catch (const ContentBundleParseException&) {
    }
    return 0;
}
