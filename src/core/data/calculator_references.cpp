/*
 * Turns a calculator's id into the web address of its literature reference, and tells which ids
 * count as standard formulas. A constant list pairs ids with a DOI or with search words; each pair
 * is turned into a finished URL once, on the first lookup, and kept in a hash that later lookups
 * read. The listing of ids walks the constant list instead, so that its order survives. The
 * standard-formula test has its own set and does not depend on the list. Nothing changes after
 * first use, so the public functions can be called in any order.
 */
#include "core/data/calculator_references.h"

#include <QHash>
#include <QSet>
#include <QUrl>

#include <utility>

namespace calculator_references {
namespace {

// Where a reference is read: a DOI resolver entry for the calculator's original publication
// or guideline, or a PubMed search for a citation whose DOI is not recorded here.
struct Source {
    // The kind selects both the host and the escaping rule in addressOf. That function tests only
    // for doi and treats everything else as a search, so a third kind would need its own branch
    // there.
    enum Kind { doi, pubmedSearch };
    Kind kind;
    // A borrowed pointer that is neither copied nor freed here. It has to point to storage that
    // outlives the table, as the string literals below do.
    const char* text; // the DOI, or the search words (author, title, year)
};

// The braces fill Source by position, kind first and text second, so the order of its members
// matters. Source::doi names the enumerator; a plain doi here would mean this function.
Source doi(const char* value) {
    return {Source::doi, value};
}
// Takes the words as plain text. Escaping happens once, in addressOf, so words escaped beforehand
// would be escaped again: "%20" would end up as "%2520".
Source search(const char* words) {
    return {Source::pubmedSearch, words};
}

// One entry per calculator that has an outside reference page, grouped by specialty.
const QList<std::pair<QString, Source>>& table() {
    // Built on the first call and kept until the program ends. Ids should be unique: the hash made
    // from this list keeps the last entry of a repeated id, while idsWithAddress would return that
    // id twice. Sources may repeat, as for glasgow_blatchford and gbs, which share one DOI. Long
    // search texts are split into adjacent literals that the compiler joins without a separator,
    // so every piece but the last must end in its own space or two words would run together.
    static const QList<std::pair<QString, Source>> entries = {
        // Emergency
        {QStringLiteral("alvarado"),
         search("Alvarado A. A practical score for the early diagnosis of acute appendicitis. "
                "Ann Emerg Med 1986")},
        {QStringLiteral("centor"),
         search("Centor RM. The diagnosis of strep throat in adults in the emergency room. "
                "Med Decis Making 1981")},
        {QStringLiteral("nexus"), doi("10.1056/NEJM200007133430203")},
        {QStringLiteral("ottawa"),
         search("Stiell IG. A study to develop clinical decision rules for the use of "
                "radiography in acute ankle injuries. Ann Emerg Med 1992")},
        {QStringLiteral("lrinec"),
         search("Wong CH. The LRINEC (Laboratory Risk Indicator for Necrotizing Fasciitis) "
                "score: a tool for distinguishing necrotizing fasciitis from other soft tissue "
                "infections. Crit Care Med 2004")},
        {QStringLiteral("addrs"),
         search("Rogers AM. Sensitivity of the aortic dissection detection risk score, a novel "
                "guideline-based tool for identification of acute aortic dissection at initial "
                "presentation. Circulation 2011")},
        {QStringLiteral("parkland"),
         search("Baxter CR, Shires T. Physiological response to crystalloid resuscitation of "
                "severe burns. Ann N Y Acad Sci 1968")},
        // Liver and gastrointestinal
        {QStringLiteral("child_pugh"), doi("10.1002/bjs.1800600817")},
        {QStringLiteral("meld_na"), doi("10.1053/jhep.2001.22172")},
        {QStringLiteral("glasgow_blatchford"), doi("10.1016/S0140-6736(00)02816-6")},
        {QStringLiteral("gbs"), doi("10.1016/S0140-6736(00)02816-6")},
        {QStringLiteral("ranson"),
         search("Ranson JH. Prognostic signs and the role of operative management in acute "
                "pancreatitis. Surg Gynecol Obstet 1974")},
        // Psychiatry and screening
        {QStringLiteral("phq9"), doi("10.1046/j.1525-1497.2001.016009606.x")},
        {QStringLiteral("stop_bang"), doi("10.1097/ALN.0b013e31816d83e4")},
        // Cardiology
        {QStringLiteral("heart"),
         search("Six AJ, Backus BE, Kelder JC. Chest pain in the emergency room: value of the "
                "HEART score. Neth Heart J 2008")},
        {QStringLiteral("timi"), doi("10.1001/jama.284.7.835")},
        {QStringLiteral("cha2ds2va"), doi("10.1378/chest.09-1584")},
        {QStringLiteral("hasbled"), doi("10.1378/chest.10-0134")},
        {QStringLiteral("ascvd"), doi("10.1161/01.cir.0000437741.48606.98")},
        {QStringLiteral("qtc"),
         search("Bazett HC. An analysis of the time-relations of electrocardiograms")},
        {QStringLiteral("sgarbossa"), doi("10.1056/NEJM199602223340801")},
        {QStringLiteral("duke"), doi("10.1086/313753")},
        // Pulmonary
        {QStringLiteral("curb65"), doi("10.1136/thorax.58.5.377")},
        {QStringLiteral("psi"), doi("10.1056/NEJM199701233360402")},
        {QStringLiteral("wells_pe"),
         search("Wells PS. Derivation of a simple clinical model to categorize patients "
                "probability of pulmonary embolism: increasing the models utility with the "
                "SimpliRED D-dimer. Thromb Haemost 2000")},
        {QStringLiteral("geneva"),
         search("Le Gal G. Prediction of pulmonary embolism in the emergency department: the "
                "revised Geneva score. Ann Intern Med 2006")},
        {QStringLiteral("perc"),
         search("Kline JA. Clinical criteria to prevent unnecessary diagnostic testing in "
                "emergency department patients with suspected pulmonary embolism. "
                "J Thromb Haemost 2004")},
        {QStringLiteral("wells_dvt"), doi("10.1016/S0140-6736(97)08140-3")},
        // Neurology
        {QStringLiteral("gcs"), doi("10.1016/S0140-6736(74)91639-0")},
        {QStringLiteral("gcs_ped"),
         search("Reilly PL. Assessing the conscious level in infants and young children: a "
                "paediatric version of the Glasgow Coma Scale. Childs Nerv Syst 1988")},
        {QStringLiteral("nihss"), doi("10.1161/01.STR.20.7.864")},
        {QStringLiteral("abcd2"), doi("10.1016/S0140-6736(07)60150-0")},
        // Nephrology
        {QStringLiteral("egfr_ckdepi"), doi("10.1056/NEJMoa2102953")},
        {QStringLiteral("egfr_mdrd"),
         search("Levey AS. Using standardized serum creatinine values in the Modification of "
                "Diet in Renal Disease study equation for estimating glomerular filtration "
                "rate. Ann Intern Med 2006")},
        {QStringLiteral("crcl"), doi("10.1159/000180580")},
        // Fluid and acid-base
        {QStringLiteral("anion_gap"),
         search("Kraut JA, Madias NE. Serum anion gap: its uses and limitations in clinical "
                "medicine. Clin J Am Soc Nephrol 2007")},
        {QStringLiteral("corr_ca"), doi("10.1136/bmj.4.5893.643")},
        {QStringLiteral("corr_na"),
         search("Hillier TA. Hyponatremia: evaluating the correction factor for "
                "hyperglycemia. Am J Med 1999")},
        {QStringLiteral("fwd"), doi("10.1056/NEJM200005183422006")},
        {QStringLiteral("osmolarity"),
         search("Dorwart WV, Chalmers L. Comparison of methods for calculating serum "
                "osmolality from chemical concentrations, and the prognostic value of such "
                "calculations. Clin Chem 1975")},
        {QStringLiteral("bicarb_deficit"),
         search("Kraut JA, Madias NE. Treatment of acute metabolic acidosis: a "
                "pathophysiologic approach. Nat Rev Nephrol 2012")},
        {QStringLiteral("fluid_holliday"), doi("10.1542/peds.19.5.823")},
        // Intensive care
        {QStringLiteral("qsofa"), doi("10.1001/jama.2016.0288")},
        {QStringLiteral("sofa"), doi("10.1007/BF01709751")},
        {QStringLiteral("apache2"),
         search("Knaus WA. APACHE II: a severity of disease classification system. "
                "Crit Care Med 1985")},
        {QStringLiteral("saps2"),
         search("Le Gall JR. A new Simplified Acute Physiology Score (SAPS II) based on a "
                "European/North American multicenter study. JAMA 1993")},
        {QStringLiteral("nutric"),
         search("Heyland DK. Identifying critically ill patients who benefit the most from "
                "nutrition therapy: the development and initial validation of a novel risk "
                "assessment tool. Crit Care 2011")},
        {QStringLiteral("vasoactive"), doi("10.1097/CCM.0000000000005337")},
        // Endocrine
        {QStringLiteral("hba1c"), doi("10.2337/dc08-0545")},
        {QStringLiteral("homa_ir"), doi("10.1007/BF00280883")},
        {QStringLiteral("insulin_bsa"), doi("10.1056/NEJM198710223171717")},
        {QStringLiteral("steroid"), doi("10.1186/1710-1492-9-30")},
        // Pharmacology
        {QStringLiteral("vanco"), doi("10.1093/ajhp/zxaa036")},
        {QStringLiteral("aminoglycoside"), doi("10.1128/AAC.39.3.650")},
        // Body measures and nutrition
        {QStringLiteral("bmi"),
         search("Obesity: preventing and managing the global epidemic. Report of a WHO "
                "consultation. World Health Organ Tech Rep Ser 2000")},
        {QStringLiteral("bsa"),
         search("Du Bois D, Du Bois EF. A formula to estimate the approximate surface area if "
                "height and weight be known")},
        {QStringLiteral("lbw"), doi("10.2165/00003088-200544100-00004")},
        {QStringLiteral("bfp"),
         search("Hodgdon JA, Beckett MB. Prediction of percent body fat for U.S. Navy men from "
                "body circumferences and height")},
        {QStringLiteral("harris_benedict"), doi("10.1073/pnas.4.12.370")},
        {QStringLiteral("curreri"),
         search("Curreri PW. Dietary requirements of patients with major burns. "
                "J Am Diet Assoc 1974")},
        {QStringLiteral("nrs_2002"),
         search("Kondrup J. Nutritional risk screening (NRS 2002): a new method based on an "
                "analysis of controlled clinical trials. Clin Nutr 2003")},
        // Obstetrics
        {QStringLiteral("apgar"),
         search("Apgar V. A proposal for a new method of evaluation of the newborn infant. "
                "Curr Res Anesth Analg 1953")},
        {QStringLiteral("bishop"),
         search("Bishop EH. Pelvic scoring for elective induction. Obstet Gynecol 1964")},
        {QStringLiteral("edd"),
         search("Committee Opinion No 700: Methods for Estimating the Due Date. "
                "Obstet Gynecol 2017")},
        // Treatment algorithms and references
        {QStringLiteral("acls"), doi("10.1161/CIR.0000000000000916")},
        {QStringLiteral("ped_resuscitation"), doi("10.1161/CIR.0000000000000901")},
        {QStringLiteral("ped_dose"), doi("10.1161/CIR.0000000000000901")},
        {QStringLiteral("ped_vitals"),
         search("Fleming S. Normal ranges of heart rate and respiratory rate in children from "
                "birth to 18 years of age: a systematic review of observational studies. "
                "Lancet 2011")},
        {QStringLiteral("anaphylaxis"),
         search("Cardona V. World Allergy Organization anaphylaxis guidance 2020. "
                "World Allergy Organ J 2020")},
        {QStringLiteral("asthma_algo"),
         search("Global Initiative for Asthma Global Strategy for Asthma Management and "
                "Prevention")},
        {QStringLiteral("hyperkalemia"),
         search("Truhlar A. European Resuscitation Council Guidelines 2021: Cardiac arrest in "
                "special circumstances. Resuscitation 2021")},
        {QStringLiteral("status_epilepticus"), doi("10.5698/1535-7597-16.1.48")},
        {QStringLiteral("opioid_toxicity"),
         search("Lavonas EJ. 2023 American Heart Association Focused Update on the Management "
                "of Patients With Cardiac Arrest or Life-Threatening Toxicity Due to Poisoning. "
                "Circulation 2023")},
        {QStringLiteral("cannabis_toxicity"),
         search("Sorensen CJ. Cannabinoid Hyperemesis Syndrome: Diagnosis, Pathophysiology, "
                "and Treatment, a Systematic Review. J Med Toxicol 2017")},
    };
    // The reference stays valid for the life of the program, so callers can loop over the entries
    // without copying them.
    return entries;
}

// Builds the full URL for one entry. The DOI "10.1016/S0140-6736(00)02816-6" comes out unchanged
// behind the resolver's host, because its brackets and slash are exempt from escaping. The search
// words "Bishop EH. Pelvic scoring" become "Bishop%20EH.%20Pelvic%20scoring".
QString addressOf(const Source& source) {
    // The bytes are read as UTF-8, so an accented letter in an author's name would survive; the
    // encoder then writes its UTF-8 bytes as percent escapes, for example "é" as "%C3%A9".
    const QString text = QString::fromUtf8(source.text);
    if (source.kind == Source::doi) {
        // DOI characters outside the unreserved set ("(", ")", "/") are kept as the resolver
        // expects them; only what a URL path cannot hold is escaped.
        return QStringLiteral("https://doi.org/") +
               QString::fromLatin1(QUrl::toPercentEncoding(text, "/()"));
    }
    // Nothing is exempt here, since the words form a query value: a raw "&" or "#" would end the
    // value early. The slash in "European/North American" therefore becomes "%2F". Percent-encoded
    // text is pure ASCII, which makes the Latin-1 conversion lossless.
    return QStringLiteral("https://pubmed.ncbi.nlm.nih.gov/?term=") +
           QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The lookup form of table(), with each source already turned into its URL. It trades the list's
// order for a direct find by id.
const QHash<QString, QString>& addresses() {
    // The lambda is called on the spot, so the hash can be filled step by step and still be const.
    // As the initialiser of a local static it runs once, even when several threads make the first
    // call together.
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> result;
        // Binds by reference to the pair's two halves, id and source, so no entry is copied in the
        // loop.
        for (const auto& [id, source] : table()) {
            // insert() replaces the value of a key that is already present, which is why a
            // repeated id would silently take its later source.
            result.insert(id, addressOf(source));
        }
        return result;
    }();
    return map;
}

} // namespace

// The id must match exactly, including case: "bmi" is found, "BMI" is not. An unknown or empty id
// gives nullopt rather than an empty address, so the caller can tell that there is no page to
// open.
std::optional<QString> address(const QString& calcId) {
    const auto& map = addresses();
    // One search answers both whether the id exists and what its address is. Reading the hash with
    // value() would return an empty string for a missing id and blur the two cases.
    const auto it = map.constFind(calcId);
    if (it == map.constEnd()) {
        return std::nullopt;
    }
    // The caller gets its own QString. Qt shares the characters between copies, so this is cheap
    // and a change by the caller cannot reach the stored address.
    return *it;
}

// Independent of whether the id has an address. Some ids are in both places, such as corr_ca and
// anion_gap; others, such as map, ibw and unit_converter, are only here and get no address from
// address(). Adding or removing a table entry therefore does not change this answer, and an id
// absent from the set gives false.
bool isStandardFormula(const QString& calcId) {
    static const QSet<QString> ids = {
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
    return ids.contains(calcId);
}

// Reads table() and not addresses(), because a QHash has no defined iteration order. Each call
// builds a new list, which the caller may change freely.
QStringList idsWithAddress() {
    QStringList ids;
    for (const auto& entry : table()) {
        ids.append(entry.first);
    }
    return ids;
}

} // namespace calculator_references
