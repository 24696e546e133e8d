#include "core/models/content_catalog.h"

#include "core/data/all_calculators.h"
#include "core/data/l10n/text_tree_json.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The translations of a catalog, shared by the catalogs that have the same ones: the bundles'
// translations in merge order over a base table (translations merged before, or none), until
// the table of them all is built.
struct ContentCatalog::Translations {
    std::mutex mutex;
    TextNodePtr base;
    QList<std::shared_ptr<const nlohmann::ordered_json>> layers;
    TextNodePtr tree;                                     // once built, the layers are let go
    std::shared_ptr<const nlohmann::ordered_json> merged; // localizations(), once asked for
};

namespace {

using Json = nlohmann::ordered_json;

const QString drugType = QStringLiteral("drug");
const QString flowchartType = QStringLiteral("flowchart");
const QString checklistType = QStringLiteral("checklist");
const QString wizardType = QStringLiteral("wizard");
const QString examType = QStringLiteral("exam");
const QString marketProductType = QStringLiteral("market_product");
const QString calcType = QStringLiteral("calc");

template <typename T> T takeIncoming(const T& /*existing*/, const T& incoming) {
    return incoming;
}

template <typename T> T keepAccentColour(const T& existing, const T& incoming) {
    return incoming.withIconColor(existing.iconColor());
}

template <typename T> void removeId(QList<T>& list, const QString& id) {
    list.removeIf([&id](const T& item) { return item.id() == id; });
}

template <typename T> QStringList idsOf(const QList<T>& list) {
    QStringList ids;
    ids.reserve(list.size());
    for (const auto& item : list) {
        ids.append(item.id());
    }
    return ids;
}

// What a translation tree knows of the item texts of a catalog. A translation that repeats a
// drug's own text ("drugs" / id / "indications": the Turkish texts of the tree, an untranslated
// copy) is kept as the drug's text rather than as a second copy; the English and German titles
// and subtitles that the search index shows (and so keeps decoded) are kept decoded.
class KnownItemTexts {
public:
    explicit KnownItemTexts(const QList<Drug>& drugs) {
        m_drugs.reserve(drugs.size());
        for (const Drug& drug : drugs) {
            m_drugs.insert(drug.id(), &drug);
        }
    }

    text_tree_json::TextHint find(const QString& language, const QString& section,
                                  const QString& id, const QString& field) const {
        text_tree_json::TextHint hint;
        const bool drugs = section == QLatin1StringView("drugs");
        if (language != QLatin1StringView("tr")) {
            hint.keepDecoded = drugs ? field == QLatin1StringView("genericName") ||
                                           field == QLatin1StringView("subcategory")
                                     : (section == QLatin1StringView("flowcharts") ||
                                        section == QLatin1StringView("assistants")) &&
                                           (field == QLatin1StringView("title") ||
                                            field == QLatin1StringView("subtitle"));
        }
        if (!drugs || m_drugs.isEmpty()) {
            return hint;
        }
        const auto it = m_drugs.constFind(id);
        if (it == m_drugs.constEnd()) {
            return hint;
        }
        for (const auto& [name, text] : fields) {
            if (field == name) {
                hint.same = &(it.value()->*text)();
                break;
            }
        }
        return hint;
    }

    // find() as the tree builder asks it; valid while this lives.
    text_tree_json::KnownText asKnownText() const {
        return [this](const QString& language, const QString& section, const QString& id,
                      const QString& field) {
            return find(language, section, id, field);
        };
    }

private:
    using Text = const QString& (Drug::*)() const;
    static constexpr std::pair<QLatin1StringView, Text> fields[] = {
        {QLatin1StringView("genericName"), &Drug::genericName},
        {QLatin1StringView("subcategory"), &Drug::subcategory},
        {QLatin1StringView("indications"), &Drug::indications},
        {QLatin1StringView("dosing"), &Drug::dosing},
        {QLatin1StringView("monitoring"), &Drug::monitoring},
        {QLatin1StringView("contraindications"), &Drug::contraindications},
        {QLatin1StringView("sideEffects"), &Drug::sideEffects},
        {QLatin1StringView("interactions"), &Drug::interactions},
        {QLatin1StringView("mechanism"), &Drug::mechanism},
    };
    QHash<QString, const Drug*> m_drugs;
};

// Merges `incoming` into `target` (both objects): nested objects merge, any other incoming
// value replaces the current one in its place or is appended; lists are replaced whole.
void mergeInto(Json& target, const Json& incoming) {
    auto& object = target.get_ref<Json::object_t&>();
    auto& members = static_cast<Json::object_t::Container&>(object);
    // The members live in a vector; a hash of positions keeps large objects linear.
    std::unordered_map<std::string_view, std::size_t> positions;
    const bool indexed = members.size() + incoming.size() > 16;
    // No reallocation while the index holds views of the keys.
    members.reserve(members.size() + incoming.size());
    if (indexed) {
        positions.reserve(members.size() + incoming.size());
        for (std::size_t i = 0; i < members.size(); ++i) {
            positions.emplace(members[i].first, i);
        }
    }
    for (const auto& [key, value] : incoming.get_ref<const Json::object_t&>()) {
        Json* current = nullptr;
        if (indexed) {
            const auto it = positions.find(key);
            if (it != positions.end()) {
                current = &members[it->second].second;
            }
        } else {
            const auto it = object.find(key);
            if (it != object.end()) {
                current = &it->second;
            }
        }
        if (current == nullptr) {
            members.emplace_back(key, value);
            if (indexed) {
                positions.emplace(members.back().first, members.size() - 1);
            }
        } else if (current->is_object() && value.is_object()) {
            if (current->empty()) {
                *current = value;
            } else if (!value.empty()) {
                mergeInto(*current, value);
            }
        } else {
            *current = value;
        }
    }
}

// One kind's list while bundles merge onto it: an incoming item takes the place of the item
// with its id (by the kind's rule) or is appended. The positions by id are kept from one
// bundle to the next (made at the first bundle that brings items of the kind, made again after
// a deletion has moved items).
template <typename T> class MergingList {
public:
    explicit MergingList(const QList<T>& base) : m_list(base) {}

    template <typename Rule> void merge(const QList<T>& incoming, Rule rule) {
        if (incoming.isEmpty()) {
            return;
        }
        if (!m_indexed) {
            m_index.clear();
            m_index.reserve(m_list.size() + incoming.size());
            for (qsizetype i = 0; i < m_list.size(); ++i) {
                m_index.insert(m_list.at(i).id(), i);
            }
            m_indexed = true;
        }
        m_list.reserve(m_list.size() + incoming.size());
        for (const T& item : incoming) {
            const auto it = m_index.constFind(item.id());
            if (it != m_index.constEnd()) {
                m_list[it.value()] = rule(m_list.at(it.value()), item);
            } else {
                m_index.insert(item.id(), m_list.size());
                m_list.append(item);
            }
        }
    }

    void remove(const QString& id) {
        removeId(m_list, id);
        m_indexed = false;
    }

    QList<T> take() { return std::move(m_list); }

private:
    QList<T> m_list;
    QHash<QString, qsizetype> m_index;
    bool m_indexed = false;
};

} // namespace

std::shared_ptr<ContentCatalog::Translations>
ContentCatalog::withTranslationsOf(const std::shared_ptr<Translations>& translations,
                                   const ContentBundle& bundle) {
    if (bundle.localizations().empty()) {
        return translations;
    }
    auto next = std::make_shared<Translations>();
    {
        const std::lock_guard<std::mutex> lock(translations->mutex);
        if (translations->tree) {
            next->base = translations->tree;
        } else {
            next->base = translations->base;
            next->layers = translations->layers;
        }
    }
    next->layers.append(bundle.sharedLocalizations());
    return next;
}

ContentCatalog ContentCatalog::mergeBundles(const QList<ContentBundle>& bundles,
                                            const ParallelRunner& runner) const {
    if (bundles.isEmpty()) {
        return *this;
    }
    QHash<QString, QSet<QString>> remoteIds = m_remoteIds;
    auto record = [&remoteIds](const QString& type, const auto& list) {
        if (list.isEmpty()) {
            return;
        }
        QSet<QString>& ids = remoteIds[type];
        for (const auto& item : list) {
            ids.insert(item.id());
        }
    };
    MergingList<Drug> drugs(m_drugs);
    MergingList<ClinicalFlowchart> flowcharts(m_flowcharts);
    MergingList<AssistantChecklist> checklists(m_checklists);
    MergingList<AssistantWizard> wizards(m_wizards);
    MergingList<MarketProduct> marketProducts(m_marketProducts);
    std::shared_ptr<Translations> translations = m_translations;

    const auto recordAll = [&record](const ContentBundleItems& items) {
        record(drugType, items.drugs());
        record(flowchartType, items.flowcharts());
        record(checklistType, items.checklists());
        record(wizardType, items.wizards());
        record(marketProductType, items.marketProducts());
    };
    const auto mergeClinical = [&](const ContentBundleItems& items) {
        drugs.merge(items.drugs(), takeIncoming<Drug>);
        flowcharts.merge(items.flowcharts(), keepAccentColour<ClinicalFlowchart>);
        checklists.merge(items.checklists(), keepAccentColour<AssistantChecklist>);
        wizards.merge(items.wizards(), keepAccentColour<AssistantWizard>);
    };
    const auto mergeProducts = [&marketProducts](const ContentBundleItems& items) {
        marketProducts.merge(items.marketProducts(), takeIncoming<MarketProduct>);
    };

    // Without deletions the remote ids and each list depend on nothing but the bundles: they
    // are gathered side by side; a deletion reads and changes both, so then one bundle after
    // the other.
    const bool deletes = std::any_of(bundles.cbegin(), bundles.cend(), [](const ContentBundle& b) {
        return !b.deletedIds().isEmpty();
    });
    if (!deletes) {
        runner(3, [&](std::size_t part) {
            for (const ContentBundle& bundle : bundles) {
                const ContentBundleItems& items = bundle.items();
                if (part == 0) {
                    recordAll(items);
                } else if (part == 1) {
                    mergeClinical(items);
                } else {
                    mergeProducts(items);
                }
            }
        });
    }
    for (const ContentBundle& bundle : bundles) {
        if (deletes) {
            recordAll(bundle.items());
            mergeClinical(bundle.items());
            mergeProducts(bundle.items());
            for (const ContentDeletion& deletion : bundle.deletedIds()) {
                const QString& type = deletion.type() == examType ? wizardType : deletion.type();
                const auto set = remoteIds.find(type);
                if (set == remoteIds.end() || !set->contains(deletion.id())) {
                    continue;
                }
                if (type == drugType) {
                    drugs.remove(deletion.id());
                } else if (type == flowchartType) {
                    flowcharts.remove(deletion.id());
                } else if (type == checklistType) {
                    checklists.remove(deletion.id());
                } else if (type == wizardType) {
                    wizards.remove(deletion.id());
                } else if (type == marketProductType) {
                    marketProducts.remove(deletion.id());
                }
                set->remove(deletion.id());
            }
        }
        translations = withTranslationsOf(translations, bundle);
    }

    ContentCatalog next;
    next.m_calculators = m_calculators;
    next.m_drugs = drugs.take();
    next.m_flowcharts = flowcharts.take();
    next.m_checklists = checklists.take();
    next.m_wizards = wizards.take();
    next.m_marketProducts = marketProducts.take();
    next.m_translations = std::move(translations);
    next.m_remoteIds = std::move(remoteIds);
    return next;
}

ContentCatalog ContentCatalog::bundled() {
    ContentCatalog catalog;
    catalog.m_calculators = allCalculators();
    catalog.m_translations = std::make_shared<Translations>();
    return catalog;
}

ContentCatalog ContentCatalog::mergeBundle(const ContentBundle& bundle) const {
    return mergeBundles(QList<ContentBundle>{bundle});
}

QStringList ContentCatalog::idsForType(const QString& type) const {
    if (type == calcType) {
        QStringList ids;
        ids.reserve(m_calculators.size());
        for (const auto& calculator : m_calculators) {
            ids.append(calculator->id);
        }
        return ids;
    }
    if (type == drugType) {
        return idsOf(m_drugs);
    }
    if (type == flowchartType) {
        return idsOf(m_flowcharts);
    }
    if (type == checklistType) {
        return idsOf(m_checklists);
    }
    if (type == wizardType || type == examType) {
        return idsOf(m_wizards);
    }
    if (type == marketProductType) {
        return idsOf(m_marketProducts);
    }
    return {};
}

const nlohmann::ordered_json& ContentCatalog::localizations() const {
    Translations& t = *m_translations;
    const std::lock_guard<std::mutex> lock(t.mutex);
    if (!t.merged) {
        if (t.tree) {
            t.merged = t.tree->size() == 0
                           ? ContentBundle::emptyLocalizations()
                           : std::make_shared<const Json>(text_tree_json::toJson(t.tree));
        } else if (!t.base && t.layers.isEmpty()) {
            t.merged = ContentBundle::emptyLocalizations();
        } else if (!t.base && t.layers.size() == 1) {
            t.merged = t.layers.first();
        } else {
            auto merged = std::make_shared<Json>(t.base ? text_tree_json::toJson(t.base)
                                                        : Json(*t.layers.first()));
            for (qsizetype i = t.base ? 0 : 1; i < t.layers.size(); ++i) {
                mergeInto(*merged, *t.layers.at(i));
            }
            t.merged = std::move(merged);
        }
    }
    return *t.merged;
}

TextNodePtr ContentCatalog::localizationTree() const {
    return localizationTree(parallel_runner::oneByOne);
}

TextNodePtr ContentCatalog::localizationTree(const ParallelRunner& runner) const {
    Translations& t = *m_translations;
    const std::lock_guard<std::mutex> lock(t.mutex);
    if (!t.tree) {
        // Built beside what the catalog holds, which the build only reads, and put in its place
        // once whole: a build that fails (no memory for it) leaves the translations as they
        // were, to be built at the next call. Each layer's table is made on its own, then they
        // are merged in layer order: tables merge, anything else replaces, keys keep their
        // first place; unchanged parts are shared.
        const QList<std::shared_ptr<const Json>>& layers = t.layers;
        std::vector<TextNodePtr> tables(std::size_t(layers.size()));
        const QList<Drug> noDrugs;
        // Read side by side: the lookup only reads the drugs and its own hash.
        const KnownItemTexts itemTexts(layers.isEmpty() ? noDrugs : m_drugs);
        const text_tree_json::KnownText known = itemTexts.asKnownText();
        runner(tables.size(), [&layers, &tables, &known](std::size_t i) {
            tables[i] = text_tree_json::fromJson(*layers.at(qsizetype(i)), known);
        });
        TextNodePtr tree = t.base ? t.base : TextNode::emptyTable();
        for (const TextNodePtr& next : tables) {
            tree = tree->size() == 0 ? next : TextNode::deepMerge(tree, next);
        }
        // Nothing below allocates: the table replaces the layers it was made of.
        t.tree = std::move(tree);
        t.layers = QList<std::shared_ptr<const Json>>();
        t.base.reset();
    }
    return t.tree;
}
