// Whatever the reader accepts, the writers must encode; reading the canonical text back and
// encoding it again must give the same bytes, and so must the compact text.
#include "core/services/canonical_json.h"
#include "core/services/json_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    nlohmann::ordered_json value;
    try {
        value = json_reader::parse(text);
    } catch (const JsonFormatException&) {
        return 0;
    }
    const QByteArray canonical = canonical_json::canonicalJsonEncode(value);
    const QByteArray again = canonical_json::canonicalJsonEncode(json_reader::parse(canonical));
    if (canonical != again) {
        __builtin_trap();
    }
    const QByteArray compact = canonical_json::compactJsonEncode(value);
    if (canonical_json::compactJsonEncode(json_reader::parse(compact)) != compact) {
        __builtin_trap();
    }
    if (canonical_json::canonicalJsonEncode(json_reader::parse(compact)) != canonical) {
        __builtin_trap();
    }
    return 0;
}
