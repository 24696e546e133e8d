/*
 * Decides which recommendation rules a calculator result sets off. statedNumber turns the result's
 * text into one number, and applicableRules runs that number through the predicates of the rules
 * with the same calculator id. The rule table is built on the first call to scoreRules and stays
 * unchanged afterwards, and its order is the order of the matches. A result that states no number
 * sets off nothing.
 */
#include "core/data/score_rules.h"

#include "core/text/number_text.h"

#include <cmath>

namespace conditions {

namespace {

QList<ScoreRule> buildRules() {
    using S = RuleSeverity;
    // The predicates capture nothing, which is what lets each lambda convert to the plain function
    // pointer taken here; one that captured a value would not compile.
    auto rule = [](const char* calcId, bool (*predicate)(double), S severity, const char* name,
                   QStringList suggested) {
        return ScoreRule{QString::fromLatin1(calcId), predicate, severity,
                         QStringLiteral("rules.") + QString::fromLatin1(name),
                         std::move(suggested)};
    };
    // Rules of one calculator may overlap: a curb65 of 3 meets both of its rules, the warning
    // coming first, while heart has separate bands, so 7 meets only the critical one. Mind strict
    // against inclusive limits: wells_pe at 4 sets off nothing, at 4.5 it does.
    return {
        rule("qsofa", [](double n) { return n >= 2; }, S::warning, "qsofa2", {"sofa", "apache2"}),
        rule("sofa", [](double n) { return n >= 2; }, S::warning, "sofa2", {}),
        rule("sofa", [](double n) { return n >= 10; }, S::critical, "sofa10", {"apache2", "saps2"}),
        rule("gcs", [](double n) { return n <= 8; }, S::critical, "gcs8", {"nihss"}),
        rule("curb65", [](double n) { return n >= 2; }, S::warning, "curb65_2", {"psi"}),
        rule("curb65", [](double n) { return n >= 3; }, S::critical, "curb65_3", {"sofa", "qsofa"}),
        rule("wells_pe", [](double n) { return n > 4; }, S::critical, "wells_pe_high", {}),
        rule("heart", [](double n) { return n >= 7; }, S::critical, "heart7", {"timi"}),
        rule("heart", [](double n) { return n >= 4 && n <= 6; }, S::warning, "heart4", {"timi"}),
        rule("cha2ds2va", [](double n) { return n >= 2; }, S::warning, "cha2ds2va2", {"hasbled"}),
        rule("hasbled", [](double n) { return n >= 3; }, S::warning, "hasbled3", {}),
        rule("ranson", [](double n) { return n >= 3; }, S::critical, "ranson3",
             {"apache2", "sofa"}),
        rule("apache2", [](double n) { return n >= 25; }, S::critical, "apache2_25", {}),
        rule("apgar", [](double n) { return n < 7; }, S::critical, "apgar7", {}),
        rule("perc", [](double n) { return n > 0; }, S::warning, "perc_pos",
             {"wells_pe", "geneva"}),
        rule("nihss", [](double n) { return n >= 5; }, S::warning, "nihss5", {}),
        rule("abcd2", [](double n) { return n >= 4; }, S::warning, "abcd2_4", {"nihss"}),
        rule("map", [](double n) { return n < 65; }, S::critical, "map65", {"qsofa", "sofa"}),
        rule("bmi", [](double n) { return n >= 30; }, S::info, "bmi30", {"stop_bang"}),
        rule("wells_dvt", [](double n) { return n >= 2; }, S::warning, "wells_dvt2", {"wells_pe"}),
        rule("phq9", [](double n) { return n >= 15; }, S::warning, "phq9_15", {}),
    };
}

std::optional<double> finiteNumber(const QString& text) {
    const auto number = number_text::readDecimal(text);
    // An infinity would satisfy predicates such as n >= 2, so it counts as no number, and so does
    // NaN.
    if (!number || !std::isfinite(*number)) {
        return std::nullopt;
    }
    return number;
}

// PERC states its verdict as a word; a positive verdict is what its rule describes.
std::optional<double> percVerdict(const QString& value) {
    static const QStringList positive = {QStringLiteral("Positive"), QStringLiteral("Positiv"),
                                         QStringLiteral("Pozitif")};
    static const QStringList negative = {QStringLiteral("Negative"), QStringLiteral("Negativ"),
                                         QStringLiteral("Negatif")};
    // Compared exactly, case included: "positive" is not matched here and falls through to the
    // numeric reading in statedNumber.
    if (positive.contains(value)) {
        return 1.0;
    }
    if (negative.contains(value)) {
        return 0.0;
    }
    return std::nullopt;
}

} // namespace

const QList<ScoreRule>& scoreRules() {
    static const QList<ScoreRule> rules = buildRules();
    return rules;
}

std::optional<double> statedNumber(const QString& calcId, const CalculatorResult& result) {
    if (calcId == QLatin1String("perc")) {
        if (const auto verdict = percVerdict(result.value)) {
            return verdict;
        }
    }
    if (const auto whole = finiteNumber(result.value)) {
        return whole;
    }
    const QStringList parts = result.value.split(QLatin1Char('/'));
    // The second part has to be a number too, though its value is not used: "12/15" gives 12,
    // while "12/x" and "1/2/3" give nothing.
    if (parts.size() == 2 && finiteNumber(parts.at(1))) {
        return finiteNumber(parts.at(0));
    }
    return std::nullopt;
}

QList<ScoreRule> applicableRules(const QString& calcId, const CalculatorResult& result) {
    QList<ScoreRule> matching;
    const auto n = statedNumber(calcId, result);
    if (!n) {
        return matching;
    }
    for (const ScoreRule& rule : scoreRules()) {
        if (rule.calcId == calcId && rule.predicate(*n)) {
            matching.append(rule);
        }
    }
    return matching;
}

} // namespace conditions
