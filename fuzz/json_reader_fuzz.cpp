// The JSON reader's own reading against the library's: both accept or both refuse every input,
// and what they accept is the same value down to the kind of each number, the bits of each
// double and the order of each object's keys.
#include "core/services/json_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

bool same(const Json& a, const Json& b) {
    std::vector<std::pair<const Json*, const Json*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (x->type() != y->type() || x->size() != y->size()) {
            return false;
        }
        if (x->is_object()) {
            auto iy = y->items().begin();
            for (const auto& item : x->items()) {
                if (item.key() != iy.key()) {
                    return false;
                }
                pending.emplace_back(&item.value(), &iy.value());
                ++iy;
            }
        } else if (x->is_array()) {
            for (std::size_t i = 0; i < x->size(); ++i) {
                pending.emplace_back(&(*x)[i], &(*y)[i]);
            }
        } else if (x->is_number_float()) {
            const double dx = x->get<double>();
            const double dy = y->get<double>();
            if (std::memcmp(&dx, &dy, sizeof dx) != 0) {
                return false;
            }
        } else if (*x != *y) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::optional<Json> library;
    try {
        library = json_reader::parseWithLibrary(text);
    } catch (const JsonFormatException&) {
    }
    const std::optional<Json> direct = json_reader::readDirect(text);
    if (library.has_value() != direct.has_value() || (library && !same(*library, *direct))) {
        __builtin_trap();
    }
    return 0;
}
