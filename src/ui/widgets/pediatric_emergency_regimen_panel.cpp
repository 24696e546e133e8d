/*
 * Builds the emergency screen from the host's state object and writes the user's input back into
 * it; the widgets hold no dosing data of their own. Typing goes to the state and refreshes only
 * the error line and the result card. Choosing an indication, drug or route also replaces the
 * whole input card, because the lists on offer, the weight note and the concentration section
 * depend on the selection. Calculation runs inside the state, and showOutcome then reads back an
 * error message and an optional result view. The two holder columns must exist before the first
 * input card is built, since building it also fills the result side.
 */
#include "ui/widgets/pediatric_emergency_regimen_panel.h"

#include "core/data/l10n/i18n.h"
#include "ui/kit/card.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/text_label.h"
#include "ui/platform/uri_helper.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/pediatric_dose_parts.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

using namespace dose_ui;
namespace view = pediatric_emergency_view;

// Breakpoint for the row that holds the input and result cards, deciding between the two side by
// side and one stacked above the other.
constexpr int kSideBySideWidth = 880;

// Looks up a string below this screen's own branch of the translation keys: text("calculate",
// lang) asks for "calcs.ped_dose.emergency.calculate". Sub-keys may contain dots, as
// "fields.weight" does.
QString text(const char* subKey, const QString& lang) {
    return i18n::t(QStringLiteral("calcs.ped_dose.emergency.") + QLatin1String(subKey), lang);
}

QColor orange() {
    return colorOf(dose_colors::orange);
}

// Picks the icon from the note's element key, not from its text, so it works the same in each
// language. Renaming a key in the state without changing it here silently drops that note to the
// general warning icon at the end.
QString noteIcon(const DoseNote& note) {
    const QString& key = note.elementKey;
    if (key == QLatin1String("pedEmergencyOralMeasureWarning")) {
        return QStringLiteral("info_outline");
    }
    // Preparation notes are matched by prefix because their keys carry a further part after the
    // underscore; whatever that part is, they share the icon of the high-alert note.
    if (key == QLatin1String("pedEmergencyHighAlertWarning") ||
        key.startsWith(QLatin1String("pedEmergencyPreparation_"))) {
        return QStringLiteral("report");
    }
    if (key == QLatin1String("pedEmergencyClinicalWarning")) {
        return QStringLiteral("health_and_safety");
    }
    if (key == QLatin1String("pedEmergencyDosingWeightWarning")) {
        return QStringLiteral("scale");
    }
    return QStringLiteral("warning_amber");
}

// The list under `root` whose key starts with `prefix`.
QComboBox* choiceUnder(QWidget* root, const QString& prefix) {
    // The search goes through all levels below root and stops at the first match. Null means that
    // no such list exists, and the caller then leaves both scroll position and focus alone.
    for (QComboBox* combo : root->findChildren<QComboBox*>()) {
        if (combo->objectName().startsWith(prefix)) {
            return combo;
        }
    }
    return nullptr;
}

// The scroll area whose page holds `widget`.
QScrollArea* pageOf(QWidget* widget) {
    // The climb starts at the parent and ends at the nearest scroll area. A page sits inside the
    // area's viewport, so the area itself is met a step after the viewport. Null is returned when
    // the panel is shown outside a scroll area.
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            return area;
        }
    }
    return nullptr;
}

// Lays out now, from `widget` up to the page, what a change inside `widget` moved, and lets the
// scroll area take the page's new height.
void layOutUpToPage(QWidget* widget, QScrollArea* area) {
    QWidget* page = area->widget();
    // Works from the inside out, so each outer layout is redone after the ones below it and can
    // use their new size hints. It stops at the page, because what lies above belongs to the
    // scroll area.
    for (QWidget* up = widget; up; up = up->parentWidget()) {
        if (QLayout* layout = up->layout()) {
            layout->activate();
        }
        if (up == page) {
            break;
        }
    }
    // Sent, not posted: a posted request would wait for the event loop, while the caller measures
    // positions and moves the scroll bar right after this returns.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(page, &request);
}

// Turns a list of value and label pairs into a drop-down with the current value preselected.
// Labels keep the order of the choices, so the index reported by the field can be used directly on
// the same list: if the current value is the third choice, index becomes 2. A value that is not in
// the list leaves the first entry selected.
template <typename T>
DoseChoiceField* choiceField(const QString& key, const QString& label,
                             const QList<DoseChoice<T>>& choices, T current) {
    QStringList labels;
    int index = 0;
    for (int i = 0; i < choices.size(); ++i) {
        labels.append(choices.at(i).label);
        if (choices.at(i).value == current) {
            index = i;
        }
    }
    return new DoseChoiceField(key, label, labels, index);
}

// A source card: a real button that opens the guideline page.
class SourceCard : public ClickableCard {
public:
    // The card only looks and behaves like a button; it opens nothing by itself, and whoever
    // creates it connects the click. The accessible name is set by hand because the visible text
    // sits in a child label, not in the button's own text.
    SourceCard(const view::EmergencySourceCard& source, const AppTheme& theme)
        : ClickableCard(CardLook::faint(theme).withRadius(10)) {
        setObjectName(source.elementKey);
        setAccessibleName(source.label);
        kit::setToolTip(this, source.url);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        const QColor accent = theme.readableOn(orange(), theme.cardColor);
        QLabel* verified = material_icon::makeLabel(QStringLiteral("verified"), 18, accent);
        // The labels cover most of the card, so they let mouse events through; otherwise a press
        // on the icon or the text could land on the label and not on the button. The same holds
        // for the two labels below.
        verified->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(verified, 0, Qt::AlignTop);
        TextStyle labelStyle{13, QFont::Normal, theme.onSurface};
        labelStyle.italic = true;
        TextLabel* label = makeTextLabel(source.label, labelStyle, TextLabel::Wrap::wrapWords);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label, 1);
        QLabel* open = material_icon::makeLabel(QStringLiteral("open_in_new"), 18, accent);
        open->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(open, 0, Qt::AlignTop);
        // The row brings its own padding of 12 and 10, so the card's column adds none on top.
        column()->setContentsMargins(0, 0, 0, 0);
        column()->addLayout(row);
    }
};

} // namespace

// The state is held by reference and must outlive the panel. It must also be ready to be read
// here, because the whole interface is built from it before the constructor returns.
PediatricEmergencyRegimenPanel::PediatricEmergencyRegimenPanel(QString lang,
                                                               PediatricEmergencyPanelState& state,
                                                               LauncherPtr launcher,
                                                               QWidget* parent)
    : QWidget(parent), m_lang(std::move(lang)), m_state(state), m_launcher(std::move(launcher)) {
    setObjectName(QStringLiteral("pedEmergencyPanel"));
    build();
}

void PediatricEmergencyRegimenPanel::build() {
    const AppTheme& theme = AppTheme::of(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(safetyBanner(QStringLiteral("pedEmergencySafetyBanner"),
                                   QStringLiteral("emergency"), orange(),
                                   text("safetyTitle", m_lang), text("curatedBadge", m_lang),
                                   text("safetyBody", m_lang), theme));

    // The holders stay for the life of the panel and only their contents are swapped. A rebuilt
    // card therefore lands in the same place without touching the banner or the breakpoint row.
    auto* inputHolder = new QWidget;
    m_inputColumn = new QVBoxLayout(inputHolder);
    m_inputColumn->setContentsMargins(0, 0, 0, 0);
    auto* resultHolder = new QWidget;
    m_resultColumn = new QVBoxLayout(resultHolder);
    m_resultColumn->setContentsMargins(0, 0, 0, 0);

    BreakpointLayout::Options options;
    options.breakpoint = kSideBySideWidth;
    // Relative shares of input and result: the result side gets 11 parts to the input's 9.
    options.stretches = {9, 11};
    options.gap = 16;
    options.stackedGap = 16;
    QWidget* cards = breakpointRow({inputHolder, resultHolder}, options);
    cards->setObjectName(QStringLiteral("pedEmergencyCards"));
    column->addWidget(cards);
    // Called without a prefix, so nothing is focused or scrolled on the first build. It also fills
    // the result side through showOutcome, which is why it comes after both columns have been
    // made.
    rebuildInputCard();
}

// Replaces the input card and refreshes the outcome. With a prefix, the matching list in the new
// card gets the focus and keeps its place on screen; with an empty one, as on the first build and
// on reset, both steps are skipped. The order matters: measure the old list, clear, build, show
// the outcome, lay out, then measure again.
void PediatricEmergencyRegimenPanel::rebuildInputCard(const QString& focusPrefix) {
    // The old card hides with the focus inside it (the list just chosen from): the focus would
    // move on to the next control, and the page would scroll to bring that one into view.
    QWidget* holder = m_inputColumn->parentWidget();
    if (QWidget* focused = QApplication::focusWidget(); focused && holder->isAncestorOf(focused)) {
        focused->clearFocus();
    }
    // The list just chosen from stays where it was on screen, under the pointer: what the new
    // choice changes above it (the dosing weight note comes and goes) scrolls the page by as
    // much.
    QScrollArea* area = focusPrefix.isEmpty() ? nullptr : pageOf(this);
    // Measured relative to the viewport, which is what the user sees, and before the old card is
    // cleared, since the old list goes with it.
    int shownAt = 0;
    if (QComboBox* before = area ? choiceUnder(holder, focusPrefix) : nullptr) {
        shownAt = before->mapTo(area->viewport(), QPoint(0, 0)).y();
    } else {
        // Without an old position there is nothing to compare against, so the area is dropped and
        // the scroll correction further down does not run.
        area = nullptr;
    }
    // From here until buildInputCard has run, m_errorColumn still refers to the card being cleared
    // away, so showOutcome must not be called in between.
    kit::clearLayout(m_inputColumn);
    QWidget* card = buildInputCard();
    m_inputColumn->addWidget(card);
    card->show(); // now rather than when the layout gets round to it: it is measured below
    // Comes before the second measurement because an error message can change the height of the
    // card and, when the cards are stacked, the result changes the height of the page.
    showOutcome();
    // Searches the new card only, not the holder, so that a list from the replaced card cannot be
    // picked up.
    QComboBox* chosen = focusPrefix.isEmpty() ? nullptr : choiceUnder(card, focusPrefix);
    if (chosen) {
        chosen->setFocus(Qt::OtherFocusReason);
    }
    if (area && chosen && area->isVisible()) {
        // The layout has to be settled first: positions would otherwise be out of date, and a
        // scroll bar limits its value to its current range, which must already reflect the new
        // page height.
        layOutUpToPage(card, area);
        QScrollBar* bar = area->verticalScrollBar();
        // If the list was at 300 and a note of 48 pixels, spacing included, has appeared above it,
        // it now sits at 348. Then moved is 48, and scrolling 48 further brings the list back to
        // 300. When a note disappears, moved is negative and the page scrolls back.
        const int moved = chosen->mapTo(area->viewport(), QPoint(0, 0)).y() - shownAt;
        bar->setValue(bar->value() + moved);
    }
}

// Creates the whole card from the current state, including the text of each field, so input held
// there survives a rebuild. It also points m_errorColumn at the new card. The card is returned
// without a parent and is taken over by the layout it is added to.
QWidget* PediatricEmergencyRegimenPanel::buildInputCard() {
    const AppTheme& theme = AppTheme::of(this);
    auto* card = new Card(CardLook::surface(theme).withRadius(14));
    card->setObjectName(QStringLiteral("pedEmergencyInputCard"));
    QVBoxLayout* column = card->column();
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    column->addWidget(
        sectionTitle(text("inputTitle", m_lang), QStringLiteral("person"), orange(), theme));

    // Makes a number field tied to one entry of the state. The outcome is redrawn only when the
    // state reports through edit that something changed. Typing does not rebuild the input card,
    // since that would replace the field under the user's cursor.
    const auto field = [this](Field id, const char* key, const char* label, const QString& suffix,
                              bool whole) {
        auto* number = new DoseNumberField(QString::fromLatin1(key), text(label, m_lang), suffix,
                                           whole, m_state.text(id), m_lang);
        connect(number, &DoseNumberField::edited, this, [this, id](const QString& typed) {
            if (m_state.edit(id, typed)) {
                showOutcome();
            }
        });
        connect(number->edit(), &QLineEdit::returnPressed, this,
                &PediatricEmergencyRegimenPanel::calculate);
        return number;
    };
    // Made one after the other, so the keyboard meets them in reading order.
    QWidget* years = field(Field::ageYears, "pedEmergencyAgeYearsField", "fields.ageYears",
                           text("units.yearsShort", m_lang), true);
    QWidget* months = field(Field::ageMonths, "pedEmergencyAgeMonthsField", "fields.ageMonths",
                            text("units.monthsShort", m_lang), true);
    // The pair takes finished widgets because C++ does not fix the order in which the arguments of
    // a call are evaluated; creating both fields inside this call could swap them for the
    // keyboard.
    column->addWidget(fieldPair(years, months));
    column->addWidget(field(Field::weight, "pedEmergencyWeightField", "fields.weight",
                            QStringLiteral("kg"), false));
    // Present only when the state has a note to give. This is the part above the lists whose
    // coming and going shifts them, and which rebuildInputCard makes up for by scrolling.
    if (const auto note = m_state.dosingWeightNote(m_lang)) {
        column->addWidget(noteBox(*note, noteIcon(*note), theme));
    }

    const auto indications = m_state.indicationChoices(m_lang);
    DoseChoiceField* indication =
        choiceField(m_state.indicationFieldKey(), text("fields.indication", m_lang), indications,
                    m_state.selection().indication);
    // The handler keeps its own copy of the choices the labels were made from, so an index always
    // refers to the list on screen, even once the state would offer a different one.
    connect(indication, &DoseChoiceField::chosen, this, [this, indications](int index) {
        if (index < indications.size() && m_state.selectIndication(indications.at(index).value)) {
            // This replaces the very list that sent the signal, so the handler uses nothing from
            // the old card afterwards. A prefix is passed, not the full key, because the state is
            // asked for the key again at each build.
            rebuildInputCard(QStringLiteral("pedEmergencyIndicationField_"));
        }
    });
    column->addWidget(indication);

    // Asked for again at each build, so after a new indication the list already reflects it. The
    // route list below works the same way.
    const auto drugs = m_state.drugChoices(m_lang);
    DoseChoiceField* drug = choiceField(m_state.drugFieldKey(), text("fields.drug", m_lang), drugs,
                                        m_state.selection().drug);
    connect(drug, &DoseChoiceField::chosen, this, [this, drugs](int index) {
        if (index < drugs.size() && m_state.selectDrug(drugs.at(index).value)) {
            rebuildInputCard(QStringLiteral("pedEmergencyDrugField_"));
        }
    });
    column->addWidget(drug);

    const auto routes = m_state.routeChoices(m_lang);
    DoseChoiceField* route = choiceField(m_state.routeFieldKey(), text("fields.route", m_lang),
                                         routes, m_state.selection().route);
    connect(route, &DoseChoiceField::chosen, this, [this, routes](int index) {
        if (index < routes.size() && m_state.selectRoute(routes.at(index).value)) {
            rebuildInputCard(QStringLiteral("pedEmergencyRouteField_"));
        }
    });
    column->addWidget(route);

    // The two concentration fields exist only while the state asks for them. Since a typed number
    // does not rebuild the card, the section can appear or vanish only with a new choice or a
    // reset.
    if (m_state.showsConcentrationSection()) {
        column->addWidget(sectionTitle(text("concentrationTitle", m_lang),
                                       QStringLiteral("science"), orange(), theme));
        column->addWidget(makeTextLabel(text("concentrationBody", m_lang),
                                        TextStyle{13, QFont::Normal, theme.smallBodyText}));
        QWidget* amount = field(Field::concentrationAmount, "pedEmergencyConcentrationAmountField",
                                "fields.concentrationAmount", QStringLiteral("mg"), false);
        QWidget* volume = field(Field::concentrationVolume, "pedEmergencyConcentrationVolumeField",
                                "fields.concentrationVolume", QStringLiteral("mL"), false);
        column->addWidget(fieldPair(amount, volume));
    }

    // An empty slot just above the buttons. It is filled by showOutcome, so a message can come and
    // go without a rebuild of the card.
    auto* errorHolder = new QWidget;
    m_errorColumn = new QVBoxLayout(errorHolder);
    m_errorColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(errorHolder);

    ActionButton* calculateButton =
        filledButton(QStringLiteral("pedEmergencyCalculateButton"), text("calculate", m_lang),
                     QStringLiteral("calculate"), orange(), theme);
    ActionButton* resetButton =
        outlinedButton(QStringLiteral("pedEmergencyResetButton"), text("reset", m_lang),
                       QStringLiteral("refresh"), orange(), theme);
    connect(calculateButton, &QAbstractButton::clicked, this,
            &PediatricEmergencyRegimenPanel::calculate);
    // The state is reset first because the new card takes its contents from it. The rebuild also
    // replaces the button that was clicked, so the handler looks up the new one by name to return
    // the focus and does not hold on to the old pointer.
    connect(resetButton, &QAbstractButton::clicked, this, [this] {
        m_state.reset();
        rebuildInputCard();
        if (auto* button = findChild<ActionButton*>(QStringLiteral("pedEmergencyResetButton"))) {
            button->setFocus(Qt::OtherFocusReason);
        }
    });
    column->addWidget(buttonRow(calculateButton, resetButton));
    // Takes up spare height, so the controls stay together at the top when the card is taller than
    // its contents.
    column->addStretch(1);
    return card;
}

// Reached from the button and from the Return key in a number field. Focus moves to the button
// only if it is in a text field of this panel; a focused list or button keeps it.
void PediatricEmergencyRegimenPanel::calculate() {
    QWidget* focused = QApplication::focusWidget();
    if (focused && qobject_cast<QLineEdit*>(focused) && isAncestorOf(focused)) {
        if (auto* button =
                findChild<ActionButton*>(QStringLiteral("pedEmergencyCalculateButton"))) {
            button->setFocus(Qt::OtherFocusReason);
        }
    }
    // Success and failure both end up in the state, so there is no return value to check here;
    // showOutcome reads whichever applies.
    m_state.calculate();
    showOutcome();
}

// Brings the error line and the result card in line with the state. The result card is thrown away
// and built anew each time, while the input fields stay untouched, so this can run on each edit
// without disturbing the typing.
void PediatricEmergencyRegimenPanel::showOutcome() {
    const AppTheme& theme = AppTheme::of(this);
    if (m_errorColumn) {
        showErrorIn(m_errorColumn, QStringLiteral("pedEmergencyValidationError"),
                    m_state.errorMessage(m_lang), theme);
    }
    kit::clearLayout(m_resultColumn);
    m_resultColumn->addWidget(buildResultCard());
}

QWidget* PediatricEmergencyRegimenPanel::buildResultCard() {
    const AppTheme& theme = AppTheme::of(this);
    const auto shown = m_state.resultView(m_lang);
    // Without a result the same place shows a placeholder, so the result column is never left
    // empty.
    if (!shown) {
        return emptyResult(QStringLiteral("pedEmergencyEmptyResult"),
                           QStringLiteral("medical_services"), orange(), text("emptyTitle", m_lang),
                           text("emptyBody", m_lang), theme);
    }
    auto* card = new Card(CardLook::surface(theme).withRadius(14));
    card->setObjectName(QStringLiteral("pedEmergencyResultCard"));
    QVBoxLayout* column = card->column();
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    QLabel* icon = material_icon::makeLabel(QStringLiteral("fact_check"), 24,
                                            theme.readableOn(orange(), theme.cardColor));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    TextLabel* drug = makeTextLabel(shown->drugLabel, TextStyle{17, QFont::Bold, theme.titleText});
    drug->setObjectName(QStringLiteral("pedEmergencyResultDrug"));
    titles->addWidget(drug);
    TextLabel* indication =
        makeTextLabel(shown->indicationLabel, TextStyle{13, QFont::Normal, theme.smallBodyText});
    indication->setObjectName(QStringLiteral("pedEmergencyResultIndication"));
    titles->addWidget(indication);
    header->addLayout(titles, 1);
    QWidget* route = pill(shown->routeLabel, colorOf(shown->routePillColor), theme);
    route->setObjectName(QStringLiteral("pedEmergencyRoutePill"));
    header->addWidget(route, 0, Qt::AlignTop);
    column->addLayout(header);

    CardLook highlight =
        CardLook::tinted(orange(), theme).withRadius(12).withTopBar(orange(), theme.primary, 4);
    auto* block = new Card(highlight);
    block->column()->setContentsMargins(16, 16, 16, 14);
    block->column()->setSpacing(4);
    // The tint is laid over the card colour first, and the ink is then chosen for contrast against
    // that blended colour, which is what lies behind the text, and not against the tint alone.
    const QColor ground = AppTheme::over(highlight.fill, theme.cardColor);
    const QColor ink = theme.readableOn(orange(), ground);
    TextLabel* kind =
        makeTextLabel(shown->primaryKindLabel, TextStyle{12, QFont::DemiBold, theme.smallBodyText});
    kind->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    kind->setObjectName(QStringLiteral("pedEmergencyPrimaryKind"));
    block->column()->addWidget(kind);
    // At this size a long dose might not fit a narrow card, so it may break at any point and does
    // not depend on spaces.
    TextLabel* primary = makeTextLabel(shown->primaryDose, TextStyle{28, QFont::Bold, ink},
                                       TextLabel::Wrap::wrapAnywhere);
    primary->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    primary->setObjectName(QStringLiteral("pedEmergencyPrimaryDose"));
    block->column()->addWidget(primary);
    // Volume and, further down, the secondary line are optional: when the state gives none, no
    // widget is created and no gap remains.
    if (shown->primaryVolume) {
        TextLabel* volume =
            makeTextLabel(*shown->primaryVolume, TextStyle{16, QFont::DemiBold, theme.onSurface},
                          TextLabel::Wrap::wrapAnywhere);
        volume->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        volume->setObjectName(QStringLiteral("pedEmergencyPrimaryVolume"));
        block->column()->addWidget(volume);
    }
    column->addWidget(block);

    if (shown->secondaryLine) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("pedEmergencySecondaryDose"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 0, 4, 0);
        layout->setSpacing(8);
        layout->addWidget(material_icon::makeLabel(QStringLiteral("repeat"), 18, ink), 0,
                          Qt::AlignTop);
        TextLabel* line =
            makeTextLabel(*shown->secondaryLine, TextStyle{14, QFont::DemiBold, theme.onSurface});
        line->setObjectName(QStringLiteral("pedEmergencySecondaryDoseText"));
        layout->addWidget(line, 1);
        column->addWidget(row);
    }

    QWidget* grid = metricGrid(shown->metrics, orange(), theme);
    grid->setObjectName(QStringLiteral("pedEmergencyMetrics"));
    column->addWidget(grid);

    // Icons are assigned by position, so they depend on the order in which the state lists the
    // details. The index is capped at 2: details 0 and 1 get the first two icons, and the third
    // and any later ones share the last.
    const QString detailIcons[] = {QStringLiteral("schedule"), QStringLiteral("rule"),
                                   QStringLiteral("science")};
    for (int i = 0; i < shown->details.size(); ++i) {
        QWidget* line = detailLine(detailIcons[std::min(i, 2)], shown->details.at(i), theme);
        line->setObjectName(QStringLiteral("pedEmergencyDetail%1").arg(i));
        column->addWidget(line);
    }
    for (const DoseNote& note : shown->notes) {
        column->addWidget(noteBox(note, noteIcon(note), theme));
    }

    column->addWidget(
        sectionTitle(shown->sourcesTitle, QStringLiteral("menu_book"), orange(), theme));
    for (const view::EmergencySourceCard& source : shown->sources) {
        auto* sourceCard = new SourceCard(source, theme);
        // The address is copied into the handler because the result view is local to this method,
        // while the card can be clicked long after it has returned.
        const QUrl url(source.url);
        connect(sourceCard, &QAbstractButton::clicked, this,
                [this, url] { UriHelper::launchWithFallback(this, m_launcher, url, m_lang); });
        column->addWidget(sourceCard);
    }
    return card;
}
