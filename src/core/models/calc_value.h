#pragma once

#include <QMap>
#include <QString>

#include <concepts>
#include <cstdint>
#include <variant>

// One entry of a calculator's values map. A key that the map does not hold reads as an absent
// value; a key that is present may hold "none" (an emptied number field, a cleared chip), a
// boolean (a check box), a whole number or a decimal (numbers and numeric options) or a text
// (text options and dates).
//
// Equality: whole numbers and decimals compare by their numeric value (1 equals 1.0; NaN equals
// nothing); a boolean equals only the same boolean (true does not equal 1); a text equals only
// the same text ("1" does not equal 1); none equals none and absent equals absent, but none
// does not equal absent.
class CalcValue {
public:
    enum class Kind { absent, none, boolean, integer, decimal, text };

    // An absent value.
    CalcValue() = default;
    static CalcValue none() { return CalcValue(NoneTag{}); }

    CalcValue(bool value) : m_value(value) {}
    template <typename T>
    requires std::signed_integral<T> ||
        (std::unsigned_integral<T> && sizeof(T) < 8 && !std::same_as<T, bool>)CalcValue(T value)
        : m_value(static_cast<std::int64_t>(value)) {}
    CalcValue(double value) : m_value(value) {}
    CalcValue(QString text) : m_value(std::move(text)) {}
    // UTF-8 text.
    CalcValue(const char* text) : m_value(QString::fromUtf8(text)) {}

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isAbsent() const { return kind() == Kind::absent; }
    bool isNone() const { return kind() == Kind::none; }
    // Present in the map: anything but absent (none included).
    bool isPresent() const { return !isAbsent(); }
    bool isBool() const { return kind() == Kind::boolean; }
    bool isInteger() const { return kind() == Kind::integer; }
    bool isDecimal() const { return kind() == Kind::decimal; }
    bool isNumber() const { return isInteger() || isDecimal(); }
    bool isText() const { return kind() == Kind::text; }

    // The stored value; the neutral value (false, 0, the empty text) for another kind.
    bool boolValue() const;
    std::int64_t integerValue() const;
    // A whole number or a decimal as a decimal; 0 for any other kind.
    double numberValue() const;
    QString textValue() const;

    // The text form: "true" / "false", a whole number without a decimal part ("2"), a decimal
    // in its shortest form with ".0" on whole values ("7.5", "70.0"), a text as it is; the empty
    // text for none and absent.
    QString textForm() const;

    friend bool operator==(const CalcValue& a, const CalcValue& b);

private:
    struct NoneTag {
        bool operator==(const NoneTag&) const = default;
    };
    explicit CalcValue(NoneTag tag) : m_value(tag) {}

    // The index order follows Kind.
    std::variant<std::monostate, NoneTag, bool, std::int64_t, double, QString> m_value;
};

// The values map of one calculator: field key -> value. The input form hands over a new map on
// every change; a compute reads it and never changes it. value(key) of a missing key is an
// absent CalcValue.
using CalcValues = QMap<QString, CalcValue>;
