/*
 * Implements a search pill in two forms, told apart throughout by whether m_edit is null. The tap
 * form paints its own icon and placeholder and turns a click or key into a callback; the editable
 * form lays child widgets over a painted frame and writes the user's edits to a QueryNotifier.
 * Both share one animated value, m_emphasis, which hovering drives in the tap form and the text
 * field's focus drives in the editable one. Each animation tick repaints, and the paint code
 * blends its colours from that value.
 */
#include "ui/widgets/cor_search_bar.h"

#include "core/data/l10n/i18n.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/painters.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
constexpr double borderWidth = 1.5;
constexpr int leftSpace = 12;
constexpr int iconSize = 18;
constexpr int iconGap = 8;
constexpr int textSize = 14;
constexpr int minimumInnerWidth = 40;
constexpr int fieldSideSpace = 16;
constexpr int clearIconSize = 16;

// The fill of the pill at rest.
QColor restFillOf(const AppTheme& theme) {
    return theme.isDark ? AppTheme::mix(theme.pageBackground, theme.surface, 0.5)
                        : AppTheme::mix(theme.pageBackground, theme.divider, 0.4);
}

} // namespace

void QueryNotifier::setValue(const QString& value) {
    if (value == m_value) {
        return;
    }
    // The value is stored before the signal goes out, so a slot that calls value() already sees
    // the new text.
    m_value = value;
    emit valueChanged(m_value);
}

CorSearchBar::CorSearchBar(QString lang, std::function<void()> onTap, QString placeholderKey,
                           QWidget* parent)
    : QWidget(parent), m_lang(std::move(lang)), m_onTap(std::move(onTap)),
      m_placeholderKey(std::move(placeholderKey)) {
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab only; a click runs the action without moving the focus here.
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(barHeight);
    setUp();
}

CorSearchBar::CorSearchBar(QString lang, QueryNotifier& query, QString placeholderKey,
                           bool autofocus, QWidget* parent)
    : QWidget(parent), m_lang(std::move(lang)), m_placeholderKey(std::move(placeholderKey)),
      m_query(&query), m_autofocus(autofocus) {
    // The glow margin counts on both sides: 38 + 2 * 3 = 44 px.
    setFixedHeight(barHeight + 2 * glowSpread);
    // setUp comes first because the event filter that buildField installs starts m_animation,
    // which must exist by then.
    setUp();
    buildField();
}

void CorSearchBar::setUp() {
    setObjectName(QStringLiteral("corSearchBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(placeholderText());
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(hoverMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_emphasis = v.toDouble();
        update();
    });
}

void CorSearchBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        // The child widgets hold colours computed from the theme, so a palette change has to
        // compute them again; the tap form reads the theme at every paint and needs only the
        // repaint.
        if (m_edit != nullptr && event->type() == QEvent::PaletteChange) {
            applyFieldColors();
        }
        update();
    }
    QWidget::changeEvent(event);
}

void CorSearchBar::focusInEvent(QFocusEvent* event) {
    // The tap form's focus ring is painted by hand, so gaining or losing focus needs a repaint.
    update();
    QWidget::focusInEvent(event);
}

void CorSearchBar::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

void CorSearchBar::buildField() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(glowSpread + fieldSideSpace, glowSpread, glowSpread + fieldSideSpace,
                            glowSpread);
    row->setSpacing(iconGap);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("corSearchBarIcon"));
    m_icon->setFixedSize(iconSize, iconSize);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setTextFormat(Qt::PlainText);
    m_icon->setText(material_icon::glyphName(QStringLiteral("search")));
    QFont iconFont(material_icon::fontFamily());
    iconFont.setPixelSize(iconSize);
    m_icon->setFont(iconFont);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("corSearchBarEdit"));
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(placeholderText());
    m_edit->setAccessibleName(placeholderText());
    QFont textFont = font();
    textFont.setPixelSize(textSize);
    m_edit->setFont(textFont);
    // Turns off the native macOS focus frame, since the pill draws its own focused look.
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // A long paste is cut to the longest query any search needs; every keystroke then stays
    // quick to search.
    m_edit->setMaxLength(maxQueryLength);
    // The keyboard focus goes to the inner field, not to this widget, so its focus events are
    // watched to drive the emphasis.
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1, Qt::AlignVCenter);

    // Reached by Tab, but a click leaves the focus where it was.
    m_clear = new RoundIconButton(QStringLiteral("close"), QString(), QColor(), this);
    m_clear->setObjectName(QStringLiteral("corSearchBarClear"));
    m_clear->setAccessibleName(QStringLiteral("clear"));
    m_clear->setSide(clearIconSize + 4, clearIconSize);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);

    // Only edits by the user reach the query: textEdited is not sent for text set from code.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_query->setValue(text);
        updateClearButton();
    });
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        m_edit->clear();
        // clear() does not send textEdited, so the query has to be emptied here as well.
        m_query->setValue(QString());
        updateClearButton();
    });
    // Covers a query changed from outside: the button follows it, but the field's text is not
    // touched.
    connect(m_query, &QueryNotifier::valueChanged, this, [this] { updateClearButton(); });
    // Giving the focus to the search bar passes it on to the text field.
    setFocusProxy(m_edit);
    applyFieldColors();
    updateClearButton();
}

void CorSearchBar::applyFieldColors() {
    const AppTheme& theme = AppTheme::of(this);
    const QColor text = theme.titleText;
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, text);
    const QColor rest = restFillOf(theme);
    // The half-transparent text is first flattened onto the rest fill, and that fill onto the
    // surface, so that readableOn works with the two colours as they appear on screen.
    palette.setColor(QPalette::PlaceholderText,
                     theme.readableOn(AppTheme::over(AppTheme::withOpacity(text, 0.5), rest),
                                      AppTheme::over(rest, theme.surface)));
    // A transparent base lets the pill painted by paintFieldFrame show behind the text.
    palette.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(palette);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit#corSearchBarEdit { border: none; "
                                         "background: transparent; padding: 0px; }"));
    QPalette iconPalette = m_icon->palette();
    iconPalette.setColor(QPalette::WindowText, AppTheme::withOpacity(text, 0.45));
    m_icon->setPalette(iconPalette);
    m_clear->setIconColor(AppTheme::withOpacity(text, 0.5));
}

void CorSearchBar::updateClearButton() {
    // Visibility depends on the query and not on the field's text, so a query that already holds a
    // value when the field is built shows the button from the start.
    m_clear->setVisible(!m_query->value().isEmpty());
}

void CorSearchBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // m_shownOnce limits the autofocus to the first show; hiding and showing the bar again does
    // not take the focus back.
    if (m_edit != nullptr && m_autofocus && !m_shownOnce) {
        m_edit->setFocus(Qt::OtherFocusReason);
        // The focused look shows at once, without the transition.
        m_animation->stop();
        m_emphasis = 1;
        update();
    }
    m_shownOnce = true;
}

bool CorSearchBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn) {
            // After an autofocus m_emphasis is already 1, so a focus event that arrives later, for
            // instance when the window becomes active, starts no needless transition.
            if (m_emphasis < 1) {
                animateTo(1);
            }
        } else if (event->type() == QEvent::FocusOut) {
            animateTo(0);
        }
    }
    // The events are only observed: the base class result lets the text field handle them as
    // usual.
    return QWidget::eventFilter(watched, event);
}

CorSearchBar::~CorSearchBar() = default;

QString CorSearchBar::placeholderText() const {
    // An empty key falls back to the general placeholder.
    const QString key =
        m_placeholderKey.isEmpty() ? QStringLiteral("ui.searchPlaceholder") : m_placeholderKey;
    return i18n::t(key, m_lang);
}

QSize CorSearchBar::sizeHint() const {
    QFont f = font();
    f.setPixelSize(textSize);
    const int text = QFontMetrics(f).horizontalAdvance(placeholderText());
    if (m_edit != nullptr) {
        return {2 * (glowSpread + fieldSideSpace) + iconSize + iconGap + text + clearIconSize,
                barHeight + 2 * glowSpread};
    }
    // A placeholder 100 px wide gives 12 + 18 + 8 + 100 + 16 = 154. paintTapForm then has 154 - 38
    // - 12 = 104 px for the text, so it is not elided.
    return {leftSpace + iconSize + iconGap + text + 16, barHeight};
}

QSize CorSearchBar::minimumSizeHint() const {
    if (m_edit != nullptr) {
        // Leaves 40 px for typing: 2 * 19 + 18 + 8 + 40 = 104 px wide.
        return {2 * (glowSpread + fieldSideSpace) + iconSize + iconGap + 40,
                barHeight + 2 * glowSpread};
    }
    // The tap form may shrink to any width, since its painting elides the text and then drops the
    // contents.
    return {0, barHeight};
}

void CorSearchBar::animateTo(double emphasis) {
    m_animation->stop();
    // Starts from the value now on screen, so a pointer that leaves halfway through the hover
    // fades back from there without a jump.
    m_animation->setStartValue(m_emphasis);
    m_animation->setEndValue(emphasis);
    m_animation->start();
}

void CorSearchBar::enterEvent(QEnterEvent* event) {
    // In the editable form the emphasis belongs to the focus; reacting to the pointer too would
    // dim a focused field on leaving it.
    if (m_edit == nullptr) {
        animateTo(1);
    }
    QWidget::enterEvent(event);
}

void CorSearchBar::leaveEvent(QEvent* event) {
    if (m_edit == nullptr) {
        animateTo(0);
    }
    // Leaving drops a started press, so a release that comes later does not run the action.
    m_pressed = false;
    QWidget::leaveEvent(event);
}

void CorSearchBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_edit == nullptr) {
        m_pressed = true;
        // Accepting the press keeps it from the parent and makes this widget receive the matching
        // release.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CorSearchBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_pressed && m_edit == nullptr) {
        m_pressed = false;
        event->accept();
        // A release outside the bar cancels the tap. The flag is already cleared and the event
        // accepted when the action runs, and no member is used after it.
        if (rect().contains(event->position().toPoint()) && m_onTap) {
            m_onTap();
        }
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CorSearchBar::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && m_onTap &&
        m_edit == nullptr) {
        event->accept();
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CorSearchBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_edit != nullptr) {
        paintFieldFrame(painter);
    } else {
        paintTapForm(painter);
    }
}

void CorSearchBar::paintFieldFrame(QPainter& painter) {
    const AppTheme& theme = AppTheme::of(this);
    const QColor restFill = restFillOf(theme);
    const QColor fill = AppTheme::mix(restFill, theme.surface, m_emphasis);
    const QColor border = AppTheme::mix(theme.divider, theme.primary, m_emphasis);
    // Takes the glow margin off again: a 44 px high widget leaves the 38 px pill.
    const QRectF pillBox =
        QRectF(rect()).adjusted(glowSpread, glowSpread, -glowSpread, -glowSpread);
    if (m_emphasis > 0) {
        // The glow: the pill grown by the spread, without blur or offset.
        QColor glow = theme.named(ThemeColor::searchFocusGlow);
        // Scaling the colour's own alpha fades the glow in and out with the focus animation.
        glow.setAlphaF(glow.alphaF() * float(m_emphasis));
        const QRectF glowBox = pillBox.adjusted(-glowSpread, -glowSpread, glowSpread, glowSpread);
        QPainterPath glowPath;
        glowPath.addRoundedRect(glowBox, glowBox.height() / 2, glowBox.height() / 2);
        painter.fillPath(glowPath, glow);
    }
    // Insets by half the pen so that the border stays within the pill: 38 px becomes 36.5, with
    // end radius 18.25.
    const QRectF box =
        pillBox.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    QPainterPath pill;
    pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(pill, fill);
    painter.setPen(QPen(border, borderWidth));
    painter.drawPath(pill);
}

void CorSearchBar::paintTapForm(QPainter& painter) {
    const AppTheme& theme = AppTheme::of(this);
    const QColor restFill = restFillOf(theme);
    const QColor fill = AppTheme::mix(restFill, theme.surface, m_emphasis);
    const QColor border =
        AppTheme::mix(theme.divider, AppTheme::withOpacity(theme.primary, 0.5), m_emphasis);
    const QRectF box = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2,
                                               -borderWidth / 2);
    const double radius = box.height() / 2;
    QPainterPath pill;
    pill.addRoundedRect(box, radius, radius);
    painter.fillPath(pill, fill);
    painter.setPen(QPen(border, borderWidth));
    painter.drawPath(pill);

    // Too narrow for the icon and text, so the pill is left empty.
    if (width() < minimumInnerWidth) {
        return;
    }
    const QColor textColor = theme.titleText;
    QFont iconFont(material_icon::fontFamily());
    iconFont.setPixelSize(iconSize);
    painter.setFont(iconFont);
    painter.setPen(AppTheme::withOpacity(textColor, 0.45));
    const QRect iconBox(leftSpace, (height() - iconSize) / 2, iconSize, iconSize);
    painter.drawText(iconBox, Qt::AlignCenter, material_icon::glyphName(QStringLiteral("search")));

    QFont textFont = font();
    textFont.setPixelSize(textSize);
    painter.setFont(textFont);
    // The placeholder reads on the field: at least 4.5:1.
    painter.setPen(theme.readableOn(AppTheme::over(AppTheme::withOpacity(textColor, 0.5), fill),
                                    AppTheme::over(fill, theme.surface)));
    // QRect::right() is the last pixel inside the box, hence the + 1: 12 + 18 - 1 = 29, then 29 +
    // 1 + 8 = 38.
    const int textLeft = iconBox.right() + 1 + iconGap;
    // At a width of 45 the space would be 45 - 38 - 12 = -5, so it is held at 0.
    const QRect textBox(textLeft, 0, std::max(0, width() - textLeft - leftSpace), height());
    const QString shown =
        painter.fontMetrics().elidedText(placeholderText(), Qt::ElideRight, textBox.width());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    if (kit::showsFocusRing(this)) {
        kit::paintFocusRing(painter, box, radius, theme);
    }
}
