// Any input must end in a manifest or in ContentManifestParseException / JsonFormatException.
#include "core/models/content_manifest.h"
#include "core/services/json_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // An exception of a type not caught below leaves the function and ends the process, which the
    // fuzzer reports as a crash.
    try {
        const ContentManifest manifest = ContentManifest::parseJson(text);
        // A wrong result throws nothing by itself, so a manifest that differs from itself or has
        // no chunks is trapped here.
        if (!manifest.describesSameContentAs(manifest) || manifest.chunks().isEmpty()) {
            __builtin_trap();
        }
        (void)manifest.requiredChunks();
    } catch (const JsonFormatException&) {
    } catch (const ContentManifestParseException&) {
    }
    return 0;
}
