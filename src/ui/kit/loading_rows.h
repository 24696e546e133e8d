#pragma once

#include <QString>
#include <QWidget>

// Placeholder cards where the cards of a list still on its way will stand: each a faint square
// badge and two faint lines of different lengths, one under the other, then a stretch. It
// follows the application palette and takes no focus.
class LoadingRows : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int count = 6;
        int cardHeight = 64;
        // From the top of one card to the top of the next.
        int pitch = 72;
        int badgeSide = 34;
        QMargins margins{16, 16, 16, 0};
        // The object name of each card (tests and screenshots find them by it).
        QString rowName = QStringLiteral("loadingRow");
    };

    explicit LoadingRows(Look look, QWidget* parent = nullptr);
    LoadingRows() : LoadingRows(Look{}) {}

    int rowCount() const { return m_count; }

private:
    int m_count;
};
