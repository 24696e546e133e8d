/*
 * Paints a severity-tinted message box with an optional row of calculator chips. The constructor
 * turns the rule's severity into one colour, then stacks the message and the chips in a column.
 * paintEvent draws the background from the same colour at the widget's current size. The layout
 * margins and the painted shape both build on barWidth and gapAfter, so a change to either moves
 * text and background together.
 */
#include "ui/widgets/rule_banner.h"

#include "core/data/l10n/i18n.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/suggestion_chip.h"
#include "ui/kit/text_label.h"
#include "ui/routing/navigator.h"
#include "ui/routing/routes.h"
#include "ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int barWidth = 4;
constexpr double cornerRadius = 8;
// Empty space under the box that belongs to the widget's own height: the layout reserves it and
// paintEvent leaves it unpainted.
constexpr int gapAfter = 8;
constexpr int messageSize = 12;
constexpr int chipSpacing = 6;

} // namespace

RuleBanner::RuleBanner(const ScoreRule& rule, const QString& lang, Navigator* chipNavigator,
                       QWidget* parent)
    : QWidget(parent), m_color(QColor::fromRgba(ruleSeverityColor(rule.severity))) {
    setObjectName(QStringLiteral("ruleBanner"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

    auto* column = new QVBoxLayout(this);
    // Left is 4 + 12 = 16, so the text starts 12 px after the bar. Bottom is 10 + 8 = 18, of which
    // the last 8 lie below the painted box.
    column->setContentsMargins(barWidth + 12, 10, 12, 10 + gapAfter);
    column->setSpacing(8);

    // The message reads on the banner's tint in both themes (the amber and the maroon are
    // darkened or lightened for it).
    const AppTheme& theme = AppTheme::of(this);
    // The 8 % tint is flattened over the page background to get the colour the eye sees behind the
    // text; the opacity has to match the brush in paintEvent.
    const QColor textColor = theme.readableOn(
        m_color, AppTheme::over(AppTheme::withOpacity(m_color, 0.08), theme.pageBackground));
    auto* message = makeTextLabel(i18n::t(rule.messageKey, lang),
                                  TextStyle{messageSize, QFont::Medium, textColor},
                                  TextLabel::Wrap::wrapWords, this);
    message->setObjectName(QStringLiteral("ruleMessage"));
    column->addWidget(message);

    if (chipNavigator == nullptr || rule.suggestedCalcIds.isEmpty()) {
        return;
    }
    auto* chips = new QWidget(this);
    chips->setObjectName(QStringLiteral("ruleChips"));
    auto* wrap = new FlowLayout(chips, chipSpacing);
    Navigator* navigator = chipNavigator;
    for (const QString& id : rule.suggestedCalcIds) {
        auto* chip =
            SuggestionChip::compact(i18n::plainText(i18n::calcShort(id, lang)), m_color, chips);
        chip->setObjectName(QStringLiteral("ruleChip_") + id);
        // The chip is also the context object, so the connection ends with it. The navigator is a
        // bare pointer and has to outlive the chips.
        wrap->addWidget(chip);
        // Closing the current page deletes this banner: the handler holds copies only.
        connect(chip, &QAbstractButton::clicked, chip, [navigator, id] {
            navigator->navigate(Navigation::replaceWith(routes::calc(id)));
        });
    }
    column->addWidget(chips);
}

void RuleBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -gapAfter);

    // Tinted box with rounded right corners; the bar covers the square left edge.
    QPainterPath path;
    path.moveTo(box.topLeft());
    path.lineTo(box.right() - cornerRadius, box.top());
    // Qt counts angles counterclockwise from three o'clock, so 90 with a sweep of -90 runs
    // clockwise from the top edge to the right one.
    path.arcTo(
        QRectF(box.right() - 2 * cornerRadius, box.top(), 2 * cornerRadius, 2 * cornerRadius), 90,
        -90);
    path.lineTo(box.right(), box.bottom() - cornerRadius);
    path.arcTo(QRectF(box.right() - 2 * cornerRadius, box.bottom() - 2 * cornerRadius,
                      2 * cornerRadius, 2 * cornerRadius),
               0, -90);
    path.lineTo(box.bottomLeft());
    path.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::withOpacity(m_color, 0.08));
    painter.drawPath(path);
    painter.setBrush(m_color);
    painter.drawRect(QRectF(box.left(), box.top(), barWidth, box.height()));
}
