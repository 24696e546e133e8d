/*
 * Checks that the translated texts of calculators are complete and agree across English, German
 * and Turkish. For each requested id the subtree is taken from the three language tables, each one
 * is checked by itself for required keys, text kinds and links, and then the others are compared
 * with the first usable one. Faults gather in one collector per id, which drops repeats and joins
 * the rest into a single reason. An id without faults does not appear in the result.
 */
#include "core/data/l10n/calc_table_check.h"

#include "core/data/l10n/builtin_tables.h"
#include "core/text/shared_pattern.h"
#include "core/text/text_rules.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <array>

namespace calc_table_check {

namespace {

// These three ids depart from the common key layout; checkStructure holds their exceptions.
const QString kUnitConverter = QStringLiteral("unit_converter");
const QString kEgfrMdrd = QStringLiteral("egfr_mdrd");
const QString kPedDose = QStringLiteral("ped_dose");

// The dosing tool's tables under "ped_dose" and the number of texts each holds.
struct DosingTable {
    const char* key;
    int texts;
};
// The numbers are compared with leafCount(), so adding or removing a text in one of these tables
// means changing its number here as well.
constexpr std::array<DosingTable, 4> kDosingTables{{
    {"modes", 3},
    {"referenceDose", 30},
    {"emergency", 108},
    {"liquid", 59},
}};

// The one text with placeholders, which the dosing tool fills in.
const QString kMaximumWarningPath = QStringLiteral("referenceDose.warnings.maximum");
// Both must occur literally in the text, in any position.
const QStringList kMaximumWarningPlaceholders{QStringLiteral("{max}"), QStringLiteral("{unit}")};

// Reasons beyond this many are summed up in one closing count.
constexpr qsizetype kMaxReasonsPerId = 8;

struct LanguageTree {
    QString code;
    TextNodePtr subtree; // null when the language has no subtree for the id
};

// Collects the faults of one calculator id, each once, in the order found.
class Faults {
public:
    // Repeats are recognised by the whole message. Since the language code is part of it, the same
    // fault in two languages is kept twice.
    void add(const QString& fault) {
        if (!m_seen.contains(fault)) {
            m_seen.insert(fault);
            m_list.append(fault);
        }
    }
    void add(const QString& lang, const QString& fault) {
        add(lang + QStringLiteral(": ") + fault);
    }
    bool isEmpty() const { return m_list.isEmpty(); }

    QString joined() const {
        if (m_list.size() <= kMaxReasonsPerId) {
            return m_list.join(QStringLiteral("; "));
        }
        // With 11 faults the first 8 are written out and the text ends with "; and 3 more".
        // Exactly 8 faults are listed without a count.
        return m_list.first(kMaxReasonsPerId).join(QStringLiteral("; ")) +
               QStringLiteral("; and %1 more").arg(m_list.size() - kMaxReasonsPerId);
    }

private:
    // The list keeps the order of discovery, and the set answers whether a message is already in
    // it.
    QStringList m_list;
    QSet<QString> m_seen;
};

QString quoted(const QString& key) {
    return QLatin1Char('"') + key + QLatin1Char('"');
}

// Group 1 is the label and group 2 the reference: "[BMI](calc:bmi)" gives "BMI" and "calc:bmi".
// Neither part may be empty, so "[BMI]()" is not seen as a link and raises no fault.
const QRegularExpression& linkPattern() {
    static const QRegularExpression pattern =
        text_rules::sharedPattern(QStringLiteral(R"(\[([^\]]+)\]\(([^)]+)\))"));
    return pattern;
}

// Applied to the whole target, so a capital letter, a blank or an empty target fails.
const QRegularExpression& targetPattern() {
    static const QRegularExpression pattern =
        text_rules::wholeTextPattern(QStringLiteral("[a-z0-9_-]+"));
    return pattern;
}

bool isCalculatorId(const QString& id) {
    // Both iterators must come from the same list. They do, because calculatorTableOrder() returns
    // a reference to one static list.
    static const QSet<QString> ids(l10n_tables::calculatorTableOrder().cbegin(),
                                   l10n_tables::calculatorTableOrder().cend());
    return ids.contains(id);
}

// Gives null when the language has no table, when "calcs" is absent or when it is not a table, so
// the caller handles all of these as a missing subtree.
TextNodePtr subtreeOf(const TextNodePtr& root, const QString& id) {
    if (!root || !root->isTable()) {
        return nullptr;
    }
    const TextNodePtr calcs = root->value(QStringLiteral("calcs"));
    if (!calcs || !calcs->isTable()) {
        return nullptr;
    }
    return calcs->value(id);
}

// Walks a dotted path one segment at a time. The check precedes each step, so a path that breaks
// off early, or runs through a text, gives null.
TextNodePtr nodeAt(const TextNodePtr& tree, const QString& relativePath) {
    TextNodePtr node = tree;
    for (const QString& segment : relativePath.split(QLatin1Char('.'))) {
        if (!node || !node->isTable()) {
            return nullptr;
        }
        node = node->value(segment);
    }
    return node;
}

void checkLinks(const QString& text, const QString& path, const QString& lang, Faults& faults) {
    auto matches = linkPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString reference = match.captured(2);
        // Splits at the first colon: "calc:bmi" gives type "calc" and target "bmi". Without a
        // colon the whole reference is the type and the target is empty, so a bare "calc" is
        // reported for its target, not its type.
        const qsizetype colon = reference.indexOf(QLatin1Char(':'));
        const QString type = colon < 0 ? reference : reference.left(colon);
        const QString target = colon < 0 ? QString() : reference.mid(colon + 1);
        // The tests form a chain, so one link yields at most one fault.
        if (type != QLatin1String("calc") && type != QLatin1String("drug")) {
            faults.add(lang, QStringLiteral("link %1 in %2 is not a calc or drug link")
                                 .arg(quoted(match.captured(0)), quoted(path)));
        } else if (!text_rules::matchesWhole(targetPattern(), target)) {
            faults.add(lang, QStringLiteral("link %1 in %2 has an invalid link target")
                                 .arg(quoted(match.captured(0)), quoted(path)));
        } else if (type == QLatin1String("calc") && !isCalculatorId(target)) {
            faults.add(lang, QStringLiteral("link in %1 links to unknown calculator %2")
                                 .arg(quoted(path), quoted(target)));
        }
    }
}

// Every leaf below `node`: a text without backslash-n and with well-formed links.
void checkLeaves(const TextNodePtr& node, const QString& path, const QString& lang,
                 Faults& faults) {
    // The node must not be null. Tables are descended into with the path extended by each key, so
    // a fault names the exact leaf, such as "calcs.bmi.fields.weight".
    switch (node->kind()) {
    case TextNode::Kind::table:
        for (const QString& key : node->keys()) {
            checkLeaves(node->value(key), path + QLatin1Char('.') + key, lang, faults);
        }
        return;
    case TextNode::Kind::text:
        // Looks for the two characters backslash and n, which would show up as such in the text. A
        // real line break passes.
        if (node->text().contains(QLatin1String("\\n"))) {
            faults.add(lang, quoted(path) + QStringLiteral(" holds a literal backslash-n"));
        }
        checkLinks(node->text(), path, lang, faults);
        return;
    case TextNode::Kind::other:
        // Values that are neither table nor text leave the switch and are reported below it.
        break;
    }
    faults.add(lang, quoted(path) + QStringLiteral(" is not a text"));
}

// A table whose every entry is a text (other kinds are reported by checkLeaves).
void expectTableOfTexts(const TextNodePtr& node, const QString& path, const QString& lang,
                        Faults& faults) {
    // The node must not be null, so callers test for presence first.
    if (!node->isTable()) {
        faults.add(lang, quoted(path) + QStringLiteral(" is not a table"));
        return;
    }
    for (const QString& key : node->keys()) {
        if (node->value(key)->isTable()) {
            faults.add(lang, quoted(path + QLatin1Char('.') + key) +
                                 QStringLiteral(" is a table, not a text"));
        }
    }
}

// Checks one language by itself, without regard to the others. The tree must be a table, which
// checkCalculator makes sure of before calling.
void checkStructure(const QString& id, const TextNodePtr& tree, const QString& lang,
                    Faults& faults) {
    const QString base = QStringLiteral("calcs.") + id;
    // For the id "bmi" and the sub-key "title" this gives "calcs.bmi.title" in quotes.
    const auto keyText = [&](const QString& subKey) {
        return quoted(base + QLatin1Char('.') + subKey);
    };
    const bool isUnitConverter = id == kUnitConverter;
    const bool isPedDose = id == kPedDose;

    QStringList requiredTexts{QStringLiteral("title"), QStringLiteral("short"),
                              QStringLiteral("desc")};
    QStringList absentKeys;
    // The unit converter has no fields, long description or reference, and their presence counts
    // as a fault.
    if (isUnitConverter) {
        absentKeys << QStringLiteral("ext_desc") << QStringLiteral("reference")
                   << QStringLiteral("fields");
    } else {
        requiredTexts << QStringLiteral("ext_desc") << QStringLiteral("reference");
    }
    // This calculator still needs its description and reference; just the fields have to be
    // absent.
    if (id == kEgfrMdrd) {
        absentKeys << QStringLiteral("fields");
    }

    for (const QString& key : requiredTexts) {
        const TextNodePtr node = tree->value(key);
        if (!node) {
            faults.add(lang, QStringLiteral("missing ") + keyText(key));
        } else if (node->isTable()) {
            // A value that is neither table nor text gets no fault here, because checkLeaves
            // reports it at the end.
            faults.add(lang, keyText(key) + QStringLiteral(" is a table, not a text"));
        } else if (node->isText() && text_rules::isBlank(node->text())) {
            faults.add(lang, keyText(key) + QStringLiteral(" is blank"));
        }
    }
    for (const QString& key : absentKeys) {
        if (tree->contains(key)) {
            faults.add(lang, QStringLiteral("unexpected ") + keyText(key));
        }
    }

    // Calculators that must not have fields were dealt with above, so asking for the key here
    // would contradict that check.
    if (!absentKeys.contains(QStringLiteral("fields"))) {
        const TextNodePtr fields = tree->value(QStringLiteral("fields"));
        if (!fields) {
            faults.add(lang, QStringLiteral("missing ") + keyText(QStringLiteral("fields")));
        } else if (isPedDose && fields->isTable() && fields->size() > 0) {
            faults.add(lang, keyText(QStringLiteral("fields")) + QStringLiteral(" must be empty"));
        } else {
            expectTableOfTexts(fields, base + QStringLiteral(".fields"), lang, faults);
        }
    }

    // Options may be absent. When present they have two levels, the field and then its choices, so
    // each field's entry is checked as a table of texts.
    if (const TextNodePtr options = tree->value(QStringLiteral("options"))) {
        if (!options->isTable()) {
            faults.add(lang,
                       keyText(QStringLiteral("options")) + QStringLiteral(" is not a table"));
        } else {
            for (const QString& field : options->keys()) {
                expectTableOfTexts(options->value(field),
                                   base + QStringLiteral(".options.") + field, lang, faults);
            }
        }
    }

    // Results are optional too, but have a single level of keys.
    if (const TextNodePtr results = tree->value(QStringLiteral("results"))) {
        expectTableOfTexts(results, base + QStringLiteral(".results"), lang, faults);
    }

    // Keys that a calculator must not have, such as the unit converter's "fields", are still in
    // this set. Their presence was reported above, and leaving them out would report the same key
    // a second time.
    QSet<QString> allowed{QStringLiteral("title"),     QStringLiteral("short"),
                          QStringLiteral("desc"),      QStringLiteral("ext_desc"),
                          QStringLiteral("reference"), QStringLiteral("fields"),
                          QStringLiteral("options"),   QStringLiteral("results")};
    if (isPedDose) {
        for (const DosingTable& dosing : kDosingTables) {
            const QString key = QString::fromLatin1(dosing.key);
            // Allowed for "ped_dose" alone; under any other id these keys end up as unexpected.
            allowed.insert(key);
            const TextNodePtr node = tree->value(key);
            if (!node) {
                faults.add(lang, QStringLiteral("missing ") + keyText(key));
            } else if (!node->isTable()) {
                faults.add(lang, keyText(key) + QStringLiteral(" is not a table"));
            } else if (node->leafCount() != dosing.texts) {
                // The count covers the whole table, so one text removed and another added cancel
                // out here. Such a change shows up when the languages are compared, unless all of
                // them changed alike.
                faults.add(lang, keyText(key) + QStringLiteral(" holds %1 texts, expected %2")
                                                    .arg(node->leafCount())
                                                    .arg(dosing.texts));
            }
        }
        const TextNodePtr maximum = nodeAt(tree, kMaximumWarningPath);
        if (maximum && maximum->isText()) {
            for (const QString& placeholder : kMaximumWarningPlaceholders) {
                if (!maximum->text().contains(placeholder)) {
                    faults.add(lang, keyText(kMaximumWarningPath) +
                                         QStringLiteral(" lacks the placeholder ") + placeholder);
                }
            }
        } else if (tree->value(QStringLiteral("referenceDose"))) {
            // Reported just when "referenceDose" itself exists, since its absence already has a
            // fault of its own. A value that is there but is not a text also counts as missing.
            faults.add(lang, QStringLiteral("missing ") + keyText(kMaximumWarningPath));
        }
    }
    for (const QString& key : tree->keys()) {
        if (!allowed.contains(key)) {
            faults.add(lang, QStringLiteral("unexpected sub-key ") + keyText(key));
        }
    }

    // Runs over the whole subtree, unexpected keys included, so links and stray values are checked
    // there too.
    checkLeaves(tree, base, lang, faults);
}

// Called for two key lists already known to differ. Against a, b, c the list a, c gives lacks "b",
// while a, c, b gives "different order", the one possibility left once neither side has a key the
// other lacks. Just the first difference is named.
QString keyDifference(const QList<QString>& expected, const QList<QString>& actual) {
    for (const QString& key : expected) {
        if (!actual.contains(key)) {
            return QStringLiteral("lacks ") + quoted(key);
        }
    }
    for (const QString& key : actual) {
        if (!expected.contains(key)) {
            return QStringLiteral("has extra ") + quoted(key);
        }
    }
    return QStringLiteral("different order");
}

// Same keys in the same order, same kinds, and blank texts in the same places as the
// reference language.
void compareShape(const TextNodePtr& reference, const LanguageTree& referenceTree,
                  const TextNodePtr& other, const LanguageTree& otherTree, const QString& path,
                  Faults& faults) {
    if (reference->isTable() && other->isTable()) {
        // A difference in keys does not end the comparison: the keys both sides share are still
        // compared below.
        if (reference->keys() != other->keys()) {
            faults.add(otherTree.code, QStringLiteral("keys of %1 differ from %2: %3")
                                           .arg(quoted(path), referenceTree.code,
                                                keyDifference(reference->keys(), other->keys())));
        }
        for (const QString& key : reference->keys()) {
            // A key absent from the other language was covered by the key comparison, so it is
            // passed over here.
            if (const TextNodePtr otherChild = other->value(key)) {
                compareShape(reference->value(key), referenceTree, otherChild, otherTree,
                             path + QLatin1Char('.') + key, faults);
            }
        }
        return;
    }
    // Reached when at least one side is not a table. A table against a text is reported once,
    // without descending into the table.
    if (reference->kind() != other->kind()) {
        faults.add(otherTree.code,
                   quoted(path) + QStringLiteral(" differs in kind from ") + referenceTree.code);
        return;
    }
    if (reference->isText()) {
        const bool referenceBlank = text_rules::isBlank(reference->text());
        // Texts blank on both sides agree. If one side is blank, the fault goes to that language,
        // which may be the reference. When English is blank and the other two are filled, the same
        // English fault arises twice and the collector keeps one.
        if (referenceBlank != text_rules::isBlank(other->text())) {
            const QString& blankLanguage = referenceBlank ? referenceTree.code : otherTree.code;
            faults.add(blankLanguage, quoted(path) + QStringLiteral(" is blank"));
        }
    }
}

QString checkCalculator(const QString& id, const QList<LanguageTree>& languages) {
    // An unknown id gets this one reason and no further checks, since the built-in tables are
    // assembled from the listed ids alone.
    if (!isCalculatorId(id)) {
        return QStringLiteral("not a built-in calculator id");
    }
    Faults faults;
    QStringList missing;
    // Languages without the subtree are gathered first, so they appear together in one fault, such
    // as "missing in de, tr".
    for (const LanguageTree& language : languages) {
        if (!language.subtree) {
            missing.append(language.code);
        }
    }
    if (!missing.isEmpty()) {
        faults.add(QStringLiteral("missing in ") + missing.join(QStringLiteral(", ")));
    }

    // The first language whose subtree is a table becomes the reference. If English is missing,
    // German takes its place and Turkish is compared with German. The pointer leads into
    // `languages`, which must stay unchanged meanwhile.
    const LanguageTree* reference = nullptr;
    for (const LanguageTree& language : languages) {
        if (!language.subtree) {
            continue;
        }
        if (!language.subtree->isTable()) {
            faults.add(language.code,
                       quoted(QStringLiteral("calcs.") + id) + QStringLiteral(" is not a table"));
            continue;
        }
        // A structural fault does not disqualify a language, so the reference itself may have
        // faults.
        checkStructure(id, language.subtree, language.code, faults);
        if (!reference) {
            reference = &language;
        }
    }
    // Stays null when no language has a usable table; then there is nothing to compare.
    if (reference) {
        for (const LanguageTree& language : languages) {
            // The reference is recognised by its address, and subtrees that are missing or not
            // tables were reported above.
            if (&language != reference && language.subtree && language.subtree->isTable()) {
                compareShape(reference->subtree, *reference, language.subtree, language,
                             QStringLiteral("calcs.") + id, faults);
            }
        }
    }
    // An empty string stands for a calculator without faults, and the caller relies on that.
    return faults.isEmpty() ? QString() : faults.joined();
}

} // namespace

// The first use triggers the assembly of the built-in tables and so can throw if one of their
// files is broken.
LanguageTables builtInTables() {
    using l10n_tables::Table;
    return {l10n_tables::builtInTable(Table::english), l10n_tables::builtInTable(Table::german),
            l10n_tables::builtInTable(Table::turkish)};
}

QList<CalculatorTextProblem> missingOrIncompleteCalculatorTexts(const LanguageTables& tables,
                                                                const QList<QString>& ids) {
    QList<CalculatorTextProblem> problems;
    QSet<QString> done;
    for (const QString& id : ids) {
        // A repeated id is checked once, so it yields at most one problem. Problems follow the
        // order in which the ids first appear.
        if (done.contains(id)) {
            continue;
        }
        done.insert(id);
        // The order matters: it makes English the preferred reference, then German, and it is the
        // order in which languages are named in a fault.
        const QList<LanguageTree> languages{
            {QStringLiteral("en"), subtreeOf(tables.english, id)},
            {QStringLiteral("de"), subtreeOf(tables.german, id)},
            {QStringLiteral("tr"), subtreeOf(tables.turkish, id)},
        };
        const QString reason = checkCalculator(id, languages);
        if (!reason.isEmpty()) {
            problems.append({id, reason});
        }
    }
    return problems;
}

// Runs the same check on the program's own tables; the overload above also accepts tables from
// elsewhere.
QList<CalculatorTextProblem> missingOrIncompleteCalculatorTexts(const QList<QString>& ids) {
    return missingOrIncompleteCalculatorTexts(builtInTables(), ids);
}

} // namespace calc_table_check
