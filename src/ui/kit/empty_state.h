#pragma once

#include "ui/theme/app_theme.h"

#include <QColor>
#include <QMargins>
#include <QString>
#include <QWidget>

class IconTile;
class QVBoxLayout;
class TextLabel;

// What a page, a list or a panel shows while it has nothing to show: an icon in a circle tinted
// with its accent, a title (optional, the theme's large title), the message (the muted grey, as
// readable on the ground it stands on as small print must be), all centred and wrapping at
// words; further lines and an action go below them (column()). It takes its colours from the
// theme it finds, again on every palette change, so a theme switch repaints it.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int side = 64; // the circle
        int iconSize = 30;
        QMargins margins{16, 28, 16, 28};
        int spacing = 12;
        // The colour of the theme it stands on: the page, a card, a sheet.
        QColor AppTheme::*ground = &AppTheme::pageBackground;
    };

    EmptyState(const QString& icon, const QColor& accent, const QString& message, Look look,
               QWidget* parent = nullptr);
    EmptyState(const QString& icon, const QColor& accent, const QString& message,
               QWidget* parent = nullptr);

    // A title between the circle and the message.
    TextLabel* setTitle(const QString& title);
    IconTile* tile() const { return m_tile; }
    TextLabel* titleLabel() const { return m_title; }
    TextLabel* messageLabel() const { return m_message; }
    // The column, for lines and an action under the message.
    QVBoxLayout* column() const { return m_column; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void recolour();

    QColor AppTheme::*m_ground;
    QVBoxLayout* m_column;
    IconTile* m_tile;
    TextLabel* m_title = nullptr;
    TextLabel* m_message;
};
