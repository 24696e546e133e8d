#include "ui/widgets/lang_selector.h"

#include "core/data/l10n/i18n.h"
#include "system/providers/language_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/material_icon.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

constexpr int innerPadding = 3;
constexpr int dividerGap = 3;
constexpr int widenMs = 220;
constexpr int fadeMs = 160;

// One language button of the selector.
class LangButton : public QAbstractButton {
public:
    LangButton(StateContainer& container, QString code, bool compact, QWidget* parent)
        : QAbstractButton(parent), m_container(container), m_code(std::move(code)),
          m_compact(compact) {
        setObjectName(QStringLiteral("langButton_") + m_code);
        setText(m_code.toUpper());
        setAccessibleName(m_code.toUpper());
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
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
        const AppTheme& theme = AppTheme::of(m_container);
        const bool d = theme.isDark;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_opacity);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double r = box.height() / 2;
        if (m_current) {
            painter.setBrush(AppTheme::withOpacity(theme.primary, d ? 0.24 : 0.12));
            painter.setPen(QPen(AppTheme::withOpacity(theme.primary, d ? 0.55 : 0.36), 1));
            painter.drawRoundedRect(box, r, r);
            painter.fillRect(QRectF((width() - 12) / 2.0, height() - 3 - 2, 12, 2), theme.primary);
        }
        QFont font = AppTheme::fontWithPixelSize(this->font(), m_compact ? 11.5 : 12);
        font.setWeight(m_current ? QFont::Black : QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.25);
        painter.setFont(font);
        painter.setPen(m_current ? theme.primary : AppTheme::withOpacity(theme.onSurface, 0.62));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    StateContainer& m_container;
    QString m_code;
    bool m_compact;
    bool m_current = false;
    double m_opacity = 1;
};

} // namespace

const QStringList& LangSelector::languageCodes() {
    static const QStringList codes{QStringLiteral("tr"), QStringLiteral("en"),
                                   QStringLiteral("de")};
    return codes;
}

LangSelector::LangSelector(StateContainer& container, QString lang, bool compact, QWidget* parent)
    : QWidget(parent), m_container(container), m_lang(std::move(lang)), m_compact(compact) {
    setObjectName(QStringLiteral("langSelector"));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    for (const QString& code : languageCodes()) {
        auto* button = new LangButton(container, code, compact, this);
        button->hide();
        connect(button, &QAbstractButton::clicked, this,
                [this, code] { m_container.get(languageProvider).setLang(code); });
        m_buttons.append(button);
    }
    m_widen = new QVariantAnimation(this);
    m_widen->setDuration(widenMs);
    m_widen->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_widen, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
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
            button->setVisible(m_buttonOpacity > 0.0 || m_expanded);
        }
    });
    setFixedSize(collapsedWidth(), pillHeight());
    connect(&container.get(themeProvider), &StateHolderBase::changed, this, [this] {
        update();
        for (QAbstractButton* button : m_buttons) {
            button->update();
        }
    });
    connect(&container.get(languageProvider), &StateHolderBase::changed, this,
            [this] { setLang(m_container.get(languageProvider).current()); });
    refreshTexts();
}

QAbstractButton* LangSelector::languageButton(const QString& code) const {
    const qsizetype at = languageCodes().indexOf(code);
    return at < 0 ? nullptr : m_buttons.at(at);
}

void LangSelector::setLang(const QString& lang) {
    if (lang == m_lang) {
        return;
    }
    m_lang = lang;
    refreshTexts();
}

void LangSelector::refreshTexts() {
    setToolTip(i18n::t(QStringLiteral("ui.language"), m_lang));
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        static_cast<LangButton*>(m_buttons[i])->setCurrent(languageCodes()[i] == m_lang);
    }
}

int LangSelector::collapsedWidth() const {
    return pillHeight();
}

int LangSelector::expandedWidth() const {
    const int buttonWidth = m_compact ? 28 : 34;
    return collapsedWidth() + 1 + dividerGap + 3 * buttonWidth + innerPadding;
}

QSize LangSelector::sizeHint() const {
    return {width(), pillHeight()};
}

void LangSelector::setExpanded(bool expanded) {
    if (expanded == m_expanded) {
        return;
    }
    m_expanded = expanded;
    m_widen->stop();
    m_widen->setStartValue(m_progress);
    m_widen->setEndValue(expanded ? 1.0 : 0.0);
    m_widen->start();
    m_fade->stop();
    m_fade->setStartValue(m_buttonOpacity);
    m_fade->setEndValue(expanded ? 1.0 : 0.0);
    m_fade->start();
    if (expanded) {
        for (QAbstractButton* button : m_buttons) {
            button->show();
        }
    }
}

void LangSelector::enterEvent(QEnterEvent* event) {
    setExpanded(true);
    QWidget::enterEvent(event);
}

void LangSelector::leaveEvent(QEvent* event) {
    setExpanded(false);
    QWidget::leaveEvent(event);
}

void LangSelector::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        setExpanded(!m_expanded);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void LangSelector::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

void LangSelector::layoutChildren() {
    int x = collapsedWidth() + 1 + dividerGap;
    for (QAbstractButton* button : m_buttons) {
        button->move(x, (height() - button->height()) / 2);
        x += button->width();
    }
}

void LangSelector::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(m_container);
    const bool d = theme.isDark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double border = 1.1;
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
        painter.setOpacity(m_buttonOpacity);
        painter.fillRect(QRectF(collapsedWidth(), (height() - dividerHeight) / 2, 1, dividerHeight),
                         AppTheme::withOpacity(theme.divider, 0.65));
    }
}
