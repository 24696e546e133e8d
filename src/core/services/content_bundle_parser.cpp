/*
 * Turns a decoded JSON tree into a ContentBundle, or raises ContentBundleParseException at the
 * first rule broken, so no half-read bundle comes out. The public entry points all lead to
 * parseBundle, apart from withTranslations, which adds the translations to a bundle already
 * parsed. parseBundle checks the schema version and section names, builds the records of each
 * section, checks the translations against those records, reads the remaining fields and may
 * finally check links. The order matters when the caller gives up the tree: items are then nulled
 * while they are read and the translations moved out, so neither can be read a second time.
 */
#include "core/services/content_bundle_parser.h"

#include "core/data/all_calculators.h"
#include "core/models/content_catalog.h"
#include "core/services/content_link_validator.h"
#include "core/services/iso_date_time.h"
#include "core/services/json_reader.h"
#include "core/text/code_forms.h"
#include "core/text/shared_pattern.h"
#include "core/text/text_rules.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <unordered_map>

namespace {

using Json = nlohmann::ordered_json;

// ---------------------------------------------------------------------------------------------
// Failures and paths

[[noreturn]] void fail(const QString& message) {
    // Because fail never returns, callers may dereference a pointer right after a failed check,
    // and entriesFromListOrMap can end in a call to it without a return value.
    throw ContentBundleParseException(message);
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The dotted path appears only in failure messages. The prefix "items.drugs[]" and the key
// "dosing" give "items.drugs[].dosing"; an empty prefix, used for members of the bundle root,
// gives the key alone.
QString joinPath(const QString& prefix, const char* key) {
    return prefix.isEmpty() ? QString::fromLatin1(key)
                            : prefix + QLatin1Char('.') + QString::fromLatin1(key);
}

QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}

// ---------------------------------------------------------------------------------------------
// Patterns, compiled once

const QRegularExpression& linkMarkup() {
    // The label needs at least one character while the address may be empty: "[Aspirin](x)" and
    // "[Aspirin]()" both match, "[](x)" does not. Group 1 is the label, which plainText puts in
    // place of the whole match.
    static const QRegularExpression pattern =
        text_rules::sharedPattern(QStringLiteral("\\[([^\\]]+)\\]\\([^)]*\\)"));
    return pattern;
}

// Ids name files, routes and preference entries; the length cap keeps every one of them a
// valid file name on every file system.
bool isId(const QString& text) {
    return code_forms::isId(text, ContentBundleParser::maxIdLength);
}

// ---------------------------------------------------------------------------------------------
// Value rules

const Json* member(const Json& object, const char* key) {
    // A missing key gives a null pointer, while a key holding JSON null gives a pointer to that
    // null value; callers that treat the two alike ask isAbsent. The pointer leads into the tree
    // and is good only while that member stays in place. On a value that is not an object, find
    // returns end, so the result is again a null pointer.
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool isAbsent(const Json* value) {
    return value == nullptr || value->is_null();
}

// Blank test without converting texts that start with a visible ASCII character.
bool isBlankText(const std::string& text) {
    // Works on the UTF-8 bytes. "\tAspirin" is settled at the "A" without a conversion. In a text
    // of spaces followed by "é", the first byte from 0x80 up hands the whole text to
    // text_rules::isBlank, because blanks outside ASCII cannot be recognised from a single byte.
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80u) {
            return text_rules::isBlank(qtext(text));
        }
        // Space and the controls 0x09 to 0x0D (tab to carriage return) count as blank; any other
        // ASCII byte settles the answer at once.
        if (b != 0x20u && (b < 0x09u || b > 0x0Du)) {
            return false;
        }
    }
    // Reached when all bytes were ASCII blanks, and also for an empty text, which therefore counts
    // as blank.
    return true;
}

// Absent, null, not a string and blank all fail with the same message. The accepted text is
// returned as it was written, outer blanks included; callers that want it trimmed pass it on to
// plainText.
QString requiredString(const Json& object, const char* key, const QString& prefix) {
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_string() ||
        isBlankText(value->get_ref<const std::string&>())) {
        fail(QStringLiteral("Missing string ") + quoted(joinPath(prefix, key)) + QLatin1Char('.'));
    }
    return qtext(value->get_ref<const std::string&>());
}

// Only absent and null mean "no value". An empty or blank text is a value here and is returned as
// such; trimmedOptional is the variant that drops it. A number, list or object fails rather than
// being ignored.
std::optional<QString> optionalString(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (isAbsent(value)) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        fail(QStringLiteral("Expected string value."));
    }
    return qtext(value->get_ref<const std::string&>());
}

// The id is not trimmed before the test, so isId judges it exactly as written. A missing or blank
// id is reported as a missing string, a badly formed one as an invalid id.
QString requiredId(const Json& object, const char* key, const QString& prefix) {
    const QString id = requiredString(object, key, prefix);
    if (!isId(id)) {
        fail(QStringLiteral("Invalid id ") + quoted(id) + QStringLiteral(" at ") +
             quoted(joinPath(prefix, key)) + QLatin1Char('.'));
    }
    return id;
}

// Absent or null gives null; anything but an object fails.
const Json* optionalMap(const Json* value, const QString& path) {
    if (isAbsent(value)) {
        return nullptr;
    }
    if (!value->is_object()) {
        fail(QStringLiteral("Expected object ") + quoted(path) + QLatin1Char('.'));
    }
    return value;
}

// The absent case must be refused first: optionalMap answers it with a null pointer, which would
// then be dereferenced. Past that check optionalMap returns either the object itself or fails.
const Json& asMap(const Json* value, const QString& path) {
    if (isAbsent(value)) {
        fail(QStringLiteral("Missing object ") + quoted(path) + QLatin1Char('.'));
    }
    return *optionalMap(value, path);
}

// Absent or null gives null (an empty list); anything but a list fails.
const Json* listFrom(const Json* value, const QString& path) {
    if (isAbsent(value)) {
        return nullptr;
    }
    if (!value->is_array()) {
        fail(QStringLiteral("Expected list ") + quoted(path) + QLatin1Char('.'));
    }
    return value;
}

// A single text is accepted in place of a list, so "brandNames": "X" reads the same as
// "brandNames": ["X"]. Absent and null give an empty list. Inside a list each element must be a
// string, and a null element fails the whole list; blank texts are kept.
QStringList stringListValue(const Json* value, const QString& path) {
    if (isAbsent(value)) {
        return {};
    }
    if (value->is_string()) {
        return {qtext(value->get_ref<const std::string&>())};
    }
    if (!value->is_array()) {
        fail(QStringLiteral("Expected string list ") + quoted(path) + QLatin1Char('.'));
    }
    QStringList list;
    list.reserve(static_cast<qsizetype>(value->size()));
    for (const Json& element : *value) {
        if (!element.is_string()) {
            fail(QStringLiteral("Expected string list ") + quoted(path) + QLatin1Char('.'));
        }
        list.append(qtext(element.get_ref<const std::string&>()));
    }
    return list;
}

QStringList stringList(const Json& object, const char* key, const QString& prefix) {
    return stringListValue(member(object, key), joinPath(prefix, key));
}

// One element of a collection that may be written as a list or as an object. name is set only for
// the object form, where it is the member's key. entry points into the JSON tree and owns nothing,
// so it must not be used after parseSection has released the enclosing element.
struct NamedMap {
    std::optional<QString> name;
    const Json* entry;
};

// Unlike listFrom, this fails on an absent or null collection; an empty list or object passes and
// gives no entries. Both forms keep the order of the document, since ordered_json stores members
// in the order they were inserted. Every element must itself be an object.
QList<NamedMap> entriesFromListOrMap(const Json& object, const char* key, const QString& prefix) {
    const QString path = joinPath(prefix, key);
    const Json* value = member(object, key);
    QList<NamedMap> entries;
    if (value != nullptr && value->is_array()) {
        entries.reserve(static_cast<qsizetype>(value->size()));
        const QString elementPath = path + QStringLiteral("[]");
        for (const Json& element : *value) {
            entries.append({std::nullopt, &asMap(&element, elementPath)});
        }
        return entries;
    }
    if (value != nullptr && value->is_object()) {
        entries.reserve(static_cast<qsizetype>(value->size()));
        for (const auto& [name, element] : value->items()) {
            const QString qname = qtext(name);
            entries.append({qname, &asMap(&element, path + QLatin1Char('.') + qname)});
        }
        return entries;
    }
    fail(QStringLiteral("Expected list or object ") + quoted(path) + QLatin1Char('.'));
}

// The outer characters are tested first, so the answer does not depend on how QUrl treats blanks
// around an address. A host is demanded as well, because "https:page" has the right scheme and yet
// names no server. Lower-casing the scheme makes the comparison independent of its case.
bool isHttpsAddress(const QString& text) {
    if (text.isEmpty() || text_rules::isBlankChar(text.front()) ||
        text_rules::isBlankChar(text.back())) {
        return false;
    }
    const QUrl url(text);
    return url.isValid() && url.scheme().toLower() == QLatin1String("https") &&
           !url.host().isEmpty();
}

// Lenient where requiredHttpsUrl is strict: a wrong type, another scheme or a malformed address is
// treated as no address. A bad optional link therefore costs the record its link and not the
// bundle its parse.
std::optional<QString> optionalHttpsUrl(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    QString text = qtext(value->get_ref<const std::string&>());
    if (!isHttpsAddress(text)) {
        return std::nullopt;
    }
    return text;
}

// Used for drugs, whose reference address is mandatory. A missing address fails as a missing
// string, and one that is not https fails with its own message.
QString requiredHttpsUrl(const Json& object, const QString& prefix) {
    const QString url = requiredString(object, "referenceUrl", prefix);
    if (!isHttpsAddress(url)) {
        fail(QStringLiteral("Invalid URL at ") + quoted(joinPath(prefix, "referenceUrl")) +
             QStringLiteral(": must be an https:// URL."));
    }
    return url;
}

// Link mark-up reduced to its labels, then trimmed.
QString plainText(const QString& text) {
    // Without a "[" the pattern cannot match, so ordinary titles skip the copy and the regular
    // expression. "[Warfarin](x) oral " becomes "Warfarin oral": the label replaces the mark-up
    // first, then the outer blanks go.
    if (!text.contains(QLatin1Char('['))) {
        return text_rules::trimBlank(text);
    }
    QString reduced = text;
    reduced.replace(linkMarkup(), QStringLiteral("\\1"));
    return text_rules::trimBlank(reduced);
}

// Absent, null, empty and blank all become nullopt, so the format checks in parseMarketProduct run
// only on text that is really there. A value of another type still fails, through optionalString.
std::optional<QString> trimmedOptional(const Json& object, const char* key) {
    const auto text = optionalString(object, key);
    if (!text) {
        return std::nullopt;
    }
    QString trimmed = text_rules::trimBlank(*text);
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

// ---------------------------------------------------------------------------------------------
// Items

const QString calculatorsPath = QStringLiteral("items.calculators[]");
const QString drugsPath = QStringLiteral("items.drugs[]");
const QString flowchartsPath = QStringLiteral("items.flowcharts[]");
const QString checklistsPath = QStringLiteral("items.checklists[]");
const QString wizardsPath = QStringLiteral("items.wizards[]");
const QString marketProductsPath = QStringLiteral("items.marketProducts[]");

// An override can only refer to a calculator that the application already defines. That membership
// test takes the place of the isId check the other records use. Nothing but the id is read here;
// the translated texts are demanded later, by LocaleCheck.
CalculatorContentOverride parseCalculator(const Json& entry) {
    const QString id = requiredString(entry, "id", calculatorsPath);
    if (!all_calculators::isCalculatorDefined(id)) {
        fail(QStringLiteral("Remote calculator override references unknown calculator ") +
             quoted(id) + QLatin1Char('.'));
    }
    return CalculatorContentOverride(id);
}

// Each field is read in its own statement, so the first bad one in this order is the one reported.
// Reading them inside the constructor call would leave the order open. Only subcategory and
// genericName lose their link mark-up; the long texts keep it. The lists may be absent or empty,
// and spotNote is the one optional text.
Drug parseDrug(const Json& entry) {
    const QString& p = drugsPath;
    QString id = requiredId(entry, "id", p);
    QString category = requiredString(entry, "category", p);
    QString subcategory = plainText(requiredString(entry, "subcategory", p));
    QString genericName = plainText(requiredString(entry, "genericName", p));
    QStringList brandNames = stringList(entry, "brandNames", p);
    QStringList searchAliases = stringList(entry, "searchAliases", p);
    QString indications = requiredString(entry, "indications", p);
    QString dosing = requiredString(entry, "dosing", p);
    QString monitoring = requiredString(entry, "monitoring", p);
    QString contraindications = requiredString(entry, "contraindications", p);
    QString sideEffects = requiredString(entry, "sideEffects", p);
    QString interactions = requiredString(entry, "interactions", p);
    QString mechanism = requiredString(entry, "mechanism", p);
    QString reference = requiredString(entry, "reference", p);
    QString referenceUrl = requiredHttpsUrl(entry, p);
    QStringList clinicalTags = stringList(entry, "clinicalTags", p);
    std::optional<QString> spotNote = optionalString(entry, "spotNote");
    return Drug(std::move(id), std::move(category), std::move(subcategory), std::move(genericName),
                std::move(brandNames), std::move(searchAliases), std::move(indications),
                std::move(dosing), std::move(monitoring), std::move(contraindications),
                std::move(sideEffects), std::move(interactions), std::move(mechanism),
                std::move(reference), std::move(referenceUrl), std::move(clinicalTags),
                std::move(spotNote));
}

// The icon is fixed and the colour derived from the category; neither is read from the entry.
// Unlike in parseDrug, the reference address is optional and is dropped when it is not a usable
// https address.
ClinicalFlowchart parseFlowchart(const Json& entry) {
    const QString& p = flowchartsPath;
    QString category = requiredString(entry, "category", p);
    QString id = requiredId(entry, "id", p);
    QStringList keywords = stringList(entry, "keywords", p);
    QString title = plainText(requiredString(entry, "title", p));
    QString subtitle = plainText(requiredString(entry, "subtitle", p));
    QString overview = requiredString(entry, "overview", p);
    QString initialAssessment = requiredString(entry, "initialAssessment", p);
    QString decisionPoints = requiredString(entry, "decisionPoints", p);
    QString management = requiredString(entry, "management", p);
    QString disposition = requiredString(entry, "disposition", p);
    QString keyPearls = requiredString(entry, "keyPearls", p);
    QString reference = requiredString(entry, "reference", p);
    std::optional<QString> referenceUrl = optionalHttpsUrl(entry, "referenceUrl");
    // Worked out before the constructor call, because category is moved from there. Arguments are
    // evaluated in no fixed order, so a call placed among them could see an emptied category and
    // pick the fallback colour.
    const quint32 colour = ContentBundleParser::flowchartAccentColor(category);
    return ClinicalFlowchart(std::move(id), std::move(category), ClinicalFlowchart::fixedIcon,
                             colour, std::move(keywords), std::move(title), std::move(subtitle),
                             std::move(overview), std::move(initialAssessment),
                             std::move(decisionPoints), std::move(management),
                             std::move(disposition), std::move(keyPearls), std::move(reference),
                             std::move(referenceUrl));
}

// The id of a checklist item or wizard node: its own "id", else the key it stands under.
QString entryId(const NamedMap& named, const char* invalidMessage) {
    // The entry's own "id" wins over the key. {"a": {"title": ...}} gives "a", while {"a": {"id":
    // "b"}} gives "b". An own id that is badly formed fails instead of falling back to the key. An
    // element of a list has no key, so without an "id" it fails and the message shows "null".
    std::optional<QString> id = optionalString(*named.entry, "id");
    if (!id) {
        id = named.name;
    }
    if (!id || !isId(*id)) {
        fail(QString::fromLatin1(invalidMessage) + quoted(id ? *id : QStringLiteral("null")) +
             QLatin1Char('.'));
    }
    return *id;
}

// The id is settled first because the path in every later message contains it, which points to the
// exact item rather than just to the section.
ChecklistItem parseChecklistItem(const NamedMap& named) {
    QString id = entryId(named, "Invalid checklist item id ");
    const Json& entry = *named.entry;
    const QString p = QStringLiteral("items.checklists[].items.") + id;
    QString title = requiredString(entry, "title", p);
    QString defaultText = requiredString(entry, "defaultText", p);
    QString pathologicalText = requiredString(entry, "pathologicalText", p);
    std::optional<QString> pathDescription = optionalString(entry, "pathDescription");
    std::optional<QStringList> hints;
    // Keeps "no hints given" apart from "no hints": without the key the optional stays empty,
    // while "hints": null or an empty list gives an optional holding an empty list.
    if (entry.contains("hints")) {
        hints = stringList(entry, "hints", p);
    }
    std::optional<QString> section = optionalString(entry, "section");
    return ChecklistItem(std::move(id), std::move(title), std::move(defaultText),
                         std::move(pathologicalText), std::move(pathDescription), std::move(hints),
                         std::move(section));
}

AssistantChecklist parseChecklist(const Json& entry) {
    const QString& p = checklistsPath;
    QString category = requiredString(entry, "category", p);
    QString id = requiredId(entry, "id", p);
    const quint32 colour = ContentBundleParser::assistantAccentColor(category);
    QString title = plainText(requiredString(entry, "title", p));
    QString subtitle = plainText(requiredString(entry, "subtitle", p));
    QList<ChecklistItem> items;
    // Either form of "items" is accepted and its order becomes the order of the checklist. The
    // collection must be present, though it may be empty.
    for (const NamedMap& named : entriesFromListOrMap(entry, "items", p)) {
        items.append(parseChecklistItem(named));
    }
    QString reference = requiredString(entry, "reference", p);
    std::optional<QString> referenceUrl = optionalHttpsUrl(entry, "referenceUrl");
    std::optional<QString> imageUrl = optionalHttpsUrl(entry, "imageUrl");
    return AssistantChecklist(std::move(id), std::move(category), AssistantChecklist::fixedIcon,
                              colour, std::move(title), std::move(subtitle), std::move(items),
                              std::move(reference), std::move(referenceUrl), std::move(imageUrl));
}

// A node without options is valid and ends the path through the wizard. The nextNodeId of an
// option is only stored here: it may name a node that has not been read yet, so parseWizard checks
// the targets once it has all nodes.
DiagnosticNode parseNode(const NamedMap& named) {
    QString id = entryId(named, "Invalid wizard node id ");
    const Json& entry = *named.entry;
    const QString p = QStringLiteral("items.wizards[].nodes.") + id;
    QString question = requiredString(entry, "question", p);
    std::optional<QString> info = optionalString(entry, "info");
    QList<DiagnosticOption> options;
    const QString optionsPath = joinPath(p, "options");
    if (const Json* list = listFrom(member(entry, "options"), optionsPath)) {
        const QString optionPath = optionsPath + QStringLiteral("[]");
        options.reserve(static_cast<qsizetype>(list->size()));
        for (const Json& element : *list) {
            const Json& option = asMap(&element, optionPath);
            QString label = requiredString(option, "label", optionPath);
            std::optional<QString> nextNodeId = optionalString(option, "nextNodeId");
            std::optional<QString> conclusion = optionalString(option, "conclusion");
            const Json* pathological = member(option, "isPathological");
            // Anything but the JSON boolean true counts as false, including absent, null, 1 and
            // the text "true". This flag never fails the parse.
            const bool isPathological =
                pathological != nullptr && pathological->is_boolean() && pathological->get<bool>();
            options.append(DiagnosticOption(std::move(label), std::move(nextNodeId),
                                            std::move(conclusion), isPathological));
        }
    }
    return DiagnosticNode(std::move(id), std::move(question), std::move(info), std::move(options));
}

// Works in two passes: all nodes are read and indexed first, then the start node and the option
// targets are looked up. A single pass would refuse an option that leads to a node further down.
AssistantWizard parseWizard(const Json& entry) {
    const QString& p = wizardsPath;
    QString category = requiredString(entry, "category", p);

    // Node id -> node in first-appearance order; a repeated id replaces the node in place.
    QList<DiagnosticNode> nodes;
    // Maps a node id to its position in nodes. A position stays right when the list grows and
    // moves its elements, which a pointer would not.
    QHash<QString, qsizetype> index;
    for (const NamedMap& named : entriesFromListOrMap(entry, "nodes", p)) {
        DiagnosticNode node = parseNode(named);
        const auto it = index.constFind(node.id());
        // With the ids a, b, a the second a takes over position 0 and the result is a, b. The
        // index needs no update, since the position does not change.
        if (it != index.constEnd()) {
            nodes[it.value()] = std::move(node);
        } else {
            // Must come before the append: the current size is the position the node is about to
            // get, and the append moves the node away, after which its id can no longer be read.
            index.insert(node.id(), nodes.size());
            nodes.append(std::move(node));
        }
    }

    // This also refuses a wizard without nodes: an empty "nodes" gets through
    // entriesFromListOrMap, but then no start id can be found in the index.
    QString startNodeId = requiredString(entry, "startNodeId", p);
    if (!index.contains(startNodeId)) {
        fail(QStringLiteral("Wizard startNodeId ") + quoted(startNodeId) +
             QStringLiteral(" is not present in nodes."));
    }
    // Walks the final list, so the options of a node that was replaced no longer count. An option
    // without nextNodeId passes; one that has it must name a node of this same wizard.
    for (const DiagnosticNode& node : nodes) {
        for (const DiagnosticOption& option : node.options()) {
            if (option.nextNodeId() && !index.contains(*option.nextNodeId())) {
                fail(QStringLiteral("Wizard option points to missing nextNodeId ") +
                     quoted(*option.nextNodeId()) + QLatin1Char('.'));
            }
        }
    }

    QString id = requiredId(entry, "id", p);
    const quint32 colour = ContentBundleParser::assistantAccentColor(category);
    QString title = plainText(requiredString(entry, "title", p));
    QString subtitle = plainText(requiredString(entry, "subtitle", p));
    QString reference = requiredString(entry, "reference", p);
    std::optional<QString> referenceUrl = optionalHttpsUrl(entry, "referenceUrl");
    return AssistantWizard(std::move(id), std::move(category), AssistantWizard::fixedIcon, colour,
                           std::move(title), std::move(subtitle), std::move(startNodeId),
                           std::move(nodes), std::move(reference), std::move(referenceUrl));
}

// One copy of each text that many records repeat (a product's ATC code, active ingredient and
// linked drug): each record shares the first copy the parse made.
class SharedTexts {
public:
    // QString is implicitly shared, so assigning the known copy makes this text refer to the same
    // buffer and lets go of its own. A text seen for the first time goes into the set and shares
    // its buffer with later equals. Empty texts are skipped, as there is no buffer worth sharing.
    void share(QString& text) {
        if (text.isEmpty()) {
            return;
        }
        const auto known = m_texts.constFind(text);
        if (known != m_texts.constEnd()) {
            text = *known;
        } else {
            m_texts.insert(text);
        }
    }
    void share(std::optional<QString>& text) {
        if (text) {
            share(*text);
        }
    }

private:
    // Lives for one parse only. The records hold their own references to the buffers, so the texts
    // outlast the set.
    QSet<QString> m_texts;
};

// The optional codes are checked only when there is text: a blank atcCode ends up as an empty
// string and skips the format test. linkedDrugId is tested for its form alone; this function does
// not look for the drug. activeIngredient may be absent and is then empty.
MarketProduct parseMarketProduct(const Json& entry, SharedTexts& shared) {
    const QString& p = marketProductsPath;
    QString atcCode = trimmedOptional(entry, "atcCode").value_or(QString());
    if (!atcCode.isEmpty() && !code_forms::isAtcCode(atcCode)) {
        fail(QStringLiteral("Invalid ATC code ") + quoted(atcCode) + QStringLiteral(" at ") +
             quoted(joinPath(p, "atcCode")) + QLatin1Char('.'));
    }
    std::optional<QString> barcode = trimmedOptional(entry, "barcode");
    if (barcode && !code_forms::isBarcode(*barcode)) {
        fail(QStringLiteral("Invalid barcode ") + quoted(*barcode) + QStringLiteral(" at ") +
             quoted(joinPath(p, "barcode")) + QLatin1Char('.'));
    }
    std::optional<QString> linkedDrugId = trimmedOptional(entry, "linkedDrugId");
    if (linkedDrugId && !isId(*linkedDrugId)) {
        fail(QStringLiteral("Invalid id ") + quoted(*linkedDrugId) + QStringLiteral(" at ") +
             quoted(joinPath(p, "linkedDrugId")) + QLatin1Char('.'));
    }
    QString id = requiredId(entry, "id", p);
    if (!id.startsWith(QLatin1String("mp_"))) {
        fail(QStringLiteral("Market product id ") + quoted(id) +
             QStringLiteral(" must start with \"mp_\" \u2014 the source slug is read back out "
                            "of it."));
    }
    // The prefix test has passed, so a length of 3 means the id is exactly "mp_" with nothing
    // after it. "mp_a" is the shortest form that gets through here.
    if (id.size() == 3) {
        fail(QStringLiteral("Market product id ") + quoted(id) +
             QStringLiteral(" has no source slug after \"mp_\"."));
    }
    std::optional<QString> sourceSlug = trimmedOptional(entry, "sourceSlug");
    if (sourceSlug && !MarketProduct::isSlug(*sourceSlug)) {
        fail(QStringLiteral("Invalid slug ") + quoted(*sourceSlug) + QStringLiteral(" at ") +
             quoted(joinPath(p, "sourceSlug")) + QLatin1Char('.'));
    }
    QString brandName = plainText(requiredString(entry, "brandName", p));
    QString activeIngredient =
        plainText(optionalString(entry, "activeIngredient").value_or(QString()));
    // Sharing comes after trimming, mark-up removal and the format checks, so that equal final
    // texts meet in the set, and before the constructor call, which moves the texts away.
    shared.share(atcCode);
    shared.share(activeIngredient);
    shared.share(linkedDrugId);
    return MarketProduct(std::move(id), std::move(brandName), std::move(activeIngredient),
                         std::move(atcCode), std::move(barcode), std::move(linkedDrugId),
                         std::move(sourceSlug));
}

// `releasable`, when given, is the same items object owned by the caller: each element is
// freed as soon as its record is built, so the decoded JSON and the records never both exist
// whole.
template <typename T, typename Parse>
QList<T> parseSection(const Json* items, Json* releasable, const char* section,
                      const QString& elementPath, Parse parse) {
    // No "items" at all and an absent or null section both give an empty list. An element that is
    // null or not an object fails.
    if (items == nullptr) {
        return {};
    }
    const Json* list =
        listFrom(member(*items, section), QStringLiteral("items.") + QLatin1String(section));
    QList<T> parsed;
    if (list == nullptr) {
        return parsed;
    }
    // The same array as list, reached through the caller's mutable tree. The lookup cannot miss,
    // because list was found under this key in the same object.
    Json* owned = releasable != nullptr ? &*releasable->find(section) : nullptr;
    parsed.reserve(static_cast<qsizetype>(list->size()));
    for (std::size_t i = 0; i < list->size(); ++i) {
        parsed.append(parse(asMap(&(*list)[i], elementPath)));
        // Setting the element to null frees its content but keeps the array's length, so the loop
        // bound and later indexes stay valid; erasing it would shift the rest. It is done only
        // after parse has returned, since the parse functions hold pointers into the element. A
        // null element is refused by asMap, so a released section cannot be parsed again.
        if (owned != nullptr) {
            (*owned)[i] = nullptr;
        }
    }
    return parsed;
}

// ---------------------------------------------------------------------------------------------
// Locale completeness

// Member lookup that stays linear for large objects (sections keyed by thousands of ids).
class ObjectIndex {
public:
    // ordered_json searches an object from the front, so looking up 5,000 ids among 5,000 members
    // would take about 12.5 million key comparisons. Above 16 members a hash table is built once
    // instead. Its keys and values are views and pointers into the object, which must outlive the
    // index and stay unchanged. The value must be an object; callers check that first.
    explicit ObjectIndex(const Json& object) : m_object(object) {
        if (object.size() > 16) {
            m_positions.reserve(object.size());
            for (const auto& [key, value] : object.get_ref<const Json::object_t&>()) {
                m_positions.emplace(key, &value);
            }
        }
    }

    const Json* find(const QString& key) const {
        const std::string k = key.toStdString();
        // An empty table means the object has at most 16 members, as a larger one always fills it,
        // and the short search from the front is used.
        if (m_positions.empty()) {
            const auto it = m_object.find(k);
            return it == m_object.end() ? nullptr : &*it;
        }
        const auto it = m_positions.find(k);
        return it == m_positions.end() ? nullptr : it->second;
    }

private:
    const Json& m_object;
    std::unordered_map<std::string_view, const Json*> m_positions;
};

// Tells a missing translation from one of the wrong type, with the full path in both messages,
// such as "localizations.tr.drugs.x" for a drug with the id "x".
const Json& localizedEntry(const Json* value, const QString& entryPath) {
    if (isAbsent(value)) {
        fail(QStringLiteral("Missing localized entry ") + quoted(entryPath) + QLatin1Char('.'));
    }
    if (!value->is_object()) {
        fail(QStringLiteral("Expected object ") + quoted(entryPath) + QLatin1Char('.'));
    }
    return *value;
}

// The same test as in requiredString, but the text is neither converted nor returned: only its
// presence matters, and the bundle keeps the translations as JSON.
void requireLocalizedString(const Json& entry, const char* field, const QString& entryPath) {
    const Json* value = member(entry, field);
    if (value == nullptr || !value->is_string() ||
        isBlankText(value->get_ref<const std::string&>())) {
        fail(QStringLiteral("Missing localized string ") + quoted(joinPath(entryPath, field)) +
             QLatin1Char('.'));
    }
}

void requireLocalizedStrings(const Json& entry, std::initializer_list<const char*> fields,
                             const QString& entryPath) {
    for (const char* field : fields) {
        requireLocalizedString(entry, field, entryPath);
    }
}

// The object under `key` of `entry`, or the given failures when it is absent or not an object.
const Json& localizedObject(const Json& entry, const char* key, const QString& entryPath,
                            const QString& missingMessage) {
    const Json* value = member(entry, key);
    if (isAbsent(value)) {
        fail(missingMessage);
    }
    if (!value->is_object()) {
        fail(QStringLiteral("Expected object ") + quoted(joinPath(entryPath, key)) +
             QLatin1Char('.'));
    }
    return *value;
}

// Checks one locale against the records already built. It goes from the records to the
// translations and never the other way, so translations for ids the bundle does not contain are
// not reported. The items and the locale are held by reference and must outlive the object, which
// validateLocaleCompleteness uses as a temporary.
class LocaleCheck {
public:
    LocaleCheck(const ContentBundleItems& items, const Json& locale, const QString& code)
        : m_items(items), m_locale(locale), m_code(code) {}

    // A section is demanded only when the bundle has records of that kind: a bundle with drugs
    // alone needs "drugs" in each locale and nothing else. Market products have no check here. The
    // names in the locale differ in part from those under "items": calculators stand under
    // "calcs".
    void run() const {
        const auto& items = m_items;
        if (!items.calculators().isEmpty()) {
            const Section section = sectionFor("calcs");
            for (const auto& calculator : items.calculators()) {
                const QString entryPath = section.path + calculator.id();
                const Json& entry = localizedEntry(section.index.find(calculator.id()), entryPath);
                requireLocalizedStrings(entry, {"title", "short", "desc"}, entryPath);
            }
        }
        if (!items.drugs().isEmpty()) {
            // Built once for all drugs, since making the index walks the whole section; a new one
            // for each drug would undo its gain.
            const Section section = sectionFor("drugs");
            for (const auto& drug : items.drugs()) {
                const QString entryPath = section.path + drug.id();
                const Json& entry = localizedEntry(section.index.find(drug.id()), entryPath);
                // The texts that every drug must have in each locale. Other members, such as
                // brandNames, reference and spotNote, may be left out of a translation without
                // failing this check.
                requireLocalizedStrings(entry,
                                        {"genericName", "subcategory", "indications", "dosing",
                                         "monitoring", "contraindications", "sideEffects",
                                         "interactions", "mechanism"},
                                        entryPath);
            }
        }
        if (!items.flowcharts().isEmpty()) {
            const Section section = sectionFor("flowcharts");
            for (const auto& flowchart : items.flowcharts()) {
                const QString entryPath = section.path + flowchart.id();
                const Json& entry = localizedEntry(section.index.find(flowchart.id()), entryPath);
                requireLocalizedStrings(entry,
                                        {"title", "subtitle", "overview", "initialAssessment",
                                         "decisionPoints", "management", "disposition",
                                         "keyPearls"},
                                        entryPath);
            }
        }
        // Checklists and wizards share the one section "assistants", keyed by id, so it is needed
        // as soon as either kind is present.
        if (!items.checklists().isEmpty() || !items.wizards().isEmpty()) {
            const Section section = sectionFor("assistants");
            for (const auto& checklist : items.checklists()) {
                checkChecklist(section, checklist);
            }
            for (const auto& wizard : items.wizards()) {
                checkWizard(section, wizard);
            }
        }
    }

private:
    // Pairs the lookup with the start of the path for messages. The path ends in a dot so that an
    // id can be appended directly. The index points into the locale's JSON, not into this struct,
    // so returning a Section by value leaves it intact.
    struct Section {
        ObjectIndex index;
        QString path; // "localizations.<locale>.<section>."
    };

    Section sectionFor(const char* name) const {
        const Json* value = member(m_locale, name);
        if (isAbsent(value)) {
            fail(QStringLiteral("Missing localization section ") +
                 quoted(QString::fromLatin1(name)) + QLatin1Char('.'));
        }
        if (!value->is_object()) {
            fail(QStringLiteral("Expected object ") +
                 quoted(QStringLiteral("localizations.") + QLatin1String(name)) + QLatin1Char('.'));
        }
        return Section{ObjectIndex(*value), QStringLiteral("localizations.") + m_code +
                                                QLatin1Char('.') + QLatin1String(name) +
                                                QLatin1Char('.')};
    }

    // The translated "items" must be an object keyed by item id, even when the bundle itself lists
    // the items in an array. It is demanded for a checklist without items too, where an empty
    // object is enough.
    void checkChecklist(const Section& section, const AssistantChecklist& checklist) const {
        const QString entryPath = section.path + checklist.id();
        const Json& entry = localizedEntry(section.index.find(checklist.id()), entryPath);
        requireLocalizedStrings(entry, {"title", "subtitle"}, entryPath);
        const Json& items =
            localizedObject(entry, "items", entryPath,
                            QStringLiteral("Missing localized checklist items for ") +
                                checklist.id() + QLatin1Char('.'));
        const ObjectIndex itemIndex(items);
        for (const auto& item : checklist.items()) {
            const QString itemPath = entryPath + QStringLiteral(".items.") + item.id();
            const Json& itemEntry = localizedEntry(itemIndex.find(item.id()), itemPath);
            requireLocalizedStrings(itemEntry, {"title", "defaultText", "pathologicalText"},
                                    itemPath);
        }
    }

    void checkWizard(const Section& section, const AssistantWizard& wizard) const {
        const QString entryPath = section.path + wizard.id();
        const Json& entry = localizedEntry(section.index.find(wizard.id()), entryPath);
        requireLocalizedStrings(entry, {"title", "subtitle"}, entryPath);
        const Json& nodes = localizedObject(entry, "nodes", entryPath,
                                            QStringLiteral("Missing localized wizard nodes for ") +
                                                wizard.id() + QLatin1Char('.'));
        const ObjectIndex nodeIndex(nodes);
        for (const auto& node : wizard.nodes()) {
            const QString nodePath = entryPath + QStringLiteral(".nodes.") + node.id();
            const Json& nodeEntry = localizedEntry(nodeIndex.find(node.id()), nodePath);
            requireLocalizedString(nodeEntry, "question", nodePath);
            // A translated info text is needed only where the node itself has one; the question is
            // needed for every node.
            if (node.info()) {
                requireLocalizedString(nodeEntry, "info", nodePath);
            }
            // Demanded for each node, including one without options, for which an empty object
            // passes.
            const Json& options =
                localizedObject(nodeEntry, "options", nodePath,
                                QStringLiteral("Missing localized wizard options for ") +
                                    wizard.id() + QLatin1Char('.') + node.id() + QLatin1Char('.'));
            const auto& nodeOptions = node.options();
            for (qsizetype k = 0; k < nodeOptions.size(); ++k) {
                // Options have no id, so their translations are keyed by position: "0" for the
                // first, "1" for the second. Reordering a node's options therefore means
                // renumbering them in all locales, or labels end up on the wrong option with no
                // failure here.
                const QString position = QString::number(k);
                const QString optionPath = nodePath + QStringLiteral(".options.") + position;
                const Json& optionEntry =
                    localizedEntry(member(options, position.toLatin1().constData()), optionPath);
                requireLocalizedString(optionEntry, "label", optionPath);
                // Only an option that carries a conclusion needs a translated one; an option that
                // just leads to another node needs its label alone.
                if (nodeOptions.at(k).conclusion()) {
                    requireLocalizedString(optionEntry, "conclusion", optionPath);
                }
            }
        }
    }

    const ContentBundleItems& m_items;
    const Json& m_locale;
    const QString m_code;
};

void validateLocaleCompleteness(const ContentBundleItems& items, const Json* localizations) {
    // Market products are left out on purpose of the count, so a bundle with only products or
    // deletions needs no translations.
    const bool hasTranslatedItems = !items.calculators().isEmpty() || !items.drugs().isEmpty() ||
                                    !items.flowcharts().isEmpty() ||
                                    !items.checklists().isEmpty() || !items.wizards().isEmpty();
    const bool hasLocalizations = localizations != nullptr && !localizations->empty();
    // Translations without translated items still go through the loop. {"tr": {}, "en": {}, "de":
    // {}} then passes, because no section is demanded, while {"tr": {}} alone fails at "en".
    if (!hasTranslatedItems && !hasLocalizations) {
        return;
    }
    // Stands in for absent translations, so that a bundle with translated items but no
    // "localizations" fails in the loop with the ordinary message for the first locale.
    static const Json emptyObject = Json::object();
    const Json& all = localizations != nullptr ? *localizations : emptyObject;
    for (const char* code : {"tr", "en", "de"}) {
        const QString qcode = QString::fromLatin1(code);
        const Json* locale = member(all, code);
        if (isAbsent(locale)) {
            fail(QStringLiteral("Missing required locale ") + quoted(qcode) + QLatin1Char('.'));
        }
        if (!locale->is_object()) {
            fail(QStringLiteral("Expected object ") +
                 quoted(QStringLiteral("localizations.") + qcode) + QLatin1Char('.'));
        }
        LocaleCheck(items, *locale, qcode).run();
    }
}

// ---------------------------------------------------------------------------------------------
// Deletions

QList<ContentDeletion> parseDeletions(const Json& map) {
    QList<ContentDeletion> deletions;
    const Json* list = listFrom(member(map, "deletedIds"), QStringLiteral("deletedIds"));
    if (list == nullptr) {
        return deletions;
    }
    static const QString entryPath = QStringLiteral("deletedIds[]");
    deletions.reserve(static_cast<qsizetype>(list->size()));
    for (const Json& element : *list) {
        // The short form is one text with exactly one colon: "drugs:x" gives the type "drugs" and
        // the id "x". A text with no colon or with several falls through to asMap, which refuses
        // it as not being an object.
        if (element.is_string()) {
            const std::string& text = element.get_ref<const std::string&>();
            const auto colon = text.find(':');
            if (colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
                deletions.append(
                    ContentDeletion(qtext(text.substr(0, colon)), qtext(text.substr(colon + 1))));
                continue;
            }
        }
        // The long form, an object with "type" and "id", where the id must also pass isId.
        const Json& entry = asMap(&element, entryPath);
        QString type = requiredString(entry, "type", entryPath);
        QString id = requiredId(entry, "id", entryPath);
        deletions.append(ContentDeletion(std::move(type), std::move(id)));
    }
    return deletions;
}

// ---------------------------------------------------------------------------------------------

const char* const sectionNames[] = {"calculators", "flowcharts",     "drugs",
                                    "checklists",  "marketProducts", "wizards"};

// `owned`, when given, is `map` itself, owned by the caller: its items are released while they
// are read and its translations are moved into the bundle instead of copied. With
// `leaveTranslations` they are checked and left where they are, for withTranslations.
ContentBundle parseBundle(const Json& map, Json* owned, bool validateLinks,
                          bool leaveTranslations = false) {
    // Tested first so that a list or a plain value as root is reported for what it is, and not as
    // a missing schemaVersion.
    if (!map.is_object()) {
        fail(QStringLiteral("Bundle root must be an object."));
    }

    const Json* schemaVersion = member(map, "schemaVersion");
    // A version written as 1.0 is a floating-point number in JSON terms and is refused here, as is
    // the text "1".
    if (schemaVersion == nullptr ||
        !(schemaVersion->is_number_integer() || schemaVersion->is_number_unsigned())) {
        fail(QStringLiteral("Missing integer \"schemaVersion\"."));
    }
    // is_number_integer is true for unsigned values as well, so this one comparison covers both
    // kinds. The message does tell them apart: an unsigned value above the signed range would
    // otherwise be printed as a negative number.
    if (!(schemaVersion->is_number_integer() && schemaVersion->get<qint64>() == 1)) {
        const QString n = schemaVersion->is_number_unsigned()
                              ? QString::number(schemaVersion->get<quint64>())
                              : QString::number(schemaVersion->get<qint64>());
        fail(QStringLiteral("Unsupported schemaVersion ") + n + QLatin1Char('.'));
    }

    const Json* items = optionalMap(member(map, "items"), QStringLiteral("items"));
    if (items != nullptr) {
        // An unknown section fails instead of being skipped, so a misspelled name such as "drug"
        // cannot silently lose its records. This happens before any record is read, and so before
        // anything is released.
        for (auto it = items->begin(); it != items->end(); ++it) {
            const std::string& key = it.key();
            const bool known = std::any_of(std::begin(sectionNames), std::end(sectionNames),
                                           [&key](const char* name) { return key == name; });
            if (!known) {
                fail(QStringLiteral("Unsupported content item section ") + quoted(qtext(key)) +
                     QLatin1Char('.'));
            }
        }
    }

    // The same object as items, but mutable. It stays null when the caller keeps the tree, and
    // parseSection then releases nothing.
    Json* ownedItems = items != nullptr && owned != nullptr ? &*owned->find("items") : nullptr;
    auto calculators = parseSection<CalculatorContentOverride>(items, ownedItems, "calculators",
                                                               calculatorsPath, parseCalculator);
    auto drugs = parseSection<Drug>(items, ownedItems, "drugs", drugsPath, parseDrug);
    auto flowcharts = parseSection<ClinicalFlowchart>(items, ownedItems, "flowcharts",
                                                      flowchartsPath, parseFlowchart);
    auto checklists = parseSection<AssistantChecklist>(items, ownedItems, "checklists",
                                                       checklistsPath, parseChecklist);
    auto wizards =
        parseSection<AssistantWizard>(items, ownedItems, "wizards", wizardsPath, parseWizard);
    // One set for all products, declared outside the lambda so that it lasts from the first
    // product to the last.
    SharedTexts sharedTexts;
    auto marketProducts = parseSection<MarketProduct>(
        items, ownedItems, "marketProducts", marketProductsPath,
        [&sharedTexts](const Json& entry) { return parseMarketProduct(entry, sharedTexts); });
    ContentBundleItems bundleItems(std::move(calculators), std::move(drugs), std::move(flowcharts),
                                   std::move(checklists), std::move(wizards),
                                   std::move(marketProducts));

    const Json* localizations =
        optionalMap(member(map, "localizations"), QStringLiteral("localizations"));

    // Has to stand between the two steps around it: it needs the finished records, and it must
    // read the translations before they are moved out of an owned tree further down.
    validateLocaleCompleteness(bundleItems, localizations);

    QString contentVersion = requiredString(map, "contentVersion", QString());

    std::optional<QDateTime> generatedAt;
    const Json* generated = member(map, "generatedAt");
    // Absent or null leaves the date unset. A value that is not a string or is blank is reported
    // as expected, one that iso_date_time cannot read as invalid.
    if (!isAbsent(generated)) {
        if (!generated->is_string() || isBlankText(generated->get_ref<const std::string&>())) {
            fail(QStringLiteral("Expected ISO date \"generatedAt\"."));
        }
        generatedAt = iso_date_time::parse(qtext(generated->get_ref<const std::string&>()));
        if (!generatedAt) {
            fail(QStringLiteral("Invalid ISO date \"generatedAt\"."));
        }
    }

    // Called for its check alone: a minAppVersion that is present must be a string or null. The
    // text is not used here.
    optionalString(map, "minAppVersion");

    // Stays null when there are no translations, when the object is empty, and when
    // leaveTranslations asks for them to remain in the tree.
    std::shared_ptr<const Json> localizationCopy;
    if (localizations != nullptr && !localizations->empty()) {
        // Everything that walks translations recurses; the reader's cap keeps that bounded,
        // and values built in code are held to the same cap here.
        if (json_reader::nestingDepth(*localizations) > json_reader::maxDepth) {
            fail(QStringLiteral("Localizations nest deeper than %1 levels.")
                     .arg(json_reader::maxDepth));
        }
        // An owned tree gives its translations away, which avoids a second copy of what can be a
        // large object. From here on localizations points to a moved-from value and must not be
        // read again.
        if (owned != nullptr) {
            localizationCopy =
                std::make_shared<const Json>(std::move(*owned->find("localizations")));
        } else if (!leaveTranslations) {
            localizationCopy = std::make_shared<const Json>(*localizations);
        }
    }

    // Still readable in an owned tree, since only the content of "items" and "localizations" has
    // been taken out.
    QList<ContentDeletion> deletedIds = parseDeletions(map);

    // As with minAppVersion, only the type is checked; the checksum is not compared with the
    // content at this point.
    optionalString(map, "checksum");

    ContentBundle bundle(std::move(contentVersion), std::move(generatedAt), std::move(bundleItems),
                         std::move(localizationCopy), std::move(deletedIds));
    // Runs last because it needs the complete bundle, translations included, and compares it with
    // the bundled catalogue. parseMapLeavingTranslations turns it off, as its bundle does not hold
    // the translations yet.
    if (validateLinks) {
        ContentLinkValidator::validateBundle(bundle, ContentCatalog::bundled());
    }
    return bundle;
}

} // namespace

// Leaves the caller's tree untouched, at the price of copying the translations; the overload for a
// temporary moves them instead.
ContentBundle ContentBundleParser::parseMap(const nlohmann::ordered_json& map, bool validateLinks) {
    return parseBundle(map, nullptr, validateLinks);
}

// The tree is passed twice, once to read and once to release. It is used up afterwards, even when
// the parse fails halfway, so the caller must not parse or encode it again. A root that is not an
// object has nothing to release and is refused at once.
ContentBundle ContentBundleParser::parseMap(nlohmann::ordered_json&& map, bool validateLinks) {
    return parseBundle(map, map.is_object() ? &map : nullptr, validateLinks);
}

// First half of a parse in two steps. The translations are checked in full but stay in the map, so
// the bundle comes back without them; withTranslations adds them later from the same map.
ContentBundle ContentBundleParser::parseMapLeavingTranslations(const nlohmann::ordered_json& map) {
    return parseBundle(map, nullptr, false, true);
}

ContentBundle ContentBundleParser::withTranslations(const ContentBundle& parsed,
                                                    nlohmann::ordered_json&& map) {
    // Second half of the two steps. Nothing is checked again, so the map must be the one that
    // parsed was read from. end serves as the mark for "not found", also when the root is not an
    // object.
    const auto tree = map.is_object() ? map.find("localizations") : map.end();
    if (tree == map.end() || !tree->is_object() || tree->empty()) {
        return parsed; // none to take (the parse refused any other value there)
    }
    // Builds a new bundle and leaves parsed as it was. The translations are moved, so the map no
    // longer holds them afterwards.
    return ContentBundle(parsed.contentVersion(), parsed.generatedAt(), parsed.items(),
                         std::make_shared<const Json>(std::move(*tree)), parsed.deletedIds());
}

ContentBundle ContentBundleParser::parseJson(const QByteArray& utf8) {
    // The tree is local and handed on as a temporary, so it shrinks while the records grow. This
    // entry point always checks links.
    Json root = json_reader::parse(utf8);
    if (!root.is_object()) {
        fail(QStringLiteral("Bundle root must be an object."));
    }
    return parseMap(std::move(root), true);
}

// The comparison is exact, including case. A category not named here is no error and gets the last
// colour, so new categories can arrive in content without a change to the code.
quint32 ContentBundleParser::flowchartAccentColor(const QString& category) {
    if (category == QLatin1String("cardiovascular") ||
        category == QLatin1String("cardiac_arrest")) {
        return 0xFFE53E3Eu;
    }
    if (category == QLatin1String("respiratory")) {
        return 0xFF3182CEu;
    }
    if (category == QLatin1String("infectious")) {
        return 0xFF38A169u;
    }
    if (category == QLatin1String("trauma")) {
        return 0xFFD69E2Eu;
    }
    return 0xFF2C7A7Bu;
}

// A separate table from the one for flowcharts, with its own categories and its own fallback: an
// unknown category gets 0xFF38A169 here but 0xFF2C7A7B there. Used for checklists and wizards
// alike.
quint32 ContentBundleParser::assistantAccentColor(const QString& category) {
    if (category == QLatin1String("labs")) {
        return 0xFF7B1FA2u;
    }
    if (category == QLatin1String("ekg")) {
        return 0xFFE53E3Eu;
    }
    if (category == QLatin1String("imaging")) {
        return 0xFF3182CEu;
    }
    return 0xFF38A169u;
}
