/*
 * Exercises the path from a calculator result to the score rules shown with it. A calculator id
 * and a result go into conditions::applicableRules, and the message keys that come back are
 * compared as an ordered list, so a missing, extra or misplaced rule fails. Hand-made results
 * cover the reading of the value text, and the last test sends computed BMI results down the same
 * path. The rule table itself is pinned first, by order, severity, suggested calculators and
 * translated messages.
 */
#include "calc_test_support.h"

#include "core/data/l10n/i18n.h"
#include "core/data/score_rules.h"

#include <gtest/gtest.h>

namespace core_calc_calc_score_rules_test {

using calc_test::str;

namespace {

// Only the value text varies between these results. The other members are fixed, so a difference
// in the rules found comes from the value or from the calculator id.
CalculatorResult valued(const char* value) {
    return {QString::fromUtf8(value), QString(), QStringLiteral("label"), SevClass::mod, QString()};
}

// The message keys of the rules that apply, in order.
std::vector<std::string> shown(const char* calcId, const char* value) {
    std::vector<std::string> keys;
    for (const ScoreRule& rule :
         conditions::applicableRules(QString::fromLatin1(calcId), valued(value))) {
        keys.push_back(str(rule.messageKey));
    }
    return keys;
}

using Keys = std::vector<std::string>;

} // namespace

TEST(CalcScoreRules, TableHoldsTheTwentyOneRulesInOrder) {
    const QList<ScoreRule>& rules = conditions::scoreRules();
    // This has to be an ASSERT: the checks below index the table up to 20, which needs all 21
    // entries.
    ASSERT_EQ(rules.size(), 21);
    QStringList keys;
    for (const ScoreRule& rule : rules) {
        keys.append(rule.messageKey);
        ASSERT_NE(rule.predicate, nullptr);
    }
    // The pieces join into one text that is split at spaces, so each piece but the last must end
    // with a space. Without it two keys would merge into one.
    EXPECT_EQ(keys,
              QStringLiteral("rules.qsofa2 rules.sofa2 rules.sofa10 rules.gcs8 rules.curb65_2 "
                             "rules.curb65_3 rules.wells_pe_high rules.heart7 rules.heart4 "
                             "rules.cha2ds2va2 rules.hasbled3 rules.ranson3 "
                             "rules.apache2_25 rules.apgar7 rules.perc_pos rules.nihss5 "
                             "rules.abcd2_4 rules.map65 rules.bmi30 rules.wells_dvt2 "
                             "rules.phq9_15")
                  .split(QLatin1Char(' ')));
    // Positions count from 0 in the list above: 0 is rules.qsofa2, 14 is rules.perc_pos, 17 is
    // rules.map65, 18 is rules.bmi30 and 20 is rules.phq9_15. A rule inserted in the middle shifts
    // these numbers too.
    EXPECT_EQ(rules.at(0).suggestedCalcIds, QStringList({"sofa", "apache2"}));
    EXPECT_EQ(rules.at(14).suggestedCalcIds, QStringList({"wells_pe", "geneva"}));
    EXPECT_EQ(rules.at(18).severity, RuleSeverity::info);
    EXPECT_EQ(rules.at(17).severity, RuleSeverity::critical);
    EXPECT_EQ(rules.at(20).severity, RuleSeverity::warning);
    EXPECT_TRUE(rules.at(1).suggestedCalcIds.isEmpty());

    EXPECT_EQ(ruleSeverityColor(RuleSeverity::info), 0xFF3182CEu);
    EXPECT_EQ(ruleSeverityColor(RuleSeverity::warning), 0xFFE53E3Eu);
    EXPECT_EQ(ruleSeverityColor(RuleSeverity::critical), 0xFF822727u);

    // Every message has a text in the three tables.
    for (const ScoreRule& rule : rules) {
        for (const char* lang : {"en", "de", "tr"}) {
            // Getting the key itself back counts as a missing text.
            EXPECT_NE(i18n::t(rule.messageKey, QString::fromLatin1(lang)), rule.messageKey)
                << str(rule.messageKey) << " in " << lang;
        }
    }
}

TEST(CalcScoreRules, MatchesTheNumberTheResultStates) {
    struct Row {
        const char* calcId;
        const char* value;
        // Keys stand in table order; an empty list means that no rule may show.
        Keys expected;
    };
    // The rows sit on both sides of the limits. In "8/15" the number before the slash counts, so 8
    // fires rules.gcs8, while a malformed "8/x" or "8/15/15" states no number at all. Rules of one
    // calculator may add up, as SOFA 12 shows both of its rules, or exclude each other, as HEART 7
    // shows rules.heart7 without rules.heart4.
    const Row rows[] = {
        {"gcs", "15/15", {}},
        {"gcs", "8/15", {"rules.gcs8"}},
        {"gcs", "\u2014", {}},
        {"apgar", "6/10", {"rules.apgar7"}},
        {"apgar", "7/10", {}},
        {"phq9", "15/27", {"rules.phq9_15"}},
        {"map", "\u2014", {}},
        {"map", "64", {"rules.map65"}},
        {"map", "65", {}},
        {"heart", "3", {}},
        {"heart", "4", {"rules.heart4"}},
        {"heart", "6", {"rules.heart4"}},
        {"heart", "7", {"rules.heart7"}},
        {"wells_pe", "4.5", {"rules.wells_pe_high"}},
        {"wells_pe", "4.0", {}},
        {"sofa", "12", {"rules.sofa2", "rules.sofa10"}},
        {"curb65", "3", {"rules.curb65_2", "rules.curb65_3"}},
        {"qsofa", "2.5", {"rules.qsofa2"}},
        {"bmi", "30.0", {"rules.bmi30"}},
        {"bmi", "29.9", {}},
        {"qsofa", "", {}},
        {"qsofa", "Infinity", {}},
        {"gcs", "8/x", {}},
        {"gcs", "8/15/15", {}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(shown(row.calcId, row.value), row.expected) << row.calcId << " " << row.value;
    }
}

TEST(CalcScoreRules, RuleNeverShowsUnderAnotherCalculator) {
    // 12 passes the SOFA rules, but a TIMI or unknown result never shows them.
    EXPECT_EQ(shown("timi", "12"), Keys{});
    EXPECT_EQ(shown("no_such_calc", "12"), Keys{});
    // Ids match by exact case, so "SOFA" finds nothing although "sofa" with 12 finds two rules.
    EXPECT_EQ(shown("SOFA", "12"), Keys{});
}

TEST(CalcScoreRules, PositivePercFiresItsRuleInEveryLanguage) {
    for (const char* positive : {"Positive", "Positiv", "Pozitif"}) {
        EXPECT_EQ(shown("perc", positive), Keys{"rules.perc_pos"}) << positive;
    }
    // The verdict must match by exact case as well: "Positive" fires the rule, "positive" does
    // not.
    for (const char* other : {"Negative", "Negativ", "Negatif", "", "positive"}) {
        EXPECT_EQ(shown("perc", other), Keys{}) << other;
    }
    // The verdict word is PERC's own: another calculator's "Positive" states no number.
    EXPECT_EQ(conditions::statedNumber(QStringLiteral("wells_pe"), valued("Positive")),
              std::nullopt);
    // Zero and no number are different answers: a negative PERC states 0.0, while a text that
    // cannot be read gives nullopt.
    EXPECT_EQ(conditions::statedNumber(QStringLiteral("perc"), valued("Positive")), 1.0);
    EXPECT_EQ(conditions::statedNumber(QStringLiteral("perc"), valued("Negative")), 0.0);
}

TEST(CalcScoreRules, RegisteredBmiResultsDriveTheObesityRule) {
    const auto rulesFor = [](const CalcValues& values) {
        return conditions::applicableRules(QStringLiteral("bmi"), calc_test::run("bmi", values));
    };
    // 70 kg at 1.75 m gives about 22.9, below the limit of 30; 100 kg at 1.80 m gives about 30.9
    // and fires the one BMI rule.
    EXPECT_TRUE(rulesFor({{"weight", 70.0}, {"height", 175.0}}).isEmpty());
    EXPECT_EQ(rulesFor({{"weight", 100.0}, {"height", 180.0}}).size(), 1);
    EXPECT_TRUE(rulesFor({}).isEmpty()) << "the missing-input result states no number";
    EXPECT_TRUE(rulesFor({{"weight", 100.0}, {"height", 0.0}}).isEmpty())
        << "an infinite BMI is incomplete input, not obesity";
}

} // namespace core_calc_calc_score_rules_test
