/*
 * Offers the languages in two forms: a row of cards with flag and name, and a pill that widens
 * from an icon to three code buttons. Both only emit languageChosen(); the pill moves its marking
 * when setLang() is called, while the cards take theirs at construction. In the pill, pointer,
 * focus and keys lead to setExpanded(), which starts one animation for the width and one for the
 * buttons' opacity. An event filter on the buttons notes which ones the pointer has moved over, so
 * that a click meant to open the pill does not choose a language.
 */
#include "ui/widgets/lang_selector.h"

#include "core/data/l10n/i18n.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/painters.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/tap_button.h"
#include "ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QGlyphRun>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>
#include <QVariantAnimation>

namespace {

constexpr int innerPadding = 3;
constexpr int dividerGap = 3;
// Both animations start together, so on a full closing the buttons are gone 60 ms before the pill
// is back to its icon width.
constexpr int widenMs = 220;
constexpr int fadeMs = 160;

// One language button of the pill.
class LangButton : public TapButton {
public:
    LangButton(QString code, bool compact, QWidget* parent)
        : TapButton(parent), m_code(std::move(code)), m_compact(compact) {
        setObjectName(QStringLiteral("langButton_") + m_code);
        setText(m_code.toUpper());
        setAccessibleName(m_code.toUpper());
        // LangSelector::expandedWidth() repeats the widths 28 and 34; change them in both places.
        setFixedSize(compact ? QSize(28, 24) : QSize(34, 26));
    }

    void setCurrent(bool current) {
        m_current = current;
        setAccessibleDescription(current ? QStringLiteral("selected") : QString());
        update();
    }
    bool isCurrent() const { return m_current; }
    void setOpacity(double opacity) {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        const bool d = theme.isDark;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_opacity);
        // The inset of half a pixel keeps the 1-pixel outline inside the widget and on whole
        // pixels.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double r = box.height() / 2;
        if (m_current) {
            painter.setBrush(AppTheme::withOpacity(theme.primary, d ? 0.24 : 0.12));
            painter.setPen(QPen(AppTheme::withOpacity(theme.primary, d ? 0.55 : 0.36), 1));
            painter.drawRoundedRect(box, r, r);
            // A short bar under the code: on a 34 by 26 button it starts at x 11 and y 21 and ends
            // 3 pixels above the bottom edge.
            painter.fillRect(QRectF((width() - 12) / 2.0, height() - 3 - 2, 12, 2), theme.primary);
        }
        QFont font = AppTheme::fontWithPixelSize(this->font(), m_compact ? 11.5 : 12);
        font.setWeight(m_current ? QFont::Black : QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.25);
        painter.setFont(font);
        painter.setPen(m_current ? theme.primary : AppTheme::withOpacity(theme.onSurface, 0.62));
        painter.drawText(rect(), Qt::AlignCenter, text());
        paintFocus(painter, QRectF(rect()), r);
    }

private:
    QString m_code;
    bool m_compact;
    bool m_current = false;
    double m_opacity = 1;
};

// True when the font (with the toolkit's fallbacks) draws every character of the text: a
// missing glyph (an empty box) gives false.
bool drawsAllOf(const QString& text, const QFont& font) {
    // The text is laid out for real, because only the resulting glyph runs show what the fallback
    // fonts supplied. Glyph index 0 stands for a missing glyph, and a layout without any runs
    // counts as not drawn.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0) {
                return false;
            }
        }
    }
    return !layout.glyphRuns().isEmpty();
}

constexpr int flagSize = 20;
constexpr double nameSize = 11.5;

// One language of the language card: the flag over the name. Its look moves between the
// plain and the current state over LanguageCardSelector::animationMs.
class LanguageCardButton : public TapButton {
public:
    // The look starts from the previous state and moves to the present one, so a newly built
    // selector can show the change. After a switch from "de" to "en", the "en" card runs from 0 to
    // 1, the "de" card from 1 to 0, and the "tr" card stays at 0 without an animation.
    LanguageCardButton(QString code, QString name, QString flag, bool current, bool wasCurrent,
                       QWidget* parent)
        : TapButton(parent), m_code(std::move(code)), m_flag(std::move(flag)),
          m_progress(wasCurrent ? 1.0 : 0.0) {
        setObjectName(QStringLiteral("languageButton_") + m_code);
        kit::setButtonText(this, name);
        setAccessibleName(name);
        setAccessibleDescription(current ? QStringLiteral("selected") : QString());
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The same sums place the texts in paintEvent(): the mark starts at 10 and the name at 34.
        // With a name 14 pixels high the card is 58 high.
        setFixedHeight(10 + flagSize + 4 + nameHeight() + 10);
        const double target = current ? 1.0 : 0.0;
        if (m_progress != target) {
            auto* animation = new QVariantAnimation(this);
            animation->setDuration(LanguageCardSelector::animationMs);
            animation->setStartValue(m_progress);
            animation->setEndValue(target);
            connect(animation, &QVariantAnimation::valueChanged, this,
                    [this](const QVariant& value) {
                        m_progress = value.toDouble();
                        update();
                    });
            // The animation deletes itself at its end; if the card goes first, it goes too, being
            // the card's child.
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }

    // What stands above the name: the flag, or the language code where no font draws it.
    QString shownMark() const {
        QFont flagFont = font();
        flagFont.setPixelSize(flagSize);
        return drawsAllOf(m_flag, flagFont) ? m_flag : m_code.toUpper();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        const double t = m_progress;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor plainFill = AppTheme::withOpacity(theme.surfaceContainerHighest, 0.5);
        const QColor currentFill = AppTheme::withOpacity(theme.primary, 0.12);
        const QColor plainBorder = AppTheme::withOpacity(theme.divider, 0.5);
        const QColor currentBorder = AppTheme::withOpacity(theme.primary, 0.5);
        // The border grows from 1 to 1.5 pixels with the progress, and the box is inset by half of
        // it so that the stroke is not cut off at the widget's edge.
        const double borderWidth = 1.0 + 0.5 * t;
        const QRectF box = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2,
                                                   -borderWidth / 2, -borderWidth / 2);
        QPainterPath path;
        path.addRoundedRect(box, 12, 12);
        painter.fillPath(path, AppTheme::mix(plainFill, currentFill, t));
        painter.setPen(QPen(AppTheme::mix(plainBorder, currentBorder, t), borderWidth));
        painter.drawPath(path);

        QFont flagFont = font();
        flagFont.setPixelSize(flagSize);
        const QString mark = shownMark();
        // shownMark() gives back the flag itself when the fonts can draw it, so a difference means
        // the fallback code.
        if (mark != m_flag) {
            // The code in place of a flag the fonts cannot draw.
            flagFont.setPixelSize(15);
            flagFont.setWeight(QFont::Black);
        }
        // The current language's texts in the primary hue, as readable as body text on the
        // tinted fill they stand on.
        const QColor currentInk =
            theme.readableOn(theme.primary, AppTheme::over(currentFill, theme.cardColor));
        painter.setFont(flagFont);
        painter.setPen(AppTheme::mix(theme.onSurface, currentInk, t));
        painter.drawText(QRectF(0, 10, width(), flagSize + 4), Qt::AlignHCenter | Qt::AlignVCenter,
                         mark);

        QFont nameFont = AppTheme::fontWithPixelSize(font(), nameSize);
        // Unlike the colours, the weight is not blended, so it switches halfway through the
        // animation.
        nameFont.setWeight(t >= 0.5 ? QFont::Bold : QFont::Medium);
        painter.setFont(nameFont);
        painter.setPen(AppTheme::mix(AppTheme::withOpacity(theme.onSurface, 0.65), currentInk, t));
        const QRectF nameBox(2, 10 + flagSize + 4, width() - 4, nameHeight());
        // A name too long for the card ends in an ellipsis instead of running over the border.
        painter.drawText(
            nameBox, Qt::AlignHCenter | Qt::AlignTop,
            painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(nameBox.width())));
        paintFocus(painter, box, 12);
    }

private:
    // Used for both the fixed height and the name's box, so the two must go on measuring the same
    // font size.
    int nameHeight() const {
        return QFontMetrics(AppTheme::fontWithPixelSize(font(), nameSize)).height();
    }

    QString m_code;
    QString m_flag;
    double m_progress;
};

struct LanguageEntry {
    QString code;
    QString name;
    QString flag;
};

// The list's order is the cards' order from left to right. LangSelector::languageCodes() holds the
// same codes separately, so a new language has to be added to both.
const QList<LanguageEntry>& languageEntries() {
    static const QList<LanguageEntry> entries{
        {QStringLiteral("tr"), QStringLiteral("Türkçe"), QStringLiteral("🇹🇷")},
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("🇬🇧")},
        {QStringLiteral("de"), QStringLiteral("Deutsch"), QStringLiteral("🇩🇪")},
    };
    return entries;
}

} // namespace

// previousLang only decides where the cards' animations start; passing the same code as lang shows
// the final look at once.
LanguageCardSelector::LanguageCardSelector(const QString& lang, const QString& previousLang,
                                           QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("languageSelector"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const LanguageEntry& entry : languageEntries()) {
        auto* button = new LanguageCardButton(entry.code, entry.name, entry.flag,
                                              entry.code == lang, entry.code == previousLang, this);
        const QString code = entry.code;
        connect(button, &QAbstractButton::clicked, this,
                [this, code] { Q_EMIT languageChosen(code); });
        // Equal stretch, together with the cards' ignored width hint, makes the cards equally wide
        // whatever the length of their names.
        row->addWidget(button, 1);
    }
}

// The order matters: the code at an index belongs to the button at the same index in m_buttons,
// which languageButton() and refreshTexts() rely on. The width in expandedWidth() counts on
// exactly three.
const QStringList& LangSelector::languageCodes() {
    static const QStringList codes{QStringLiteral("tr"), QStringLiteral("en"),
                                   QStringLiteral("de")};
    return codes;
}

LangSelector::LangSelector(QString lang, bool compact, QWidget* parent)
    : QWidget(parent), m_lang(std::move(lang)), m_compact(compact) {
    setObjectName(QStringLiteral("langSelector"));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the pill, which opens to the three buttons; Tab then walks through them.
    setFocusPolicy(Qt::TabFocus);
    for (const QString& code : languageCodes()) {
        auto* button = new LangButton(code, compact, this);
        // The pill starts closed, and hidden buttons take neither clicks nor the Tab focus.
        button->hide();
        connect(button, &QAbstractButton::clicked, this,
                [this, code] { Q_EMIT languageChosen(code); });
        // Moves over a button tell a button reached from one that slid under the pointer.
        button->setMouseTracking(true);
        button->installEventFilter(this);
        m_buttons.append(button);
    }
    m_widen = new QVariantAnimation(this);
    m_widen->setDuration(widenMs);
    m_widen->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_widen, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        // The fixed width follows the progress. With the larger buttons the open pill is 109 wider
        // than the closed one, so at 0.5 it has grown by 55.
        setFixedWidth(collapsedWidth() +
                      int(std::lround((expandedWidth() - collapsedWidth()) * m_progress)));
        layoutChildren();
    });
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(fadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_buttonOpacity = value.toDouble();
        for (QAbstractButton* button : m_buttons) {
            static_cast<LangButton*>(button)->setOpacity(m_buttonOpacity);
            // On opening, the buttons stay visible even at opacity 0 because m_expanded is already
            // true; on closing, they hide only once the fade has reached 0.
            button->setVisible(m_buttonOpacity > 0.0 || m_expanded);
        }
    });
    setFixedSize(collapsedWidth(), pillHeight());
    refreshTexts();
}

// Gives null for a code that is not in the list.
QAbstractButton* LangSelector::languageButton(const QString& code) const {
    const qsizetype at = languageCodes().indexOf(code);
    return at < 0 ? nullptr : m_buttons.at(at);
}

// Moves the marking and translates the tooltip without emitting languageChosen(), so a receiver of
// that signal can call it without causing a loop.
void LangSelector::setLang(const QString& lang) {
    if (lang == m_lang) {
        return;
    }
    m_lang = lang;
    refreshTexts();
}

void LangSelector::refreshTexts() {
    kit::setToolTip(this, i18n::t(QStringLiteral("ui.language"), m_lang));
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        static_cast<LangButton*>(m_buttons[i])->setCurrent(languageCodes()[i] == m_lang);
    }
}

int LangSelector::collapsedWidth() const {
    return pillHeight();
}

// The closed square, the 1-pixel divider with its gap, the three buttons and the padding at the
// right end: 1 + 3 + 102 + 3 = 109 more than closed, or 91 in the compact form.
int LangSelector::expandedWidth() const {
    const int buttonWidth = m_compact ? 28 : 34;
    return collapsedWidth() + 1 + dividerGap + 3 * buttonWidth + innerPadding;
}

// The hint reports the present width, which changes with each step of the widening.
QSize LangSelector::sizeHint() const {
    return {width(), pillHeight()};
}

// Each real change of state also forgets how the pill was opened and which buttons the pointer has
// reached; a call with the present state leaves both alone. The animations start from the values
// reached so far, so turning back halfway makes no jump.
void LangSelector::setExpanded(bool expanded) {
    if (expanded == m_expanded) {
        return;
    }
    m_expanded = expanded;
    m_openedByPointer = false;
    m_reached.clear();
    m_widen->stop();
    m_widen->setStartValue(m_progress);
    m_widen->setEndValue(expanded ? 1.0 : 0.0);
    m_widen->start();
    m_fade->stop();
    m_fade->setStartValue(m_buttonOpacity);
    m_fade->setEndValue(expanded ? 1.0 : 0.0);
    m_fade->start();
    // Shown at once rather than after the fade, so the buttons can be reached while they are still
    // appearing.
    if (expanded) {
        for (QAbstractButton* button : m_buttons) {
            button->show();
        }
    }
}

// Returns whether there was anything to close, so a caller can tell if the call had an effect.
bool LangSelector::collapse() {
    if (!m_expanded) {
        return false;
    }
    // A button about to hide hands the focus back to the pill.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
        // This focus reason does not open the pill again, since focusInEvent() reacts only to Tab
        // and Backtab.
        setFocus(Qt::OtherFocusReason);
    }
    setExpanded(false);
    return true;
}

void LangSelector::enterEvent(QEnterEvent* event) {
    if (!m_expanded) {
        setExpanded(true);
        // Set after setExpanded(), which clears it. A pill already opened by the keyboard is not
        // marked, so the first click on it closes it.
        m_openedByPointer = true;
    }
    QWidget::enterEvent(event);
}

void LangSelector::leaveEvent(QEvent* event) {
    // Keyboard focus inside keeps the buttons open.
    QWidget* focused = QApplication::focusWidget();
    if (!focused || (focused != this && !isAncestorOf(focused))) {
        setExpanded(false);
    }
    QWidget::leaveEvent(event);
}

void LangSelector::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The pointer opened it on its way here, so the click the user gives to open it keeps
        // it open; a further click closes it.
        if (m_openedByPointer) {
            m_openedByPointer = false;
        } else {
            // After the pointer has opened the pill, the first click only clears the mark, the
            // second closes the pill and the third opens it again.
            setExpanded(!m_expanded);
        }
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void LangSelector::focusInEvent(QFocusEvent* event) {
    // Opened by the keyboard only: the window's first focus on showing leaves it closed.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        setExpanded(true);
    }
    update();
    QWidget::focusInEvent(event);
}

void LangSelector::focusOutEvent(QFocusEvent* event) {
    update();
    collapseUnlessInside();
    QWidget::focusOutEvent(event);
}

void LangSelector::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        setExpanded(!m_expanded);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Tells whether a press on a button was really aimed at the closed pill: the pill has just widened
// and brought the button under a pointer that has not moved over it since. The type is checked
// first because the cast below is valid only for mouse events. The second of two quick presses
// arrives as a double click, so that type counts as well.
bool LangSelector::pressMeantThePill(QObject* button, QEvent* event) const {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Only while the pointer's arrival opened the pill and no click has come since; a touch has
    // no pointer that moves: its tap means the button it lands on.
    return m_openedByPointer && mouse->button() == Qt::LeftButton &&
           mouse->source() == Qt::MouseEventNotSynthesized && !m_reached.contains(button);
}

// Watches the language buttons. A move over a button adds it to m_reached and leaving takes it out
// again, so the list tells whether the pointer went to the button on purpose. A press meant for
// the pill is swallowed by returning true; it also clears the mark, so the next press gets through
// to the button.
bool LangSelector::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        collapseUnlessInside();
    } else if (event->type() == QEvent::MouseMove) {
        if (!m_reached.contains(watched)) {
            m_reached.append(watched);
        }
    } else if (event->type() == QEvent::Leave) {
        m_reached.removeAll(watched);
    } else if (pressMeantThePill(watched, event)) {
        m_openedByPointer = false;
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void LangSelector::collapseUnlessInside() {
    // After the focus has moved on: closed again unless the focus or the pointer is still here.
    QPointer<LangSelector> self(this);
    // While a focus-out event is handled, the next focus widget may not be set yet. The zero timer
    // puts the question off to the event loop, so moving by Tab from the pill to a button or
    // between buttons does not close it.
    QTimer::singleShot(0, this, [self] {
        if (!self) {
            return;
        }
        QWidget* focused = QApplication::focusWidget();
        const bool inside = focused && (focused == self || self->isAncestorOf(focused));
        if (!inside && !self->underMouse()) {
            self->setExpanded(false);
        }
    });
}

void LangSelector::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}

void LangSelector::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

// The places do not depend on the present width: the larger buttons stand 4, 38 and 72 pixels
// right of the icon square. A pill still narrow cuts them off at its edge, and the widening
// uncovers them.
void LangSelector::layoutChildren() {
    int x = collapsedWidth() + 1 + dividerGap;
    for (QAbstractButton* button : m_buttons) {
        button->move(x, (height() - button->height()) / 2);
        x += button->width();
    }
}

void LangSelector::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    const bool d = theme.isDark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double border = 1.1;
    // Inset by half the border, so the whole stroke lies inside the widget.
    const QRectF pill = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    const double r = pill.height() / 2;
    const QColor fill =
        d ? AppTheme::withOpacity(theme.surfaceContainerHighest, 0.28) : theme.surface;
    painter.setBrush(fill);
    painter.setPen(QPen(d ? AppTheme::withOpacity(theme.divider, 0.75) : theme.divider, border));
    painter.drawRoundedRect(pill, r, r);

    // The translate icon fills the collapsed square.
    QFont iconFont(material_icon::fontFamily());
    iconFont.setPixelSize(m_compact ? 15 : 16);
    painter.setFont(iconFont);
    painter.setPen(AppTheme::withOpacity(theme.primary, 0.85));
    painter.drawText(QRectF(0, 0, collapsedWidth(), height()), Qt::AlignCenter,
                     material_icon::glyphName(QStringLiteral("translate")));

    if (m_progress > 0) {
        const double dividerHeight = m_compact ? 16 : 18;
        // The divider fades with the buttons, so it does not stand alone next to the icon while
        // the pill closes.
        painter.setOpacity(m_buttonOpacity);
        painter.fillRect(QRectF(collapsedWidth(), (height() - dividerHeight) / 2, 1, dividerHeight),
                         AppTheme::withOpacity(theme.divider, 0.65));
    }
    if (kit::showsFocusRing(this)) {
        // The divider may have left a lower opacity on the painter; the ring is drawn last and at
        // full strength.
        painter.setOpacity(1);
        kit::paintFocusRing(painter, QRectF(rect()), r, theme);
    }
}
