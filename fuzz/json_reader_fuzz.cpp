// The JSON reader's fast reading against the library's: both accept or both refuse every input,
// and what they accept is the same value down to the kind of each number, the bits of each
// double and the order of each object's keys. The fast reading leaves a text to the library only
// where the library meets an integer written "-0" in it.
#include "core/services/json_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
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

// Whether the library, reading a text, meets an integer written "-0" (the one text it reads as a
// signed integer 0), also one that a repeated key then replaces.
class MinusZeroSeen : public nlohmann::json_sax<Json> {
public:
    bool seen = false;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t value) override {
        seen = seen || value == 0;
        return true;
    }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::optional<Json> library;
    try {
        library = json_reader::parseWithLibrary(text);
    } catch (const JsonFormatException&) {
    }
    const json_reader::FastReading fast = json_reader::readFast(text);
    if (fast.leftToLibrary) {
        MinusZeroSeen sax;
        Json::sax_parse(text.begin(), text.end(), &sax);
        if (fast.value || !library || !sax.seen) {
            __builtin_trap();
        }
        return 0;
    }
    if (library.has_value() != fast.value.has_value() ||
        (library && !same(*library, *fast.value))) {
        __builtin_trap();
    }
    return 0;
}
