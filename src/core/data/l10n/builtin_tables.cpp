/*
 * Assembles the translation trees of the three languages from JSON resources and keeps them for
 * the life of the program. For each language the main file supplies the namespaces, and the
 * calculator files supply the subtrees that are put in place of its "calcs" entry. The list of
 * calculator ids decides which of those files are read and in which order their subtrees stand. A
 * resource that is absent counts as empty, while one with broken JSON raises an exception.
 */
#include "core/data/l10n/builtin_tables.h"

#include "core/data/l10n/text_tree_json.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace l10n_tables {

namespace {

// A file that cannot be opened and a file without content give the same empty result, so the
// caller cannot tell them apart.
QByteArray readResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// The ordered JSON type keeps keys as they stand in the file, and the tables take over that order.
// The default JSON type would sort them by name.
nlohmann::ordered_json parseResource(const QString& path) {
    const QByteArray bytes = readResource(path);
    // Parsing zero bytes would throw, so an absent file is turned into an empty object here.
    if (bytes.isEmpty()) {
        return nlohmann::ordered_json::object();
    }
    try {
        return nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const nlohmann::json::exception& e) {
        // Built-in data is part of the program: a broken file is a build fault, not user input.
        throw std::logic_error("built-in translation file " + path.toStdString() +
                               " is not valid JSON: " + e.what());
    }
}

// The code serves twice: as the name of the language's main file and as the key of its part in
// each calculator file.
const char* languageKey(Table table) {
    switch (table) {
    case Table::english:
        return "en";
    case Table::german:
        return "de";
    case Table::turkish:
        break;
    }
    return "tr";
}

TextNodePtr assemble(Table table) {
    const char* lang = languageKey(table);
    const auto root = parseResource(QStringLiteral(":/l10n/tables/%1.json").arg(QLatin1String(lang)));

    QList<std::pair<QString, TextNodePtr>> calcs;
    for (const QString& id : calculatorTableOrder()) {
        const auto file = parseResource(QStringLiteral(":/l10n/tables/calcs/%1.json").arg(id));
        // A calculator without a file, or without a part for this language, is left out of the
        // table without an error.
        if (file.is_object() && file.contains(lang)) {
            calcs.append({id, text_tree_json::fromJson(file.at(lang))});
        }
    }

    QList<std::pair<QString, TextNodePtr>> entries;
    bool calcsPlaced = false;
    if (root.is_object()) {
        for (const auto& [key, value] : root.items()) {
            const QString name = QString::fromStdString(key);
            if (name == QLatin1String("calcs")) {
                // The collected subtrees replace whatever the main file holds under "calcs", but
                // keep its position among the namespaces.
                entries.append({name, TextNode::makeTable(calcs)});
                calcsPlaced = true;
            } else {
                entries.append({name, text_tree_json::fromJson(value)});
            }
        }
    }
    // Without such an entry in the main file, even when that file is absent, the calculators go to
    // the end, so the table has "calcs" in either case.
    if (!calcsPlaced) {
        entries.append({QStringLiteral("calcs"), TextNode::makeTable(calcs)});
    }
    return TextNode::makeTable(entries);
}

} // namespace

const TextNodePtr& builtInTable(Table table) {
    // The first call assembles all three tables, whichever one is asked for. If assembling throws,
    // the static stays uninitialised and the next call tries again.
    static const TextNodePtr english = assemble(Table::english);
    static const TextNodePtr german = assemble(Table::german);
    static const TextNodePtr turkish = assemble(Table::turkish);
    switch (table) {
    case Table::english:
        return english;
    case Table::german:
        return german;
    case Table::turkish:
        break;
    }
    return turkish;
}

// The comparison is exact, so "EN" or "de-AT" also lead to the Turkish table.
Table tableForLanguage(const QString& languageCode) {
    if (languageCode == QLatin1String("en")) {
        return Table::english;
    }
    if (languageCode == QLatin1String("de")) {
        return Table::german;
    }
    return Table::turkish;
}

const QList<QString>& calculatorTableOrder() {
    // Each id is also the name of a resource file under calcs. A file whose id is not listed here
    // is never read.
    static const QList<QString> order = [] {
        QList<QString> ids;
        for (const char* id :
             {"unit_converter", "acls", "hyperkalemia", "anaphylaxis", "lab_values", "bmi", "bsa",
              "ibw", "abw", "lbw", "bfp", "cha2ds2va", "hasbled", "heart", "timi", "map", "qtc",
              "addrs", "ascvd", "wells_pe", "wells_dvt", "perc", "geneva", "curb65", "psi", "gcs",
              "gcs_ped", "nihss", "abcd2", "status_epilepticus", "asthma_algo", "opioid_toxicity",
              "cannabis_toxicity", "egfr_ckdepi", "egfr_mdrd", "crcl", "corr_ca", "corr_na", "fwd",
              "fluid_holliday", "parkland", "anion_gap", "osmolarity", "bicarb_deficit",
              "child_pugh", "meld_na", "ranson", "sofa", "qsofa", "apache2", "saps2", "steroid",
              "opioid", "vanco", "aminoglycoside", "alvarado", "nexus", "ottawa", "lrinec",
              "sgarbossa", "duke", "gbs", "ped_vitals", "vasoactive", "ped_resuscitation",
              "homa_ir", "hba1c", "insulin_bsa", "phq9", "stop_bang", "centor", "edd", "apgar",
              "bishop", "ped_dose", "harris_benedict", "curreri", "nrs_2002", "nutric",
              "glasgow_blatchford"}) {
            ids.append(QString::fromLatin1(id));
        }
        return ids;
    }();
    return order;
}

} // namespace l10n_tables
