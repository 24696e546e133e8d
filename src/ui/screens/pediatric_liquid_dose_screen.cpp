#include "ui/screens/pediatric_liquid_dose_screen.h"

#include "core/data/l10n/i18n.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/tap_button.h"
#include "ui/kit/text_lines.h"
#include "ui/platform/uri_helper.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/pediatric_dose_parts.h"
#include "ui/widgets/pediatric_drug_dose_reference_panel.h"
#include "ui/widgets/pediatric_emergency_regimen_panel.h"
#include "ui/widgets/pediatric_liquid_dose_form.h"
#include "ui/widgets/site_footer.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int kModeRowWidth = 620;
constexpr int kModeLabelLines = 2;
constexpr int kModeIconSize = 22;

QString modeIcon(PediatricDoseMode mode) {
    switch (mode) {
    case PediatricDoseMode::reference:
        return QStringLiteral("monitor_weight");
    case PediatricDoseMode::liquid:
        return QStringLiteral("medication_liquid");
    case PediatricDoseMode::emergency:
        return QStringLiteral("emergency");
    }
    return {};
}

// One button of the mode switcher: its icon and its label on at most two lines, centred; the
// current mode's in its accent colour, bold, on the surface with an accent border.
class ModeButton : public TapButton {
public:
    ModeButton(const PediatricDoseModeInfo& info, const QString& label, bool current)
        : m_icon(modeIcon(info.mode)), m_accent(dose_ui::colorOf(info.accentColor)) {
        setObjectName(info.elementKey);
        kit::setButtonText(this, label);
        setAccessibleName(label);
        setCheckable(true);
        setChecked(current);
        setCursor(Qt::PointingHandCursor);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setFont(labelFont());
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const int lines = std::max<qsizetype>(1, labelLines(width).size());
        return std::max(56, int(lines * QFontMetrics(labelFont()).lineSpacing()) + 24);
    }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }
    QSize minimumSizeHint() const override { return {80, heightForWidth(80)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        const bool current = isChecked();
        QColor fill =
            current ? theme.cardColor : AppTheme::withOpacity(theme.surfaceContainerHighest, 0.5);
        if (!current && isHovered()) {
            fill = AppTheme::withOpacity(m_accent, 0.08);
        }
        const QColor border = current ? m_accent : theme.divider;
        QPainterPath path;
        path.addRoundedRect(box, 12, 12);
        painter.fillPath(path, fill);
        painter.setPen(QPen(border, current ? 1.5 : 1.0));
        painter.drawPath(path);

        const QColor ground =
            current ? theme.cardColor : AppTheme::over(fill, theme.pageBackground);
        const QColor ink = current ? theme.readableOn(m_accent, ground) : theme.onSurface;
        const QStringList lines = labelLines(width());
        const QFont font = labelFont(current);
        const QFontMetrics metrics(font);
        const int iconGap = 8;
        int textWidth = 0;
        for (const QString& line : lines) {
            textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
        }
        const int total = kModeIconSize + iconGap + textWidth;
        const double left = box.center().x() - total / 2.0;
        const QRectF iconBox(left, box.center().y() - kModeIconSize / 2.0, kModeIconSize,
                             kModeIconSize);
        painter.drawPixmap(
            iconBox.toRect(),
            material_icon::icon(m_icon, kModeIconSize, current ? ink : theme.smallBodyText)
                .pixmap(kModeIconSize, kModeIconSize));
        painter.setFont(font);
        painter.setPen(ink);
        const double textHeight = lines.size() * metrics.lineSpacing();
        double y = box.center().y() - textHeight / 2.0;
        for (const QString& line : lines) {
            painter.drawText(
                QRectF(left + kModeIconSize + iconGap, y, textWidth + 2, metrics.lineSpacing()),
                Qt::AlignHCenter | Qt::AlignVCenter, line);
            y += metrics.lineSpacing();
        }
        paintFocus(painter, box, 12);
    }

private:
    static QFont labelFont(bool bold = true) {
        QFont font = AppTheme::baseFont();
        font = AppTheme::fontWithPixelSize(font, 14);
        font.setWeight(bold ? QFont::Bold : QFont::Medium);
        return font;
    }
    // Measured in the bold face, so the current button's label never needs more room.
    QStringList labelLines(int width) const {
        const int room = std::max(20, width - 32 - kModeIconSize - 8);
        return text_lines::elided(text(), labelFont(), room, kModeLabelLines);
    }

    QString m_icon;
    QColor m_accent;
};

} // namespace

PediatricLiquidDoseScreen::PediatricLiquidDoseScreen(StateContainer& container, Router& router,
                                                     PediatricLiquidDoseService service,
                                                     QWidget* parent)
    : ScreenScaffold(container, router, parent), m_service(service),
      m_reference(std::make_unique<PediatricReferencePanelState>()),
      m_emergency(std::make_unique<PediatricEmergencyPanelState>(m_emergencyService)) {
    setObjectName(QStringLiteral("pedDoseScreen"));
    refill();
}

PediatricLiquidDoseScreen::~PediatricLiquidDoseScreen() = default;

void PediatricLiquidDoseScreen::fill() {
    const QString language = lang();
    CorAppBarOptions options;
    options.elevation = 0;
    setAppBar(makeAppBar(i18n::t(QStringLiteral("calcs.ped_dose.title"), language), options));

    QVBoxLayout* column = pageColumn(1200, QMargins(16, 16, 16, 24));
    column->setSpacing(16);
    column->addWidget(buildModeSwitcher());
    column->addWidget(buildModeBody());
    column->addSpacing(8);
    column->addWidget(makeFooter());
    column->addStretch(1);
    pageScroll()->setObjectName(QStringLiteral("pedDoseScroll"));
}

QWidget* PediatricLiquidDoseScreen::buildModeSwitcher() {
    const QString language = lang();
    QList<QWidget*> buttons;
    for (const PediatricDoseModeInfo& info : pediatricDoseModes()) {
        auto* button =
            new ModeButton(info, i18n::t(info.labelKey, language), info.mode == m_state.mode());
        const PediatricDoseMode mode = info.mode;
        connect(button, &QAbstractButton::clicked, this, [this, button, mode] {
            // A checkable button checks itself; the state says what is current. The page is
            // built again and the old one, with this button, goes after the event.
            button->setChecked(mode == m_state.mode());
            showMode(mode);
        });
        buttons.append(button);
    }
    dose_ui::BreakpointLayout::Options options;
    options.breakpoint = kModeRowWidth;
    options.stretches = {1, 1, 1};
    options.gap = 8;
    options.stackedGap = 2;
    options.equalHeights = true;
    QWidget* switcher = dose_ui::breakpointRow(buttons, options);
    switcher->setObjectName(QStringLiteral("pedDoseModeSwitcher"));
    return switcher;
}

QWidget* PediatricLiquidDoseScreen::buildModeBody() {
    const QString language = lang();
    switch (m_state.mode()) {
    case PediatricDoseMode::reference:
        return new PediatricDrugDoseReferencePanel(
            language, *m_reference, m_referenceService,
            [this](double weightKg) { openLiquidConversion(weightKg); });
    case PediatricDoseMode::liquid:
        return new PediatricLiquidDoseForm(language, m_state.liquid(), m_service, m_optionalOpen);
    case PediatricDoseMode::emergency:
        return new PediatricEmergencyRegimenPanel(language, *m_emergency,
                                                  container().get(launcherProvider).value());
    }
    return new QWidget;
}

void PediatricLiquidDoseScreen::showMode(PediatricDoseMode mode) {
    if (!m_state.showMode(mode)) {
        return;
    }
    // The panel of a mode shown again starts with its first values.
    if (mode == PediatricDoseMode::reference) {
        m_reference = std::make_unique<PediatricReferencePanelState>();
    } else if (mode == PediatricDoseMode::emergency) {
        m_emergency = std::make_unique<PediatricEmergencyPanelState>(m_emergencyService);
    }
    refill();
}

void PediatricLiquidDoseScreen::openLiquidConversion(double weightKg) {
    m_state.openLiquidConversion(weightKg);
    refill();
    // The keyboard goes on where the user now has to type: the verified dose.
    if (auto* dose = findChild<QWidget*>(QStringLiteral("pedDosePrescribedDoseField"))) {
        if (dose->isVisibleTo(this)) {
            dose->setFocus(Qt::OtherFocusReason);
        }
    }
}
