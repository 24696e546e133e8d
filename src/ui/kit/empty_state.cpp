/*
 * Builds a column of an icon tile and a message, and adds the title only when one is first set.
 * The message's colour is worked out in one place, called at the end of construction and again on
 * each palette change. That step needs the message label, so it runs after the label is made.
 */
#include "ui/kit/empty_state.h"

#include "ui/kit/icon_tile.h"
#include "ui/kit/text_label.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QVBoxLayout>

EmptyState::EmptyState(const QString& icon, const QColor& accent, const QString& message,
                       QWidget* parent)
    : EmptyState(icon, accent, message, Look{}, parent) {}

EmptyState::EmptyState(const QString& icon, const QColor& accent, const QString& message, Look look,
                       QWidget* parent)
    : QWidget(parent), m_ground(look.ground) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(look.margins);
    m_column->setSpacing(look.spacing);
    m_tile = new IconTile(icon, accent, IconTileLook::round(look.side, look.iconSize), this);
    m_column->addWidget(m_tile, 0, Qt::AlignHCenter);
    m_message = makeTextLabel(message, TextStyle{AppTheme::mediumBodySize, QFont::Medium},
                              TextLabel::Wrap::wrapWords, this);
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_column->addWidget(m_message);
    recolour();
}

void EmptyState::recolour() {
    const AppTheme& theme = AppTheme::of(this);
    // The ground is held as a pointer to a theme field, not as a colour, so the same choice is
    // read afresh from whichever theme is found now.
    m_message->setColor(theme.mutedOn(theme.*m_ground));
}

void EmptyState::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        recolour();
    }
    QWidget::changeEvent(event);
}

TextLabel* EmptyState::setTitle(const QString& title) {
    // The label is made once; later calls only change its text, so a pointer returned earlier
    // stays good.
    if (!m_title) {
        m_title = makeTextLabel(QString(), TextStyle{AppTheme::largeTitleSize, QFont::Bold},
                                TextLabel::Tone::title, TextLabel::Wrap::wrapWords, this);
        m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Taking the message's own index puts the title directly above it, even when further lines
        // already stand below.
        m_column->insertWidget(m_column->indexOf(m_message), m_title);
    }
    m_title->setText(title);
    return m_title;
}
