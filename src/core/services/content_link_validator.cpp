/*
 * Finds Markdown links in the texts of content bundles that use an internal scheme such as
 * "drug:", and checks that each names an item the target catalog knows. checkBundle feeds a
 * bundle's item texts and its translation tree to a LinkChecker, which gathers faults as
 * path-prefixed messages instead of stopping at the first. Only when the texts are done does
 * raiseFaults throw one exception holding them all. The bundles must already be merged into the
 * target catalog when checking starts, or links to their own items count as missing;
 * validateBundles does that merge itself, while validateMergedBundles expects it from the caller.
 */
#include "core/services/content_link_validator.h"

#include "core/text/shared_pattern.h"
#include "core/text/text_rules.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// These prefixes decide which links are checked at all, and must list the same kinds as the
// pattern in internalTarget(). A kind added only here has its links reported as invalid targets;
// one added only to the pattern is skipped without a message.
const QString internalPrefixes[] = {
    QStringLiteral("drug:"), QStringLiteral("calc:"),      QStringLiteral("wizard:"),
    QStringLiteral("exam:"), QStringLiteral("checklist:"), QStringLiteral("flowchart:"),
};

// Collects link faults over any number of check and walk calls, in call order. It holds the
// catalog by reference, so the catalog must outlive the checker.
class LinkChecker {
public:
    explicit LinkChecker(const ContentCatalog& target) : m_target(target) {}

    // Adds at most one error per link, since the tests form a chain: blank label first, then the
    // target's form, then whether the item exists. A text with several bad links gets one error
    // for each.
    void check(const QString& path, const QString& text) {
        // Every link holds "](", so most texts need no pattern match at all.
        if (!text.contains(QLatin1String("]("))) {
            return;
        }
        auto matches = ContentLinkValidator::markdownLink().globalMatch(text);
        while (matches.hasNext()) {
            const auto match = matches.next();
            const QString label = text_rules::trimBlank(match.captured(1));
            const QString target = text_rules::trimBlank(match.captured(2));
            // Web addresses and other foreign targets are passed over. The prefix test is
            // case-sensitive, so "Drug:abc" also counts as foreign and raises no error.
            if (!isInternal(target)) {
                continue;
            }
            // The link pattern needs at least one character between the brackets, so
            // "[](drug:abc)" never gets here; this catches labels that trimming leaves empty.
            if (label.isEmpty()) {
                m_errors.append(path + QStringLiteral(" contains an empty internal link label."));
            } else if (!text_rules::matchesWhole(ContentLinkValidator::internalTarget(), target)) {
                m_errors.append(path + QStringLiteral(" contains invalid internal link target \"") +
                                target + QStringLiteral("\"."));
            } else {
                // The pattern has just guaranteed a colon. For "drug:abc-1" it is at 4, giving the
                // type "drug" and the id "abc-1".
                const qsizetype colon = target.indexOf(QLatin1Char(':'));
                if (!ids(target.left(colon)).contains(target.mid(colon + 1))) {
                    m_errors.append(path + QStringLiteral(" points to missing internal target \"") +
                                    target + QStringLiteral("\"."));
                }
            }
        }
    }

    void checkOptional(const QString& path, const std::optional<QString>& text) {
        if (text) {
            check(path, *text);
        }
    }

    // Every text anywhere in a translation tree; objects add ".key", lists ".position" to
    // `root`. A text's path is only written out for a text that may hold a link.
    void walk(const QString& root, const Json& value) {
        std::vector<PathStep> steps;
        walkFrom(root, steps, value);
    }

    const QStringList& errors() const { return m_errors; }

private:
    // A member's key, or else a list position.
    struct PathStep {
        // Points at the key inside the walked JSON instead of copying it, so the tree must stay
        // unchanged during the walk. Null marks a list position.
        const std::string* key;
        std::size_t position;
    };

    // Goes depth first, with `steps` holding the way from the root to the current value; each push
    // is matched by a pop so that siblings start from the same path. Numbers, booleans and nulls
    // are ignored.
    void walkFrom(const QString& root, std::vector<PathStep>& steps, const Json& value) {
        if (value.is_string()) {
            const std::string& text = value.get_ref<const std::string&>();
            // Searching the raw UTF-8 bytes is enough, because both characters are ASCII and
            // cannot occur inside a multi-byte sequence. Texts without a match are never converted
            // to QString.
            if (text.find("](") != std::string::npos) {
                check(pathOf(root, steps), QString::fromStdString(text));
            }
        } else if (value.is_object()) {
            for (auto it = value.begin(); it != value.end(); ++it) {
                steps.push_back(PathStep{&it.key(), 0});
                walkFrom(root, steps, it.value());
                steps.pop_back();
            }
        } else if (value.is_array()) {
            for (std::size_t i = 0; i < value.size(); ++i) {
                steps.push_back(PathStep{nullptr, i});
                walkFrom(root, steps, value[i]);
                steps.pop_back();
            }
        }
    }

    // With the root "localizations" and the steps "de", "hints" and position 2, the result is
    // "localizations.de.hints.2".
    static QString pathOf(const QString& root, const std::vector<PathStep>& steps) {
        QString path = root;
        for (const PathStep& step : steps) {
            path += QLatin1Char('.');
            path += step.key ? QString::fromStdString(*step.key) : QString::number(step.position);
        }
        return path;
    }

    static bool isInternal(const QString& target) {
        for (const QString& prefix : internalPrefixes) {
            if (target.startsWith(prefix)) {
                return true;
            }
        }
        return false;
    }

    // The target catalog never changes while checking, so each kind's ids are gathered once.
    const QSet<QString>& ids(const QString& type) {
        auto it = m_ids.find(type);
        if (it == m_ids.end()) {
            // An empty id list is stored too, so a kind without items is also looked up only once.
            const QStringList list = m_target.idsForType(type);
            it = m_ids.insert(type, QSet<QString>(list.begin(), list.end()));
        }
        return it.value();
    }

    const ContentCatalog& m_target;
    // Filled during lookups, so checking changes the checker; parallel tasks therefore each need
    // their own.
    QHash<QString, QSet<QString>> m_ids;
    QStringList m_errors;
};

// The order of the calls fixes the order of the messages. Item fields are listed by hand: a new
// text field has its links checked only once it is added here.
void checkBundle(LinkChecker& checker, const ContentBundle& bundle) {
    const ContentBundleItems& items = bundle.items();
    for (const Drug& drug : items.drugs()) {
        const QString p = QStringLiteral("drugs.") + drug.id() + QLatin1Char('.');
        checker.check(p + QStringLiteral("genericName"), drug.genericName());
        checker.check(p + QStringLiteral("subcategory"), drug.subcategory());
        checker.check(p + QStringLiteral("indications"), drug.indications());
        checker.check(p + QStringLiteral("dosing"), drug.dosing());
        checker.check(p + QStringLiteral("monitoring"), drug.monitoring());
        checker.check(p + QStringLiteral("contraindications"), drug.contraindications());
        checker.check(p + QStringLiteral("sideEffects"), drug.sideEffects());
        checker.check(p + QStringLiteral("interactions"), drug.interactions());
        checker.check(p + QStringLiteral("mechanism"), drug.mechanism());
        checker.check(p + QStringLiteral("reference"), drug.reference());
    }
    for (const ClinicalFlowchart& flowchart : items.flowcharts()) {
        const QString p = QStringLiteral("flowcharts.") + flowchart.id() + QLatin1Char('.');
        checker.check(p + QStringLiteral("title"), flowchart.title());
        checker.check(p + QStringLiteral("subtitle"), flowchart.subtitle());
        checker.check(p + QStringLiteral("overview"), flowchart.overview());
        checker.check(p + QStringLiteral("initialAssessment"), flowchart.initialAssessment());
        checker.check(p + QStringLiteral("decisionPoints"), flowchart.decisionPoints());
        checker.check(p + QStringLiteral("management"), flowchart.management());
        checker.check(p + QStringLiteral("disposition"), flowchart.disposition());
        checker.check(p + QStringLiteral("keyPearls"), flowchart.keyPearls());
        checker.check(p + QStringLiteral("reference"), flowchart.reference());
    }
    // Checklists and wizards share the "assistants." path prefix; the parts after the id, "items."
    // or "nodes.", tell their inner texts apart.
    for (const AssistantChecklist& checklist : items.checklists()) {
        const QString p = QStringLiteral("assistants.") + checklist.id() + QLatin1Char('.');
        checker.check(p + QStringLiteral("title"), checklist.title());
        checker.check(p + QStringLiteral("subtitle"), checklist.subtitle());
        checker.check(p + QStringLiteral("reference"), checklist.reference());
        for (const ChecklistItem& item : checklist.items()) {
            const QString ip = p + QStringLiteral("items.") + item.id() + QLatin1Char('.');
            checker.check(ip + QStringLiteral("title"), item.title());
            checker.check(ip + QStringLiteral("defaultText"), item.defaultText());
            checker.check(ip + QStringLiteral("pathologicalText"), item.pathologicalText());
            checker.checkOptional(ip + QStringLiteral("pathDescription"), item.pathDescription());
            checker.checkOptional(ip + QStringLiteral("section"), item.section());
            if (item.hints()) {
                const QStringList& hints = *item.hints();
                for (qsizetype n = 0; n < hints.size(); ++n) {
                    checker.check(ip + QStringLiteral("hints.") + QString::number(n), hints.at(n));
                }
            }
        }
    }
    for (const AssistantWizard& wizard : items.wizards()) {
        const QString p = QStringLiteral("assistants.") + wizard.id() + QLatin1Char('.');
        checker.check(p + QStringLiteral("title"), wizard.title());
        checker.check(p + QStringLiteral("subtitle"), wizard.subtitle());
        checker.check(p + QStringLiteral("reference"), wizard.reference());
        for (const DiagnosticNode& node : wizard.nodes()) {
            const QString np = p + QStringLiteral("nodes.") + node.id() + QLatin1Char('.');
            checker.check(np + QStringLiteral("question"), node.question());
            checker.checkOptional(np + QStringLiteral("info"), node.info());
            const auto& options = node.options();
            // Options are named by their position, counted from 0, so the second option's label is
            // reported under "options.1.label".
            for (qsizetype k = 0; k < options.size(); ++k) {
                const QString op =
                    np + QStringLiteral("options.") + QString::number(k) + QLatin1Char('.');
                checker.check(op + QStringLiteral("label"), options.at(k).label());
                checker.checkOptional(op + QStringLiteral("conclusion"),
                                      options.at(k).conclusion());
            }
        }
    }
    // Translations are walked as a generic tree, so new keys there are covered without a change
    // here.
    checker.walk(QStringLiteral("localizations"), bundle.localizations());
}

// The faults of one bundle against the catalog its links must name items of, in the order
// found.
QStringList linkFaults(const ContentBundle& bundle, const ContentCatalog& target) {
    LinkChecker checker(target);
    checkBundle(checker, bundle);
    return checker.errors();
}

// Does nothing for an empty list; otherwise throws a single exception with one fault per line.
void raiseFaults(const QStringList& faults) {
    if (!faults.isEmpty()) {
        throw ContentLinkValidationException(faults.join(QLatin1Char('\n')));
    }
}

} // namespace

// The label ends at the first "]" and the target at the first ")", so a target cannot itself
// contain a closing parenthesis. The static is initialised once, even when parallel tasks make the
// first call together.
const QRegularExpression& ContentLinkValidator::markdownLink() {
    static const QRegularExpression pattern =
        text_rules::sharedPattern(QStringLiteral("\\[([^\\]]+)\\]\\(([^)]+)\\)"));
    return pattern;
}

// Ids may hold only lower-case ASCII letters, digits, "_" and "-". "drug:ABC" passes the prefix
// test but fails here, so it is reported as invalid rather than missing.
const QRegularExpression& ContentLinkValidator::internalTarget() {
    static const QRegularExpression pattern = text_rules::wholeTextPattern(
        QStringLiteral("(drug|calc|wizard|exam|checklist|flowchart):[a-z0-9_-]+"));
    return pattern;
}

void ContentLinkValidator::validateBundles(const QList<ContentBundle>& bundles,
                                           const ContentCatalog& catalog) {
    // Every bundle is merged before any is checked, so bundles may link to each other whatever
    // their order in the list. The caller's catalog is left as it was.
    ContentCatalog target = catalog;
    for (const ContentBundle& bundle : bundles) {
        target = target.mergeBundle(bundle);
    }
    // One checker serves all the bundles, so the id sets gathered for one are reused for the next.
    LinkChecker checker(target);
    for (const ContentBundle& bundle : bundles) {
        checkBundle(checker, bundle);
    }
    raiseFaults(checker.errors());
}

// `merged` must already contain the items of all `bundles`; nothing is merged here. The runner has
// to finish every task before it returns, since the tasks refer to locals of this function and the
// results are read right after.
void ContentLinkValidator::validateMergedBundles(const QList<ContentBundle>& bundles,
                                                 const ContentCatalog& merged,
                                                 const ParallelRunner& runner) {
    // One checker a bundle: each finds its bundle's faults in the order one checker finds
    // them, and the lists are joined in bundle order.
    std::vector<QStringList> errors(std::size_t(bundles.size()));
    // Each task writes only its own slot of a vector that is already full size, so no lock is
    // needed and the message order does not depend on which task ends first.
    runner(errors.size(), [&](std::size_t i) {
        errors[i] = linkFaults(bundles.at(qsizetype(i)), merged);
    });
    QStringList all;
    for (const QStringList& found : errors) {
        all.append(found);
    }
    raiseFaults(all);
}

// Going through the list form merges the bundle into the catalog first, so its links may name its
// own items.
void ContentLinkValidator::validateBundle(const ContentBundle& bundle,
                                          const ContentCatalog& catalog) {
    validateBundles(QList<ContentBundle>{bundle}, catalog);
}
