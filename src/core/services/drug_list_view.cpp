/*
 * Prepares the drug list for display: filtering by category and clinical tags, translated labels,
 * card texts, colors and routes. The free functions compute from their arguments alone, while
 * DrugListState holds the drugs, the category and the selected tags. Its setters only mark the
 * result as outdated; the next filtered() call runs filteredIndices, which asks matchesTags about
 * each drug left by the category test. Results are positions in the drug list, so they must be
 * read against the same list they were computed from.
 */
#include "core/services/drug_list_view.h"

#include "core/data/l10n/i18n.h"
#include "core/text/display_text.h"
#include "core/text/inline_links.h"

#include <QHash>
#include <QSet>

namespace drug_list_view {

// Groups arrange the tags but do not decide how they combine: that follows tagPrefix. Within
// groupCardiac, for instance, "hf_use" and "af_use" fall under different filter keys, so selecting
// both requires both.
const QList<FilterGroup>& filterGroups() {
    static const QList<FilterGroup> groups = {
        {QStringLiteral("groupPregnancy"),
         {QStringLiteral("pregnancy_safe"), QStringLiteral("pregnancy_caution"),
          QStringLiteral("pregnancy_contraind")}},
        {QStringLiteral("groupRenal"),
         {QStringLiteral("renal_dose_adj"), QStringLiteral("renal_contraind")}},
        {QStringLiteral("groupHepatic"),
         {QStringLiteral("hepatic_caution"), QStringLiteral("hepatic_contraind")}},
        {QStringLiteral("groupCardiac"),
         {QStringLiteral("hf_use"), QStringLiteral("hf_contraind"), QStringLiteral("af_use"),
          QStringLiteral("bradycardia_risk")}},
        {QStringLiteral("groupElderly"), {QStringLiteral("elderly_caution")}},
        {QStringLiteral("groupSpecialRisk"),
         {QStringLiteral("qt_prolongation"), QStringLiteral("hyperkalemia_risk"),
          QStringLiteral("hypokalemia_risk"), QStringLiteral("bronchospasm_risk"),
          QStringLiteral("hypoglycemia_risk"), QStringLiteral("bleeding_risk"),
          QStringLiteral("nephrotoxic_risk"), QStringLiteral("hepatotoxic_risk"),
          QStringLiteral("ototoxic_risk")}},
    };
    return groups;
}

// Gives the filter key of a tag. For matchesTags, selected tags with the same key are alternatives
// and different keys must all be met, so a change here changes which drugs are listed.
QString tagPrefix(const QString& tag) {
    static const QLatin1String prefixes[] = {QLatin1String("pregnancy_"), QLatin1String("renal_"),
                                             QLatin1String("hepatic_"), QLatin1String("hf_"),
                                             QLatin1String("af_")};
    for (const QLatin1String& prefix : prefixes) {
        if (tag.startsWith(prefix)) {
            return prefix;
        }
    }
    // No other tag maps to "cardiac_", so this one forms a condition of its own instead of being
    // an alternative to the "hf_" or "af_" tags.
    if (tag == QLatin1String("bradycardia_risk")) {
        return QStringLiteral("cardiac_");
    }
    if (tag == QLatin1String("elderly_caution")) {
        return QStringLiteral("elderly_");
    }
    // A tag without a shared key stands for itself: "qt_prolongation" and "bleeding_risk" selected
    // together must both be on the drug.
    return tag;
}

quint32 drugColor(const QString& category) {
    static const QHash<QString, quint32> colors = {
        {QStringLiteral("antihypertensive"), 0xFF2B6CB0},
        {QStringLiteral("diuretic"), 0xFF319795},
        {QStringLiteral("antibiotic"), 0xFFE53E3E},
        {QStringLiteral("antihistamine"), 0xFF805AD5},
        {QStringLiteral("anticoagulant"), 0xFFE67E22},
        {QStringLiteral("antidiabetic"), 0xFF38A169},
        {QStringLiteral("lipid_lowering"), 0xFF744210},
        {QStringLiteral("antiplatelet"), 0xFFC05621},
        {QStringLiteral("thrombolytic"), 0xFF9B2C2C},
        {QStringLiteral("analgesic"), 0xFFD69E2E},
        {QStringLiteral("antiemetic"), 0xFF2C7A7B},
        {QStringLiteral("antispasmodic"), 0xFF553C9A},
        {QStringLiteral("muscle_relaxant"), 0xFF2D3748},
        {QStringLiteral("emergency_resuscitation"), 0xFFC53030},
        {QStringLiteral("hemostatic"), 0xFF702459},
        {QStringLiteral("toxicology_antidote"), 0xFF00695C},
        {QStringLiteral("neuromuscular_blocker"), 0xFF263238},
        {QStringLiteral("iv_fluid"), 0xFF0277BD},
        {QStringLiteral("obstetric_emergency"), 0xFFAD1457},
    };
    // A category missing from the table gets this default color, so new categories work without an
    // entry.
    return colors.value(category, 0xFF3182CE);
}

// removeAll reports how many entries it removed, so one pass both tests and deselects. A tag that
// is switched off and on again moves to the end of the list.
QStringList toggledTag(const QStringList& selected, const QString& tag) {
    QStringList next = selected;
    if (next.removeAll(tag) == 0) {
        next.append(tag);
    }
    return next;
}

// Example: with "pregnancy_safe", "pregnancy_caution" and "qt_prolongation" selected there are two
// keys. A drug tagged "pregnancy_caution" meets "pregnancy_" but fails on "qt_prolongation"; with
// both tags it passes. An empty selection matches every drug.
bool matchesTags(const QStringList& clinicalTags, const QStringList& selectedTags) {
    // Group the selection by filter key, then every key needs one of its tags on the drug.
    QHash<QString, bool> keySatisfied;
    for (const QString& tag : selectedTags) {
        // operator[] inserts false for a new key, and that entry must exist even if no tag
        // matches: the loop below rejects a drug by finding a key still false.
        bool& satisfied = keySatisfied[tagPrefix(tag)];
        satisfied = satisfied || clinicalTags.contains(tag);
    }
    for (auto it = keySatisfied.cbegin(); it != keySatisfied.cend(); ++it) {
        if (!it.value()) {
            return false;
        }
    }
    return true;
}

// Returns ascending positions, so the order of the drug list is kept and no Drug is copied. The
// cheap category comparison comes before the tag test.
QList<qsizetype> filteredIndices(const QList<Drug>& drugs, const QString& category,
                                 const QStringList& selectedTags) {
    const bool everyCategory = category == kAllCategories;
    QList<qsizetype> out;
    out.reserve(drugs.size());
    for (qsizetype i = 0; i < drugs.size(); ++i) {
        const Drug& drug = drugs.at(i);
        if (!everyCategory && drug.category() != category) {
            continue;
        }
        if (!selectedTags.isEmpty() && !matchesTags(drug.clinicalTags(), selectedTags)) {
            continue;
        }
        out.append(i);
    }
    return out;
}

QStringList categoryKeys(const QList<Drug>& drugs) {
    QStringList keys{kAllCategories};
    // Seeding the set with kAllCategories keeps that key from appearing twice if a drug carries it
    // as its category. The other keys follow in order of first appearance.
    QSet<QString> seen{kAllCategories};
    for (const Drug& drug : drugs) {
        if (!seen.contains(drug.category())) {
            seen.insert(drug.category());
            keys.append(drug.category());
        }
    }
    return keys;
}

QString categoryLabel(const QString& key, const QString& lang) {
    if (key == kAllCategories) {
        // The "all" entry has its own text under "ui."; real categories are looked up under
        // "drugCategories.".
        return i18n::t(QStringLiteral("ui.allDrugCategories"), lang);
    }
    return i18n::t(QStringLiteral("drugCategories.") + key, lang);
}

QString groupTitle(const QString& groupKey, const QString& lang) {
    return i18n::t(QStringLiteral("drugFilters.") + groupKey, lang);
}

QString tagLabel(const QString& tag, const QString& lang) {
    return i18n::plainText(i18n::t(QStringLiteral("drugFilters.") + tag, lang));
}

QString emptyText(bool tagsSelected, const QString& lang) {
    return i18n::t(tagsSelected ? QStringLiteral("ui.noResultsFiltered")
                                : QStringLiteral("ui.noResults"),
                   lang);
}

HeaderView headerView(qsizetype drugCount, const QString& lang) {
    return {i18n::t(QStringLiteral("ui.drugs"), lang),
            i18n::t(QStringLiteral("ui.drugsSubtitle"), lang), QString::number(drugCount),
            i18n::t(QStringLiteral("ui.drugsCount"), lang)};
}

// The drug's own fields serve as fallback texts for the translations looked up under keys such as
// "drugs.{id}.indications".
DrugCardView cardView(const Drug& drug, const QString& lang) {
    const auto key = [&drug](const char* field) {
        return QStringLiteral("drugs.") + drug.id() + QLatin1Char('.') + QLatin1String(field);
    };
    // Every text is cut to the length of a line before the card measures it: the card shows
    // one line of each (two of the indications).
    const auto line = [](const QString& text) {
        return display_text::cut(text, display_text::lineLength);
    };
    // The card shows no link pills: a link reads as its label.
    const auto plainLine = [&line](const QString& text) {
        // cutLinked must come first, while the link markup is still in the text; plainText then
        // handles only the shortened text, and the outer cut limits what it returns.
        return line(i18n::plainText(display_text::cutLinked(text, display_text::lineLength)));
    };
    DrugCardView view;
    view.name = line(i18n::tFallback(key("genericName"), drug.genericName(), lang));
    // Without brand names the tag keeps its default, and first() is not called, as it requires a
    // non-empty list.
    if (!drug.brandNames().isEmpty()) {
        view.brandTag = line(drug.brandNames().first());
    }
    // Both sides are cut separately before joining, so a long subcategory cannot push the category
    // out. The joined line can thus be longer than a single lineLength.
    view.detailLine =
        line(plainLine(i18n::tFallback(key("subcategory"), drug.subcategory(), lang)) +
             QStringLiteral(" \u00B7 ") + line(categoryLabel(drug.category(), lang)));
    view.indications = plainLine(i18n::tFallback(key("indications"), drug.indications(), lang));
    view.color = drugColor(drug.category());
    // An id that is not a valid link target gives an empty route rather than no card.
    view.route = drugRoute(drug.id()).value_or(QString());
    return view;
}

std::optional<QString> drugRoute(const QString& id) {
    if (!inline_links::isValidTarget(id)) {
        return std::nullopt;
    }
    return QStringLiteral("/drugs/") + id;
}

// Position 0 starts at once, 1 after 35 ms and 14 after 490 ms. From 15 on the delay is 0 again,
// so rows far down the list do not wait ever longer; a negative position also gives 0.
int entranceDelayMs(qsizetype position) {
    constexpr qsizetype staggeredRows = 15;
    constexpr int stepMs = 35;
    if (position < 0 || position >= staggeredRows) {
        return 0;
    }
    return int(position) * stepMs;
}

} // namespace drug_list_view

namespace drug_list_view {

void DrugListState::setDrugs(const QList<Drug>& drugs) {
    // Compares the shared buffer and the size instead of the contents, so passing the same list
    // again costs nothing. m_drugs keeps its buffer alive, and a change made through another QList
    // copy detaches to a new one, which is noticed here. An equal list in a different buffer is
    // simply filtered again.
    if (drugs.constData() == m_drugs.constData() && drugs.size() == m_drugs.size()) {
        return;
    }
    m_drugs = drugs;
    m_dirty = true;
}

void DrugListState::selectCategory(const QString& key) {
    // Selecting the current category again keeps the cached result.
    if (key == m_category) {
        return;
    }
    m_category = key;
    m_dirty = true;
}

// A toggle always adds or removes something, so unlike the other setters it needs no test for an
// unchanged state.
void DrugListState::toggleTag(const QString& tag) {
    m_tags = toggledTag(m_tags, tag);
    m_dirty = true;
}

void DrugListState::clearTags() {
    if (m_tags.isEmpty()) {
        return;
    }
    m_tags.clear();
    m_dirty = true;
}

// Filters on demand: several changes in a row cost one run, made at the next read. The returned
// reference points to the cache, whose contents are replaced by the first call after a change, so
// a caller that needs the old positions must copy them.
const QList<qsizetype>& DrugListState::filtered() const {
    if (m_dirty) {
        m_filtered = filteredIndices(m_drugs, m_category, m_tags);
        m_dirty = false;
        // Counts actual filter runs; reads answered from the cache leave it unchanged.
        ++m_filterRuns;
    }
    return m_filtered;
}

} // namespace drug_list_view
