/*
 * Builds the searchable list of references for one language out of calculators, drugs, flowcharts,
 * checklists and wizards. Each kind has a step that translates the texts, fills a ReferenceEntry
 * and joins everything searchable into one string; a final sort orders the rows by kind and then
 * by title. Calculators and flowcharts with nothing to cite are left out, while drugs, checklists
 * and wizards always get a row. The rows hold translated text, so another language needs a new
 * build. The colours and icons of the drug rows come from a table keyed by category, at the end.
 */
#include "core/data/reference_index.h"

#include "core/data/all_calculators.h"
#include "core/data/calculator_references.h"
#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "core/text/text_rules.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <initializer_list>
#include <numeric>
#include <utility>

namespace reference_index {

namespace {

using OptionalText = std::optional<QString>;

// The texts that are present and not blank, joined by one blank, untrimmed.
QString searchText(std::initializer_list<OptionalText> texts) {
    // For example "a", no value, " " and "b" give "a b". Repeated texts are not removed.
    QStringList kept;
    for (const OptionalText& text : texts) {
        // The test for presence has to come first, since reading an empty optional is undefined.
        if (text && !text_rules::isBlank(*text)) {
            kept.append(*text);
        }
    }
    return kept.join(QLatin1Char(' '));
}

// The translation of the key, or the raw category when there is none.
QString categoryLabel(const QString& key, const QString& category, const QString& lang) {
    const QString label = i18n::t(key, lang);
    return label == key ? category : label;
}

// Tries the translation, then a built-in Turkish label, then the raw category. Without a
// translation "ekg" gives "EKG" whatever the language is, and a category outside the small table
// comes back unchanged.
QString assistantCategoryLabel(const QString& category, const QString& lang) {
    const QString key = QStringLiteral("assistantUi.cat_") + category;
    const QString label = i18n::t(key, lang);
    if (label != key) {
        return label;
    }
    static const QHash<QString, QString> turkish = {
        {QStringLiteral("examination"), QStringLiteral("Muayene")},
        {QStringLiteral("ekg"), QStringLiteral("EKG")},
        {QStringLiteral("imaging"), QStringLiteral("Görüntüleme")},
        {QStringLiteral("labs"), QStringLiteral("Lab Değerleri")},
    };
    // The second argument is what value() returns for a key it does not find.
    return turkish.value(category, category);
}

// The two overloads let the steps below treat an optional address and a plain string alike; the
// type of referenceUrl() picks one. Here an empty string that is present stays present.
OptionalText presentAddress(const std::optional<QString>& address) {
    return address;
}

// A plain string cannot say that it is absent, so empty stands for that. A string of blanks is
// kept.
OptionalText presentAddress(const QString& address) {
    return address.isEmpty() ? OptionalText() : OptionalText(address);
}

// The label of a standard formula does not depend on the calculator, so it is looked up once
// before the loop.
void appendCalculatorEntries(QList<ReferenceEntry>& rows, const QString& lang) {
    const QString standardLabel = i18n::t(QStringLiteral("ui.standardFormula"), lang);
    for (const CalculatorPtr& calculator : allCalculators()) {
        const QString& id = calculator->id;
        const QString referenceText =
            i18n::t(QStringLiteral("calcs.") + id + QStringLiteral(".reference"), lang);
        // A missing key comes back as the key itself; a translation that happens to begin
        // like a key counts as missing too.
        const bool hasReference = !referenceText.startsWith(QLatin1String("calcs."));
        const OptionalText address = calculator_references::address(id);
        const bool standard = calculator_references::isStandardFormula(id);
        // Any one of the three is enough for a row. A standard formula without a reference text or
        // an address is therefore listed, with an empty reference.
        if (!hasReference && !address && !standard) {
            continue;
        }
        const QString title = i18n::plainText(i18n::calcTitle(id, lang));
        const OptionalText description =
            localizedOrNull(QStringLiteral("calcs.") + id + QStringLiteral(".desc"), lang);
        const QString& category = calculator->category;
        const QString label =
            categoryLabel(QStringLiteral("categories.") + category, category, lang);
        const QString reference = hasReference ? i18n::plainText(referenceText) : QString();

        ReferenceEntry row;
        row.id = id;
        row.type = ReferenceEntryType::calculator;
        row.title = title;
        // Without a description the subtitle keeps its default value, and searchText skips the
        // missing text.
        if (description) {
            row.subtitle = i18n::plainText(*description);
        }
        row.categoryLabel = label;
        row.reference = reference;
        row.referenceUrl = address;
        row.icon = calculator->icon;
        row.iconColor = calculator->iconColor;
        row.isStandardFormula = standard;
        // The standard label goes in for standard formulas only, so a search for it does not match
        // every calculator through this argument.
        row.searchText = searchText({id, title, description, category, label, reference, address,
                                     standard ? OptionalText(standardLabel) : OptionalText()});
        rows.append(std::move(row));
    }
}

// Nothing is filtered here: a drug with neither reference nor address still gets its row.
void appendDrugEntries(QList<ReferenceEntry>& rows, const ContentCatalog& catalog,
                       const QString& lang) {
    for (const Drug& drug : catalog.drugs()) {
        // Gives the common start of the keys: for an id "x" the name is looked up as
        // "drugs.x.genericName", with the catalog's own text as the fallback.
        const QString prefix = QStringLiteral("drugs.") + drug.id() + QLatin1Char('.');
        const QString title =
            i18n::tFallback(prefix + QStringLiteral("genericName"), drug.genericName(), lang);
        const QString subtitle =
            i18n::tFallback(prefix + QStringLiteral("subcategory"), drug.subcategory(), lang);
        const QString label = categoryLabel(QStringLiteral("drugCategories.") + drug.category(),
                                            drug.category(), lang);
        const OptionalText address = presentAddress(drug.referenceUrl());

        ReferenceEntry row;
        row.id = drug.id();
        row.type = ReferenceEntryType::drug;
        row.title = title;
        row.subtitle = subtitle;
        row.categoryLabel = label;
        row.reference = drug.reference();
        row.referenceUrl = address;
        // Icon and colour go by the raw category, not by its translated label, so they are the
        // same in every language.
        row.icon = drugIcon(drug.category());
        row.iconColor = drugColor(drug.category());
        // Holds both the translated and the catalog form of name and subcategory, so either can be
        // found. Where there is no translation the same text simply appears twice.
        row.searchText = searchText({drug.id(), title, drug.genericName(), subtitle,
                                     drug.subcategory(), drug.brandNames().join(QLatin1Char(' ')),
                                     drug.category(), label, drug.reference(), address});
        rows.append(std::move(row));
    }
}

void appendFlowchartEntries(QList<ReferenceEntry>& rows, const ContentCatalog& catalog,
                            const QString& lang) {
    for (const ClinicalFlowchart& flowchart : catalog.flowcharts()) {
        const QString prefix = QStringLiteral("flowcharts.") + flowchart.id() + QLatin1Char('.');
        const QString referenceText =
            i18n::tFallbackQuiet(prefix + QStringLiteral("reference"), flowchart.reference(), lang);
        const OptionalText address = presentAddress(flowchart.referenceUrl());
        // The optional may hold only blanks, which is no address to cite; hence the second test.
        const bool hasAddress = address && !text_rules::isBlank(*address);
        // A flowchart needs a reference text or an address to be listed. The test stands before
        // the title, subtitle and label lookups, which are not needed for a flowchart that is
        // dropped.
        if (text_rules::isBlank(referenceText) && !hasAddress) {
            continue;
        }
        const QString title =
            i18n::tFallback(prefix + QStringLiteral("title"), flowchart.title(), lang);
        const QString subtitle =
            i18n::tFallback(prefix + QStringLiteral("subtitle"), flowchart.subtitle(), lang);
        const QString label =
            categoryLabel(QStringLiteral("flowchartCategories.") + flowchart.category(),
                          flowchart.category(), lang);

        ReferenceEntry row;
        row.id = flowchart.id();
        row.type = ReferenceEntryType::flowchart;
        row.title = title;
        row.subtitle = subtitle;
        row.categoryLabel = label;
        row.reference = i18n::plainText(referenceText);
        row.referenceUrl = address;
        row.icon = ClinicalFlowchart::fixedIcon;
        row.iconColor = flowchart.iconColor();
        row.searchText =
            searchText({flowchart.id(), title, flowchart.title(), subtitle, flowchart.subtitle(),
                        flowchart.category(), label, flowchart.keywords().join(QLatin1Char(' ')),
                        referenceText, address});
        rows.append(std::move(row));
    }
}

// Checklists and wizards make their rows from the same fields.
template <class Item>
void appendAssistantEntries(QList<ReferenceEntry>& rows, const QList<Item>& items,
                            ReferenceEntryType type, const QString& lang) {
    // Both kinds read their translations under "assistants.", so a checklist and a wizard with the
    // same id would share them. The kind cannot be told from these fields and comes in as a
    // parameter.
    for (const Item& item : items) {
        const QString prefix = QStringLiteral("assistants.") + item.id() + QLatin1Char('.');
        const QString title = i18n::tFallback(prefix + QStringLiteral("title"), item.title(), lang);
        const QString subtitle =
            i18n::tFallback(prefix + QStringLiteral("subtitle"), item.subtitle(), lang);
        const QString label = assistantCategoryLabel(item.category(), lang);
        const OptionalText address = presentAddress(item.referenceUrl());

        ReferenceEntry row;
        row.id = item.id();
        row.type = type;
        row.title = title;
        row.subtitle = subtitle;
        row.categoryLabel = label;
        row.reference = item.reference();
        row.referenceUrl = address;
        // Taken from the type, not the item: any Item used here needs a static fixedIcon.
        row.icon = Item::fixedIcon;
        row.iconColor = item.iconColor();
        row.searchText = searchText({item.id(), title, item.title(), subtitle, item.subtitle(),
                                     item.category(), label, item.reference(), address});
        rows.append(std::move(row));
    }
}

// Sorts positions instead of rows, then moves each row once to its final place. The kinds follow
// the numeric order of ReferenceEntryType, so reordering that enum regroups the list.
void sortRows(QList<ReferenceEntry>& rows) {
    // Keys are made once; the sort then compares code units only.
    QList<std::pair<int, QString>> keys;
    keys.reserve(rows.size());
    for (const ReferenceEntry& row : rows) {
        // QString::toLower does not depend on the locale, so the order is the same on every
        // system; "I" becomes "i" for Turkish titles as well.
        keys.append({static_cast<int>(row.type), row.title.toLower()});
    }
    // Starts as 0, 1, 2 and so on. For rows of one kind titled "b", "a", "c" the sort turns it
    // into 1, 0, 2.
    std::vector<qsizetype> order(static_cast<size_t>(rows.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Being stable, it keeps rows with equal kind and title in the order they were appended. The
    // comparison reads keys by original position, so keys must stay as it is during the sort.
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) {
        const auto& ka = keys.at(a);
        const auto& kb = keys.at(b);
        if (ka.first != kb.first) {
            return ka.first < kb.first;
        }
        // Code unit order is not alphabetical order in every language: "ö" (U+00F6) comes after
        // "z" (U+007A).
        return QString::compare(ka.second, kb.second, Qt::CaseSensitive) < 0;
    });
    QList<ReferenceEntry> sorted;
    sorted.reserve(rows.size());
    for (qsizetype index : order) {
        // Each position occurs once in order, so no row is moved from twice. The emptied list is
        // replaced right after the loop.
        sorted.append(std::move(rows[index]));
    }
    rows = std::move(sorted);
}

} // namespace

QList<ReferenceEntry> buildReferenceEntries(const ContentCatalog& catalog, const QString& lang) {
    QList<ReferenceEntry> rows;
    // An upper bound, as calculators and flowcharts may be skipped; the appends then need no
    // reallocation.
    rows.reserve(allCalculators().size() + catalog.drugs().size() + catalog.flowcharts().size() +
                 catalog.checklists().size() + catalog.wizards().size());
    appendCalculatorEntries(rows, lang);
    appendDrugEntries(rows, catalog, lang);
    appendFlowchartEntries(rows, catalog, lang);
    appendAssistantEntries(rows, catalog.checklists(), ReferenceEntryType::checklist, lang);
    appendAssistantEntries(rows, catalog.wizards(), ReferenceEntryType::wizard, lang);
    // Has to follow the last append, because rows added later would stay unsorted at the end.
    sortRows(rows);
    return rows;
}

// Passes on the result of tSilent as it is, which spares the caller the comparison with the key
// that i18n::t needs.
std::optional<QString> localizedOrNull(const QString& key, const QString& lang) {
    return i18n::tSilent(key, lang);
}

namespace {

// The icon points to a string literal, which lives as long as the program, so the table can hold
// the bare pointer.
struct DrugLook {
    quint32 color;
    const char* icon; // null: the default icon
};

// Keyed by the raw category of the catalog, matched exactly, including case. Categories may share
// a look, as anticoagulant, antiplatelet and thrombolytic do.
const QHash<QString, DrugLook>& drugLooks() {
    static const QHash<QString, DrugLook> looks = {
        {QStringLiteral("antibiotic"), {0xFF2E7D32, "bug_report_outlined"}},
        {QStringLiteral("anticoagulant"), {0xFFC62828, "water_drop_outlined"}},
        {QStringLiteral("antiplatelet"), {0xFFC62828, "water_drop_outlined"}},
        {QStringLiteral("thrombolytic"), {0xFFC62828, "water_drop_outlined"}},
        {QStringLiteral("emergency_resuscitation"), {0xFFE65100, "emergency_outlined"}},
        {QStringLiteral("antihypertensive"), {0xFF1565C0, "favorite_border"}},
        {QStringLiteral("diuretic"), {0xFF00695C, "opacity_outlined"}},
        {QStringLiteral("antidiabetic"), {0xFF6A1B9A, "monitor_heart_outlined"}},
        {QStringLiteral("lipid_lowering"), {0xFF0277BD, "show_chart"}},
        {QStringLiteral("analgesic"), {0xFF558B2F, "healing_outlined"}},
        {QStringLiteral("antihistamine"), {0xFF4527A0, nullptr}},
        {QStringLiteral("antiemetic"), {0xFF00838F, nullptr}},
        {QStringLiteral("muscle_relaxant"), {0xFF4E342E, "fitness_center_outlined"}},
        {QStringLiteral("hemostatic"), {0xFFAD1457, nullptr}},
        {QStringLiteral("antiarrhythmic"), {0xFF283593, "monitor_heart"}},
        {QStringLiteral("antipsychotic"), {0xFF4A148C, "psychology_outlined"}},
        {QStringLiteral("antiepileptic"), {0xFF827717, "bolt_outlined"}},
        {QStringLiteral("antidepressant"), {0xFF00695C, "sentiment_satisfied_outlined"}},
        {QStringLiteral("corticosteroid"), {0xFFBF360C, "local_fire_department_outlined"}},
        {QStringLiteral("gi_drug"), {0xFF4E342E, "set_meal_outlined"}},
        {QStringLiteral("thyroid_drug"), {0xFF006064, "thermostat_outlined"}},
        {QStringLiteral("immunosuppressant"), {0xFF1A237E, "shield_outlined"}},
        {QStringLiteral("gout_drug"), {0xFF558B2F, "grain_outlined"}},
        {QStringLiteral("antimalarial"), {0xFF01579B, "public_outlined"}},
        {QStringLiteral("nootropic"), {0xFF5C6BC0, "memory_outlined"}},
        {QStringLiteral("antiviral"), {0xFF4527A0, "coronavirus_outlined"}},
        {QStringLiteral("antifungal"), {0xFF2E7D32, "grass_outlined"}},
        {QStringLiteral("sedative_anesthetic"), {0xFF37474F, "bedtime_outlined"}},
        {QStringLiteral("vasopressor"), {0xFFB71C1C, "arrow_upward"}},
        {QStringLiteral("bronchodilator"), {0xFF0277BD, "air_outlined"}},
        {QStringLiteral("electrolyte"), {0xFF006064, "water_outlined"}},
        {QStringLiteral("antispasmodic"), {0xFF4E342E, "waves_outlined"}},
    };
    return looks;
}

// The same value as the colour of sedative_anesthetic, so the colour alone does not show that a
// category is unknown.
constexpr quint32 defaultDrugColor = 0xFF37474F;

} // namespace

quint32 drugColor(const QString& category) {
    const auto it = drugLooks().constFind(category);
    return it == drugLooks().constEnd() ? defaultDrugColor : it->color;
}

QString drugIcon(const QString& category) {
    const auto it = drugLooks().constFind(category);
    // The end test has to come first, since the end iterator must not be read. A category may have
    // a colour but no icon: "antiemetic" gets 0xFF00838F together with the default icon.
    if (it == drugLooks().constEnd() || it->icon == nullptr) {
        return QStringLiteral("medication_outlined");
    }
    return QString::fromLatin1(it->icon);
}

} // namespace reference_index
