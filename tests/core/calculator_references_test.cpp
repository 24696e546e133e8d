/*
 * Holds the reference table of the calculators against the registry. The first test compares them
 * both ways, from each registered calculator to its address and from each id in the table back to
 * the registry. The second checks the form of every address, and the third which ids count as
 * standard formulas. The fixed counts make a new calculator or address fail here until the
 * expected lists are updated.
 */
#include "core/data/all_calculators.h"
#include "core/data/calculator_references.h"

#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

namespace core_calculator_references_test {

namespace {

// Compared as a whole set with the ids found to lack an address, so an entry must go when its
// calculator gains one.
const QSet<QString> withoutAddress = {
    QStringLiteral("lab_values"), QStringLiteral("ibw"),    QStringLiteral("abw"),
    QStringLiteral("map"),        QStringLiteral("opioid"), QStringLiteral("unit_converter"),
};

} // namespace

TEST(CalculatorReferences, EveryRegistryCalculatorButSixHasAnAddress) {
    const CalculatorList& all = allCalculators();
    int withAddress = 0;
    QSet<QString> missing;
    for (const CalculatorPtr& calculator : all) {
        if (calculator_references::address(calculator->id)) {
            ++withAddress;
        } else {
            missing.insert(calculator->id);
        }
    }
    EXPECT_EQ(withAddress, 74);
    EXPECT_EQ(missing, withoutAddress);

    // The table names registry calculators only, each once.
    const QStringList ids = calculator_references::idsWithAddress();
    EXPECT_EQ(ids.size(), 74);
    // A set drops repeats: 74 entries with one id listed twice would leave 73 here.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 74);
    for (const QString& id : ids) {
        EXPECT_TRUE(all_calculators::isCalculatorDefined(id)) << id.toStdString();
    }
    EXPECT_FALSE(calculator_references::address(QStringLiteral("no_such_calc")));
    // Lookup is by exact case; "gcs" has an address.
    EXPECT_FALSE(calculator_references::address(QStringLiteral("GCS")));
}

TEST(CalculatorReferences, EveryAddressIsAWellFormedHttpsPage) {
    for (const QString& id : calculator_references::idsWithAddress()) {
        const QString text = *calculator_references::address(id);
        // The default tolerant mode repairs some malformed input while parsing, which would hide
        // the mistakes this test looks for.
        const QUrl url(text, QUrl::StrictMode);
        // Adds the address to every failure in this pass, including those of the character loop,
        // which would otherwise not say which entry is wrong.
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(url.isValid());
        EXPECT_EQ(url.scheme(), QStringLiteral("https"));
        EXPECT_TRUE(url.host() == QStringLiteral("doi.org") ||
                    url.host() == QStringLiteral("pubmed.ncbi.nlm.nih.gov"));
        if (url.host() == QStringLiteral("doi.org")) {
            // DOI names start with the directory code 10, so the path must begin with it.
            EXPECT_TRUE(url.path().startsWith(QStringLiteral("/10.")));
        } else {
            // A PubMed address carries its search words in the query, so an empty one would search
            // for nothing.
            EXPECT_FALSE(url.query().isEmpty());
        }
        // No white space or bare non-ASCII reaches the launcher.
        for (const QChar c : text) {
            // Both bounds are exclusive: 0x21 to 0x7E pass, so a space or an accented letter has
            // to be percent-encoded.
            EXPECT_TRUE(c.unicode() > 0x20 && c.unicode() < 0x7F);
        }
    }
    // A DOI keeps its parentheses; a search keeps its words.
    EXPECT_EQ(*calculator_references::address(QStringLiteral("gcs")),
              QStringLiteral("https://doi.org/10.1016/S0140-6736(74)91639-0"));
    // Decoding turns %20 back into a space before the words are compared. QUrl leaves a plus sign
    // as it is, so words joined by "+" would not match.
    const QUrl search(*calculator_references::address(QStringLiteral("apache2")));
    EXPECT_TRUE(search.query(QUrl::FullyDecoded).contains(QStringLiteral("APACHE II")));
}

TEST(CalculatorReferences, StandardFormulaIds) {
    // Being a standard formula does not mean lacking an address: the six ids of withoutAddress are
    // all here, but the other seven have one.
    const QStringList standard = {
        QStringLiteral("map"),
        QStringLiteral("abw"),
        QStringLiteral("corr_ca"),
        QStringLiteral("corr_na"),
        QStringLiteral("fwd"),
        QStringLiteral("anion_gap"),
        QStringLiteral("osmolarity"),
        QStringLiteral("steroid"),
        QStringLiteral("opioid"),
        QStringLiteral("edd"),
        QStringLiteral("ibw"),
        QStringLiteral("lab_values"),
        QStringLiteral("unit_converter"),
    };
    int count = 0;
    for (const CalculatorPtr& calculator : allCalculators()) {
        const bool expected = standard.contains(calculator->id);
        EXPECT_EQ(calculator_references::isStandardFormula(calculator->id), expected)
            << calculator->id.toStdString();
        count += expected ? 1 : 0;
    }
    // Catches an id in the list that no calculator bears: it would never match in the loop and
    // leave the count at 12.
    EXPECT_EQ(count, 13);
    EXPECT_FALSE(calculator_references::isStandardFormula(QStringLiteral("gcs")));
    EXPECT_FALSE(calculator_references::isStandardFormula(QString()));
}

} // namespace core_calculator_references_test
