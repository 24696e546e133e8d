/*
 * Turns a string with inline links into word, space, line-break and pill tokens, places them line
 * by line and paints the words, while a child button draws and handles each pill. rebuildTokens
 * parses the text and must run after any change to the text, the gate or the palette, since
 * tokens, pills and colours are stored from then on. It then calls layoutFor for the places and
 * placePillButtons to move the buttons there; a resize repeats just those two steps. Token widths
 * and the last height are cached and forgotten together. A click ends in handleNavigate, which
 * checks the reference again before it uses the navigator.
 */
#include "ui/widgets/linked_text.h"

#include "core/data/all_calculators.h"
#include "core/text/display_text.h"
#include "core/text/inline_links.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/tap_button.h"
#include "ui/routing/navigator.h"

#include <QDebug>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantMap>

namespace {
// These sizes are read both where a pill is measured (pillWidth, pillHeight) and where it is
// painted, so a change in one place must keep the other in step or labels will be cut or sit
// off-centre.
constexpr double pillMarginH = 4;
constexpr double pillMarginV = 2;
constexpr double pillPadH = 6;
constexpr double pillPadV = 2;
constexpr double pillIconSize = 14;
constexpr double pillIconGap = 4;
constexpr double pillLabelSize = 13;
constexpr double pillRadius = 6;
} // namespace

// One pill of a LinkedText: the rounded box in the link's colour with its icon and label. It
// paints at the fractional place the text's layout gave it (offset inside its whole-pixel
// geometry), so it looks the same wherever the line breaks.
class LinkPillButton : public TapButton {
public:
    explicit LinkPillButton(QWidget* parent) : TapButton(parent) {
        setObjectName(QStringLiteral("linkPill"));
    }

    // Takes the smallest whole-pixel rectangle around the placed one as geometry and keeps the
    // remainder in m_box. A pill placed from x 10.3 to 60.7 gets a widget from 10 to 61, and m_box
    // starts at 0.3 inside it.
    void place(const LinkedText::Pill& pill, const QRectF& placed, double labelSize,
               double iconSize) {
        m_pill = pill;
        m_labelSize = labelSize;
        m_iconSize = iconSize;
        const QRect whole = placed.toAlignedRect();
        m_box = placed.translated(-whole.topLeft());
        setAccessibleName(pill.label);
        setGeometry(whole);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const bool dark = AppTheme::of(this).isDark;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The margins belong to the measured pill but stay unpainted, which keeps neighbouring
        // text off the box and leaves room for the focus ring.
        const QRectF box = m_box.adjusted(pillMarginH, pillMarginV, -pillMarginH, -pillMarginV);
        QPainterPath path;
        // Half a pixel inwards, the centre of the 1-pixel outline lies so that the whole stroke
        // stays within the box.
        path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), pillRadius, pillRadius);
        // Added to the base opacity of the fill: in a dark theme 0.20 becomes 0.25 under the
        // pointer and 0.30 while pressed. Pressed wins over hovered.
        const double hover = isDown() ? 0.10 : (isHovered() ? 0.05 : 0.0);
        painter.fillPath(path, AppTheme::withOpacity(m_pill.color, (dark ? 0.20 : 0.08) + hover));
        painter.setPen(QPen(AppTheme::withOpacity(m_pill.color, 0.30), 1));
        painter.drawPath(path);
        QFont icon(material_icon::fontFamily());
        icon.setPixelSize(int(m_iconSize));
        // The 1 is the left border, which pillWidth counts as well.
        const QRectF iconBox(box.left() + 1 + pillPadH, box.top(), m_iconSize, box.height());
        painter.setFont(icon);
        painter.setPen(m_pill.color);
        painter.drawText(iconBox, Qt::AlignCenter, material_icon::glyphName(m_pill.icon));
        // The label gets what is left of the box. With the sum in pillWidth that is the label's
        // measured width plus 1 pixel, the right border, so the text fits without being cut.
        const QRectF labelBox(iconBox.right() + pillIconGap, box.top(),
                              box.right() - iconBox.right() - pillIconGap - pillPadH, box.height());
        QFont label = font();
        label.setPixelSize(int(m_labelSize));
        label.setBold(true);
        painter.setFont(label);
        painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         m_pill.label);
        // The ring goes round the pill, in the room its margins leave.
        paintFocus(painter, m_box.adjusted(1, 0, -1, 0), pillRadius + 2);
    }

private:
    LinkedText::Pill m_pill;
    QRectF m_box;
    double m_labelSize = pillLabelSize;
    double m_iconSize = pillIconSize;
};

// The text is cut before it is stored, so text() returns the result of cutLinked rather than the
// string passed in. The tokens are built last because they read the style and the gate state.
LinkedText::LinkedText(QString text, std::optional<TextStyle> style, bool openCalcWithSummary,
                       QWidget* parent)
    : QWidget(parent), m_text(display_text::cutLinked(text, display_text::proseLength)),
      m_style(std::move(style)), m_openCalcWithSummary(openCalcWithSummary) {
    setObjectName(QStringLiteral("linkedText"));
    // Without tracking, move events come only while a button is held, and the cursor could not
    // change over a pill.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    rebuildTokens();
}

// The new text may need another height at the same width, so the parent layout is told as well as
// the view repainted.
void LinkedText::setText(const QString& text) {
    m_text = display_text::cutLinked(text, display_text::proseLength);
    rebuildTokens();
    updateGeometry();
    update();
}

// Switching the gate turns pills into plain words or back, which changes widths and line breaks
// and so needs the full rebuild. An unchanged state returns early and keeps the buttons and their
// focus.
void LinkedText::setGateActive(bool active) {
    if (active == m_gateActive) {
        return;
    }
    m_gateActive = active;
    rebuildTokens();
    updateGeometry();
    update();
}

void LinkedText::changeEvent(QEvent* event) {
    // Pill colours are stored in m_pills when the tokens are built, so a repaint alone would keep
    // the old ones. Colours do not alter any width, hence no updateGeometry here.
    if (event->type() == QEvent::PaletteChange) {
        rebuildTokens();
        update();
    }
    QWidget::changeEvent(event);
}

QColor LinkedText::pillColorFor(const QString& type, const AppTheme& theme) {
    switch (inline_links::linkTypeOf(type)) {
    case inline_links::LinkType::drug:
        return AppTheme::accent(Accent::drug);
    case inline_links::LinkType::calc:
        return AppTheme::accent(Accent::calculator);
    case inline_links::LinkType::wizard:
    case inline_links::LinkType::exam:
    case inline_links::LinkType::checklist:
        return AppTheme::accent(Accent::assistant);
    case inline_links::LinkType::flowchart:
        return AppTheme::accent(Accent::flowchart);
    case inline_links::LinkType::other:
        break;
    }
    // Reached by the other kind, which has no accent of its own.
    return theme.primary;
}

QString LinkedText::pillIconFor(const QString& type) {
    switch (inline_links::linkTypeOf(type)) {
    case inline_links::LinkType::drug:
        return QStringLiteral("medication");
    case inline_links::LinkType::calc:
        return QStringLiteral("calculate");
    case inline_links::LinkType::wizard:
    case inline_links::LinkType::exam:
    case inline_links::LinkType::checklist:
        return QStringLiteral("health_and_safety");
    case inline_links::LinkType::flowchart:
        return QStringLiteral("account_tree");
    case inline_links::LinkType::other:
        break;
    }
    return QStringLiteral("link");
}

bool LinkedText::isTargetAvailable(const QString& reference) {
    const std::optional<QString> target = inline_links::targetOf(reference);
    if (!target) {
        return false;
    }
    // Only a calculator with a valid target can be looked up by its name. For an invalid target
    // the answer here stays true, and handleNavigate is what stops the tap.
    if (inline_links::typeWordOf(reference) == QLatin1String("calc") &&
        inline_links::isValidTarget(*target)) {
        return all_calculators::isCalculatorDefined(*target);
    }
    return true;
}

// Rebuilds everything derived from m_text. Link labels that may not be pills go through the same
// path as ordinary text, so they wrap like it and appear in shownPlainText.
void LinkedText::rebuildTokens() {
    const AppTheme& theme = AppTheme::of(this);
    const bool gate = m_gateActive;
    m_tokens.clear();
    m_pills.clear();
    m_plain.clear();
    // Splits at blanks, tabs and newlines and adds the text to m_plain unchanged. "a  b\n" becomes
    // word, space, space, word, line break; a tab becomes a single space token.
    const auto addPlain = [this](const QString& text) {
        m_plain += text;
        QString word;
        // The check for an empty word keeps two blanks in a row from producing an empty word token
        // between them.
        const auto flush = [this, &word] {
            if (!word.isEmpty()) {
                m_tokens.append({Token::word, word, -1});
                word.clear();
            }
        };
        for (const QChar c : text) {
            if (c == QLatin1Char('\n')) {
                flush();
                m_tokens.append({Token::lineBreak, {}, -1});
            } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
                flush();
                m_tokens.append({Token::space, QStringLiteral(" "), -1});
            } else {
                word += c;
            }
        }
        // The last word has no blank after it to end it.
        flush();
    };
    for (const inline_links::Segment& segment : inline_links::parse(m_text)) {
        if (!segment.isLink) {
            addPlain(segment.text);
            continue;
        }
        const QString type = inline_links::typeWordOf(segment.reference);
        // A kind that is not gated is shown as a pill without asking for its target. A gated kind
        // needs both an inactive gate and an available target, or its label joins the plain text.
        const bool showPill =
            !inline_links::isGatedLinkType(type) || (!gate && isTargetAvailable(segment.reference));
        if (!showPill) {
            addPlain(segment.text);
            continue;
        }
        Pill pill;
        pill.label = segment.text;
        pill.type = type;
        pill.reference = segment.reference;
        pill.color = pillColorFor(type, theme);
        pill.icon = pillIconFor(type);
        // The index is taken before the pill is appended, so it is the position the pill is about
        // to get. Swapping these two lines would point each token one too far.
        m_tokens.append({Token::pill, {}, int(m_pills.size())});
        m_pills.append(pill);
    }
    // The cached widths are matched to tokens by index, so they must be dropped before layoutFor
    // runs, or new tokens would be placed with the widths of old ones.
    m_widthsValid = false;
    m_heightWidth = -1;
    double height = 0;
    // Only the places are wanted here. The height is worked out again when the parent layout asks
    // for it.
    m_placed = layoutFor(width(), &height);
    placePillButtons();
}

// Gives one width for each token, at the same index. Comparing the font on every call catches a
// changed widget font or theme style without a handler for either.
const QList<double>& LinkedText::tokenWidths() const {
    const QFont font = textFont();
    if (m_widthsValid && font == m_widthsFont) {
        return m_tokenWidths;
    }
    const QFontMetricsF metrics(font);
    m_tokenWidths.clear();
    m_tokenWidths.reserve(m_tokens.size());
    for (const Token& token : m_tokens) {
        switch (token.kind) {
        case Token::pill:
            m_tokenWidths.append(pillWidth(m_pills[token.pillIndex]));
            break;
        case Token::lineBreak:
            // A line break takes no room but still needs an entry, or the widths after it would
            // belong to the wrong tokens.
            m_tokenWidths.append(0);
            break;
        case Token::word:
        case Token::space:
            m_tokenWidths.append(metrics.horizontalAdvance(token.text));
            break;
        }
    }
    m_widthsFont = font;
    m_widthsValid = true;
    // The stored height came from the old widths. Resetting its width to -1 makes heightForWidth
    // lay the text out again.
    m_heightWidth = -1;
    return m_tokenWidths;
}

// Creates buttons only when the number of pills changes, then moves each to its place. Needs
// m_placed, m_tokens and m_pills from the same build, because the places refer to tokens and the
// tokens to pills by index.
void LinkedText::placePillButtons() {
    // The buttons stay while the number of pills does (a palette change, a new width), so a
    // pill that has the focus keeps it.
    if (m_pillButtons.size() != m_pills.size()) {
        for (const QPointer<LinkPillButton>& button : m_pillButtons) {
            delete button.data();
        }
        m_pillButtons.clear();
        for (qsizetype i = 0; i < m_pills.size(); ++i) {
            auto* button = new LinkPillButton(this);
            // The button remembers a position, not a reference: it can outlive a rebuild with the
            // same number of pills, and a click must then open the link that now stands there. The
            // check covers a list that has become shorter.
            connect(button, &QAbstractButton::clicked, this, [this, i] {
                if (i < m_pills.size()) {
                    handleNavigate(m_pills[i].reference, m_gateActive);
                }
            });
            m_pillButtons.append(button);
        }
        // New children join the end of the window's Tab order; put the pills right after the
        // text instead, in reading order (setTabOrder wants a focusable first widget).
        const Qt::FocusPolicy own = focusPolicy();
        setFocusPolicy(Qt::TabFocus);
        QWidget* previous = this;
        for (const QPointer<LinkPillButton>& button : m_pillButtons) {
            QWidget::setTabOrder(previous, button);
            previous = button;
        }
        // The focus policy was borrowed for setTabOrder only. Left at TabFocus, the text itself
        // would become an extra Tab stop.
        setFocusPolicy(own);
    }
    for (const Placed& placed : m_placed) {
        const Token& token = m_tokens[placed.token];
        if (token.kind == Token::pill && m_pillButtons[token.pillIndex]) {
            LinkPillButton* button = m_pillButtons[token.pillIndex];
            button->place(m_pills[token.pillIndex], placed.rect, pillLabelSize, pillIconSize);
            // Qt does not show a child that is added to an already visible parent, so it has to be
            // shown explicitly.
            button->setVisible(true);
        }
    }
}

QList<QWidget*> LinkedText::pillButtons() const {
    QList<QWidget*> out;
    for (const QPointer<LinkPillButton>& button : m_pillButtons) {
        out.append(button.data());
    }
    return out;
}

// m_pills holds no places, so they are copied in from the current layout. Each rect is the full
// measured pill, margins included, and is what the mouse handlers test against.
QList<LinkedText::Pill> LinkedText::pills() const {
    QList<Pill> result = m_pills;
    for (const Placed& placed : m_placed) {
        const Token& token = m_tokens[placed.token];
        if (token.kind == Token::pill) {
            result[token.pillIndex].rect = placed.rect;
        }
    }
    return result;
}

QString LinkedText::shownPlainText() const {
    return m_plain;
}

QFont LinkedText::textFont() const {
    // Without a style of its own the view takes the theme's body style anew on each call, so a
    // change of theme reaches the next measurement.
    const TextStyle style = m_style.value_or(AppTheme::of(this).bodyMedium);
    return style.font(font());
}

// Has to match the size and weight that the pill button paints with, since pillWidth measures the
// label with it.
QFont LinkedText::pillFont() const {
    QFont f = font();
    f.setPixelSize(int(pillLabelSize));
    f.setBold(true);
    return f;
}

// 13 * 1.1 for the label plus 4 for padding, 4 for margins and 2 for the border gives 24.3 pixels.
double LinkedText::pillHeight() const {
    return pillLabelSize * 1.1 + 2 * pillPadV + 2 * pillMarginV + 2; // the 1-pixel border
}

// Everything but the label adds up to 40 pixels (8 margins, 12 padding, 14 icon, 4 gap, 2 border),
// so a label 60 wide makes a pill of 100.
double LinkedText::pillWidth(const Pill& pill) const {
    const QFontMetricsF metrics(pillFont());
    return 2 * pillMarginH + 2 * pillPadH + pillIconSize + pillIconGap +
           metrics.horizontalAdvance(pill.label) + 2;
}

// Fills lines from left to right and starts a new one when the next word or pill would pass the
// edge. Changes no places itself: the result goes to the caller, so heights for other widths can
// be tried without moving anything on screen.
QList<LinkedText::Placed> LinkedText::layoutFor(int width, double* heightOut) const {
    const QList<double>& widths = tokenWidths();
    const QFontMetricsF metrics(textFont());
    const double textHeight = metrics.height();
    // A width of 0, as before the first layout, is treated as 1 so there is a positive limit to
    // break against.
    const double available = std::max(1, width);
    QList<Placed> placed;
    double x = 0;
    double y = 0;
    double lineHeight = textHeight;
    qsizetype lineStart = 0;
    // Vertical places are set only when a line is complete, because a later pill can still make it
    // taller. With text 18 high and a pill of 24.3, the words are moved down by 3.15.
    const auto finishLine = [&] {
        // Centre every piece of the line vertically on it.
        for (qsizetype i = lineStart; i < placed.size(); ++i) {
            QRectF& rect = placed[i].rect;
            rect.moveTop(y + (lineHeight - rect.height()) / 2);
        }
        y += lineHeight;
        x = 0;
        lineHeight = textHeight;
        lineStart = placed.size();
    };
    for (qsizetype i = 0; i < m_tokens.size(); ++i) {
        const Token& token = m_tokens[i];
        if (token.kind == Token::lineBreak) {
            finishLine();
            continue;
        }
        double w = widths[i];
        const double h = token.kind == Token::pill ? pillHeight() : textHeight;
        // A blank never starts a new line: one that passes the edge just hangs at the end, unseen.
        // At the start of a line it is dropped, also after a line break, unless it is the very
        // first token of the text.
        if (token.kind == Token::space) {
            if (x == 0 && lineStart == placed.size() && i > 0) {
                continue; // no blank at the start of a wrapped line
            }
        } else if (x > 0 && x + w > available) {
            finishLine();
        }
        // A word this wide has already been moved to a fresh line above if anything stood before
        // it, so its pieces start at x 0. With 100 available and characters of 30 each, seven
        // characters become pieces of three, three and one.
        if (token.kind == Token::word && w > available) {
            // A word wider than the whole line (a long number or address) is broken into
            // pieces that fit, rather than running past the edge. Each character is measured
            // once (a surrogate pair as one), so a long word costs its length, not its square.
            QString piece;
            double pieceWidth = 0;
            const QString& word = token.text;
            for (qsizetype at = 0; at < word.size();) {
                const qsizetype length =
                    word.at(at).isHighSurrogate() && at + 1 < word.size() ? 2 : 1;
                const QStringView character = QStringView(word).mid(at, length);
                const double advance = metrics.horizontalAdvance(character.toString());
                // A piece must hold at least one character before it is closed. Otherwise a
                // character wider than the line would close empty pieces instead of being placed.
                if (!piece.isEmpty() && pieceWidth + advance > available) {
                    // The finished piece is measured as a whole, since kerning can make it differ
                    // from the sum of its characters.
                    const double shown = metrics.horizontalAdvance(piece);
                    placed.append({int(i), QRectF(0, 0, shown, h), piece});
                    x = shown;
                    finishLine();
                    piece.clear();
                    pieceWidth = 0;
                }
                piece += character;
                pieceWidth += advance;
                at += length;
            }
            // The last piece does not end its line, so the tokens after it can continue beside it.
            w = metrics.horizontalAdvance(piece);
            placed.append({int(i), QRectF(x, 0, w, h), piece});
            x += w;
            lineHeight = std::max(lineHeight, h);
            continue;
        }
        placed.append({int(i), QRectF(x, 0, w, h), QString()});
        x += w;
        lineHeight = std::max(lineHeight, h);
    }
    // Closes a last line that has content, and gives an empty text the height of one line. For
    // "a\n" the break has already closed the line and nothing follows, so the height stays at one
    // line.
    if (x > 0 || placed.size() > lineStart || y == 0) {
        finishLine();
    }
    *heightOut = y;
    return placed;
}

int LinkedText::heightForWidth(int width) const {
    tokenWidths(); // a new font forgets the height
    if (width != m_heightWidth) {
        double height = 0;
        layoutFor(width, &height);
        // Rounded up so the last line is not cut: 24.3 becomes 25. Only the latest width is
        // remembered, which serves a layout that asks for the same one repeatedly.
        m_height = int(std::ceil(height));
        m_heightWidth = width;
    }
    return m_height;
}

QSize LinkedText::sizeHint() const {
    double height = 0;
    // Before the first layout there is no width to wrap at, so 400 serves as a starting guess.
    const int w = width() > 0 ? width() : 400;
    layoutFor(w, &height);
    return {w, int(std::ceil(height))};
}

QSize LinkedText::minimumSizeHint() const {
    // The minimum width of 0 lets a layout squeeze the view as far as it likes, since the text
    // wraps. The height is the one needed at the present width.
    return {0, heightForWidth(std::max(width(), 1))};
}

void LinkedText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    double height = 0;
    m_placed = layoutFor(width(), &height);
    placePillButtons();
    // Asks for another height only when the present one does not match. Asking on each resize
    // would set off needless layout passes.
    if (int(std::ceil(height)) != this->height()) {
        updateGeometry();
    }
}

// Draws the words only. Pills are painted by their buttons, and blanks need no drawing because
// each word has its own place.
void LinkedText::paintEvent(QPaintEvent* event) {
    const AppTheme& theme = AppTheme::of(this);
    const TextStyle style = m_style.value_or(theme.bodyMedium);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());
    const QFont text = textFont();
    const QRectF area = event->rect();
    for (const Placed& placed : m_placed) {
        const Token& token = m_tokens[placed.token];
        // Only the words in the area being painted are drawn (a long text is mostly outside).
        if (token.kind == Token::word && placed.rect.intersects(area)) {
            painter.setFont(text);
            painter.setPen(style.color);
            painter.drawText(placed.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             placed.piece.isEmpty() ? token.text : placed.piece);
        }
    }
}

void LinkedText::mouseMoveEvent(QMouseEvent* event) {
    bool overPill = false;
    for (const Pill& pill : pills()) {
        overPill = overPill || pill.rect.contains(event->position());
    }
    setCursor(overPill ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void LinkedText::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        for (const Pill& pill : pills()) {
            if (pill.rect.contains(event->position())) {
                handleNavigate(pill.reference, m_gateActive);
                return;
            }
        }
    }
    QWidget::mouseReleaseEvent(event);
}

// Goes through the checks in order and leaves silently at the first that fails, apart from the
// logged unknown kind. The gate comes as an argument, so a caller can pass a state other than that
// of the view.
void LinkedText::handleNavigate(const QString& reference, bool gate) {
    const std::optional<QString> target = inline_links::targetOf(reference);
    if (!target || !inline_links::isValidTarget(*target)) {
        return;
    }
    const QString type = inline_links::typeWordOf(reference);
    const inline_links::LinkType kind = inline_links::linkTypeOf(type);
    if (kind == inline_links::LinkType::other) {
        qDebug().noquote() << QStringLiteral("Unknown link type: ") + type +
                                  QStringLiteral(" for target: ") + reference;
        return;
    }
    if (inline_links::isGatedLinkType(type) && gate) {
        return;
    }
    // Asked again here because rebuildTokens looks at the target of gated kinds only, and because
    // this method can be called without a pill.
    if (kind == inline_links::LinkType::calc && !all_calculators::isCalculatorDefined(*target)) {
        return;
    }
    const std::optional<QString> route = inline_links::routeFor(reference);
    if (!route || !m_navigator) {
        return;
    }
    // The extra values travel with the route to the calculator's screen. The source is always
    // given as "flowchart" in this case.
    if (kind == inline_links::LinkType::calc && m_openCalcWithSummary) {
        m_navigator->navigate(Navigation::pushTo(
            *route, QVariantMap{{QStringLiteral("showLinkedSummary"), true},
                                {QStringLiteral("source"), QStringLiteral("flowchart")}}));
        return;
    }
    m_navigator->navigate(Navigation::pushTo(*route));
}
