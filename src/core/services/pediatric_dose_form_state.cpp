/*
 * Holds the inputs and the last outcome of the liquid, reference and emergency dosing forms, plus
 * the mode the screen shows. Edits and choices are only stored; calculate turns them into a
 * service call and keeps either its result or the code of the service's own exception. Each change
 * of an input goes through clearOutput, so a held result belongs to the inputs still in the form.
 * outcome, resultView and errorMessage all read that one pair of optionals, and
 * openLiquidConversion carries a weight into the liquid form before showing it.
 */
#include "core/services/pediatric_dose_form_state.h"

namespace {

// Shared by the three forms. calculate and clearOutput keep at most one of the two optionals set,
// so testing the result first hides no error.
template <typename Result, typename Code>
DoseFormOutcome outcomeOf(const std::optional<Result>& result, const std::optional<Code>& code) {
    if (result) {
        return DoseFormOutcome::result;
    }
    return code ? DoseFormOutcome::error : DoseFormOutcome::empty;
}

} // namespace

// ---- liquid form ---------------------------------------------------------------------------

const QString& PediatricLiquidDoseFormState::text(Field field) const {
    // The enumerator's value is the array index, so Field needs one slot in m_texts per
    // enumerator; at() throws std::out_of_range for a value beyond the array.
    return m_texts.at(static_cast<std::size_t>(field));
}

// The values are matched to the members of LiquidFormTexts by position. They are all strings, so
// two swapped lines would still compile and put a number into the wrong field.
pediatric_liquid_dose_view::LiquidFormTexts PediatricLiquidDoseFormState::texts() const {
    return {text(Field::weight),
            text(Field::prescribedDose),
            text(Field::dosesPerDay),
            text(Field::concentrationAmount),
            text(Field::concentrationVolume),
            text(Field::maxSingle),
            text(Field::maxDaily),
            text(Field::duration),
            text(Field::bottleVolume)};
}

// The outcome goes even when the new text equals the old one. The return value tells whether an
// outcome was shown, not whether the text differs.
bool PediatricLiquidDoseFormState::edit(Field field, const QString& text) {
    m_texts.at(static_cast<std::size_t>(field)) = text;
    return clearOutput();
}

bool PediatricLiquidDoseFormState::selectBasis(PediatricDoseBasis basis) {
    // Choosing the current basis again must keep a shown result, so this leaves before
    // clearOutput. Past this point the answer is true even if nothing was shown, unlike edit.
    if (basis == m_basis) {
        return false;
    }
    m_basis = basis;
    clearOutput();
    return true;
}

bool PediatricLiquidDoseFormState::selectRoundingIncrement(double incrementMl) {
    // An exact comparison of doubles: an increment counts as unchanged only if it is the identical
    // value, so callers should pass the same constants each time.
    if (incrementMl == m_roundingIncrementMl) {
        return false;
    }
    m_roundingIncrementMl = incrementMl;
    clearOutput();
    return true;
}

// The input is built outside the try block, so an exception from reading the fields reaches the
// caller with the former outcome untouched.
void PediatricLiquidDoseFormState::calculate(const PediatricLiquidDoseService& service) {
    const PediatricLiquidDoseInput input =
        pediatric_liquid_dose_view::buildInput(m_basis, texts(), m_roundingIncrementMl);
    try {
        // The result goes into a local first. If the service throws an exception of another type,
        // no member has changed yet and the earlier outcome stays whole.
        PediatricLiquidDoseResult result = service.calculate(input);
        // Kept beside the result because resultView needs both; they are set together and dropped
        // together.
        m_input = input;
        m_result = std::move(result);
        m_errorCode.reset();
    } catch (const PediatricLiquidDoseException& e) {
        // A failed calculation also removes the result of an earlier successful one, so an error
        // is never held next to old doses.
        m_input.reset();
        m_result.reset();
        m_errorCode = e.code();
    }
}

void PediatricLiquidDoseFormState::reset() {
    for (QString& fieldText : m_texts) {
        fieldText.clear();
    }
    // This and the increment below repeat the member initialisers in the class; change both places
    // together, or a reset form will differ from a new one.
    m_basis = PediatricDoseBasis::mgPerKgPerDose;
    m_roundingIncrementMl = pediatric_liquid_dose_view::kDefaultRoundingIncrementMl;
    clearOutput();
}

// Only the text is stored, so a later calculate works with the weight as written there, not with
// the double passed in.
void PediatricLiquidDoseFormState::receiveWeight(double weightKg) {
    m_texts.at(static_cast<std::size_t>(Field::weight)) =
        pediatric_liquid_dose_view::handOverWeightText(weightKg);
    clearOutput();
}

DoseFormOutcome PediatricLiquidDoseFormState::outcome() const {
    return outcomeOf(m_result, m_errorCode);
}

std::optional<pediatric_liquid_dose_view::LiquidResultView>
PediatricLiquidDoseFormState::resultView(const QString& lang) const {
    // Both are dereferenced below. They are set as a pair, so with no result or after an error the
    // card is absent.
    if (!m_result || !m_input) {
        return std::nullopt;
    }
    return pediatric_liquid_dose_view::resultView(*m_input, *m_result, lang);
}

// Only the code is stored and the text is made on each call, so a change of language needs no new
// calculation.
std::optional<QString> PediatricLiquidDoseFormState::errorMessage(const QString& lang) const {
    if (!m_errorCode) {
        return std::nullopt;
    }
    return pediatric_liquid_dose_view::errorMessage(*m_errorCode, lang);
}

QString PediatricLiquidDoseFormState::basisFieldKey() const {
    return pediatric_liquid_dose_view::basisFieldKey(m_basis);
}

QString PediatricLiquidDoseFormState::roundingFieldKey() const {
    return pediatric_liquid_dose_view::roundingFieldKey(m_roundingIncrementMl);
}

// m_input is not tested because it is only ever set together with m_result. Returning false tells
// edit's caller that nothing on show has changed.
bool PediatricLiquidDoseFormState::clearOutput() {
    if (!m_result && !m_errorCode) {
        return false;
    }
    m_input.reset();
    m_result.reset();
    m_errorCode.reset();
    return true;
}

// ---- screen --------------------------------------------------------------------------------

bool PediatricDoseScreenState::showMode(PediatricDoseMode mode) {
    if (mode == m_mode) {
        return false;
    }
    m_mode = mode;
    return true;
}

// The weight goes in first, which also drops any old liquid outcome, and only then does the mode
// change. The mode is set directly, so this works from whichever mode is showing.
void PediatricDoseScreenState::openLiquidConversion(double weightKg) {
    m_liquid.receiveWeight(weightKg);
    m_mode = PediatricDoseMode::liquid;
}

// ---- reference panel -----------------------------------------------------------------------

bool PediatricReferencePanelState::editWeight(const QString& text) {
    m_weightText = text;
    return clearOutput();
}

bool PediatricReferencePanelState::selectDrug(PediatricReferenceDrug drug) {
    if (drug == m_drug) {
        return false;
    }
    m_drug = drug;
    clearOutput();
    return true;
}

// The parsed weight is passed on unchecked: the service rejects a value that is not finite, not
// positive or outside its limits, and that ends here as an error code.
void PediatricReferencePanelState::calculate(const PediatricDrugDoseReferenceService& service) {
    const double weightKg = pediatric_reference_view::parseWeight(m_weightText);
    try {
        PediatricDrugDoseReferenceResult result = service.calculate(m_drug, weightKg);
        // Reached only when the service has returned, so an exception of another type leaves the
        // former outcome in place.
        m_result = std::move(result);
        m_errorCode.reset();
    } catch (const PediatricDrugDoseReferenceException& e) {
        m_result.reset();
        m_errorCode = e.code();
    }
}

void PediatricReferencePanelState::reset() {
    m_weightText.clear();
    // Must match the initial value of m_drug in the class.
    m_drug = PediatricReferenceDrug::paracetamol;
    clearOutput();
}

DoseFormOutcome PediatricReferencePanelState::outcome() const {
    return outcomeOf(m_result, m_errorCode);
}

std::optional<pediatric_reference_view::ReferenceResultView>
PediatricReferencePanelState::resultView(const QString& lang) const {
    if (!m_result) {
        return std::nullopt;
    }
    // No separate input is stored as in the liquid form, because the result itself carries the
    // weight and the reference row it was computed from.
    return pediatric_reference_view::resultView(*m_result, lang);
}

std::optional<QString> PediatricReferencePanelState::errorMessage(const QString& lang) const {
    if (!m_errorCode) {
        return std::nullopt;
    }
    return pediatric_reference_view::errorMessage(*m_errorCode, lang);
}

// The route must be exactly oral: a paracetamol result for 12 kg gives 12, while ondansetron
// (oralOrIv) and ceftriaxone (ivOrIm) give nothing. The weight comes from the result, so it is one
// the service has accepted.
std::optional<double> PediatricReferencePanelState::handOverWeightKg() const {
    if (!m_result || m_result->reference.route != PediatricReferenceRoute::oral) {
        return std::nullopt;
    }
    return m_result->weightKg;
}

QString PediatricReferencePanelState::drugFieldKey() const {
    return pediatric_reference_view::drugFieldKey(m_drug);
}

bool PediatricReferencePanelState::clearOutput() {
    if (!m_result && !m_errorCode) {
        return false;
    }
    m_result.reset();
    m_errorCode.reset();
    return true;
}

// ---- emergency panel -----------------------------------------------------------------------

PediatricEmergencyPanelState::PediatricEmergencyPanelState(
    const PediatricEmergencyRegimenService& service)
    : m_service(&service) {}

const QString& PediatricEmergencyPanelState::text(Field field) const {
    return m_texts.at(static_cast<std::size_t>(field));
}

// Matched by position to EmergencyFormTexts, so the order here must follow that struct.
pediatric_emergency_view::EmergencyFormTexts PediatricEmergencyPanelState::texts() const {
    return {text(Field::ageYears), text(Field::ageMonths), text(Field::weight),
            text(Field::concentrationAmount), text(Field::concentrationVolume)};
}

// The service is held by pointer from the constructor on and must outlive this panel.
const PediatricEmergencyRegimen& PediatricEmergencyPanelState::currentRegimen() const {
    return pediatric_emergency_view::currentRegimen(*m_service, m_selection);
}

bool PediatricEmergencyPanelState::edit(Field field, const QString& text) {
    m_texts.at(static_cast<std::size_t>(field)) = text;
    return clearOutput();
}

// The view function gets only the new indication, not the old selection, so the former drug and
// route have no influence on the new ones.
bool PediatricEmergencyPanelState::selectIndication(PediatricEmergencyIndication indication) {
    if (indication == m_selection.indication) {
        return false;
    }
    applySelection(pediatric_emergency_view::selectIndication(*m_service, indication));
    return true;
}

bool PediatricEmergencyPanelState::selectDrug(PediatricEmergencyDrug drug) {
    if (drug == m_selection.drug) {
        return false;
    }
    // The current selection is passed along because the drug is chosen within the indication
    // already set.
    applySelection(pediatric_emergency_view::selectDrug(*m_service, m_selection, drug));
    return true;
}

bool PediatricEmergencyPanelState::selectRoute(PediatricEmergencyRoute route) {
    if (route == m_selection.route) {
        return false;
    }
    // No service is passed here, so a route that has no row for this drug and indication is caught
    // by the check in applySelection.
    applySelection(pediatric_emergency_view::selectRoute(m_selection, route));
    return true;
}

void PediatricEmergencyPanelState::applySelection(
    const pediatric_emergency_view::Selection& selection) {
    // Names exactly one row, or throws before anything changes.
    pediatric_emergency_view::currentRegimen(*m_service, selection);
    // From here on the selection is known to name a row. The label strength belonged to the former
    // choice and is emptied, while age and weight describe the child and stay.
    m_selection = selection;
    m_texts.at(static_cast<std::size_t>(Field::concentrationAmount)).clear();
    m_texts.at(static_cast<std::size_t>(Field::concentrationVolume)).clear();
    clearOutput();
}

// The current row is looked up and the input built before the try block, so a failure there goes
// to the caller and leaves the outcome alone.
void PediatricEmergencyPanelState::calculate() {
    const PediatricEmergencyRegimenInput input =
        pediatric_emergency_view::buildInput(currentRegimen(), texts());
    try {
        PediatricEmergencyRegimenResult result = m_service->calculate(input);
        m_result = std::move(result);
        m_errorCode.reset();
    } catch (const PediatricEmergencyRegimenException& e) {
        m_result.reset();
        m_errorCode = e.code();
    }
}

void PediatricEmergencyPanelState::reset() {
    for (QString& fieldText : m_texts) {
        fieldText.clear();
    }
    // The default selection is assigned without the row check of applySelection, so the defaults
    // of Selection must themselves name an existing row.
    m_selection = {};
    clearOutput();
}

DoseFormOutcome PediatricEmergencyPanelState::outcome() const {
    return outcomeOf(m_result, m_errorCode);
}

std::optional<pediatric_emergency_view::EmergencyResultView>
PediatricEmergencyPanelState::resultView(const QString& lang) const {
    if (!m_result) {
        return std::nullopt;
    }
    // The current texts can be used because each change to m_texts or m_selection also drops the
    // result; a new way of changing them must call clearOutput too.
    return pediatric_emergency_view::resultView(*m_result, texts(), lang);
}

std::optional<QString> PediatricEmergencyPanelState::errorMessage(const QString& lang) const {
    if (!m_errorCode) {
        return std::nullopt;
    }
    return pediatric_emergency_view::errorMessage(*m_errorCode, lang);
}

// Depends on the selected row alone, so the input card is right before anything has been
// calculated.
bool PediatricEmergencyPanelState::showsConcentrationSection() const {
    return pediatric_emergency_view::showsConcentrationSection(currentRegimen());
}

std::optional<DoseNote> PediatricEmergencyPanelState::dosingWeightNote(const QString& lang) const {
    return pediatric_emergency_view::dosingWeightNote(currentRegimen(), lang);
}

QList<DoseChoice<PediatricEmergencyIndication>>
PediatricEmergencyPanelState::indicationChoices(const QString& lang) const {
    return pediatric_emergency_view::indicationChoices(lang);
}

// Narrowed by the indication only; routeChoices below is narrowed by drug and indication, in the
// order in which the user chooses.
QList<DoseChoice<PediatricEmergencyDrug>>
PediatricEmergencyPanelState::drugChoices(const QString& lang) const {
    return pediatric_emergency_view::drugChoices(*m_service, m_selection.indication, lang);
}

QList<DoseChoice<PediatricEmergencyRoute>>
PediatricEmergencyPanelState::routeChoices(const QString& lang) const {
    return pediatric_emergency_view::routeChoices(*m_service, m_selection.drug,
                                                  m_selection.indication, lang);
}

QString PediatricEmergencyPanelState::indicationFieldKey() const {
    return pediatric_emergency_view::indicationFieldKey(m_selection.indication);
}

QString PediatricEmergencyPanelState::drugFieldKey() const {
    return pediatric_emergency_view::drugFieldKey(m_selection.drug);
}

QString PediatricEmergencyPanelState::routeFieldKey() const {
    return pediatric_emergency_view::routeFieldKey(m_selection.route);
}

// Both optionals go together, which keeps the rule that at most one is set.
bool PediatricEmergencyPanelState::clearOutput() {
    if (!m_result && !m_errorCode) {
        return false;
    }
    m_result.reset();
    m_errorCode.reset();
    return true;
}
