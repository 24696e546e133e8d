/*
 * Builds all placeholder cards once, in the constructor; nothing changes them afterwards, so
 * another count or look takes a new widget.
 */
#include "ui/kit/loading_rows.h"

#include "ui/kit/card.h"
#include "ui/kit/skeleton_row.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

LoadingRows::LoadingRows(Look look, QWidget* parent) : QWidget(parent), m_count(look.count) {
    setFocusPolicy(Qt::NoFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(look.margins);
    // The pitch runs from top to top, so the card's height comes off it: 72 - 64 leaves a gap of
    // 8. A pitch below the height gives 0, as a negative spacing would make the layout use the
    // style's default.
    column->setSpacing(std::max(0, look.pitch - look.cardHeight));
    for (int i = 0; i < look.count; ++i) {
        auto* card = new Card(&CardLook::surface, this);
        card->setObjectName(look.rowName);
        card->setFixedHeight(look.cardHeight);
        card->column()->setContentsMargins(14, 0, 14, 0);
        auto* line = new QHBoxLayout;
        line->setSpacing(14);
        auto* badge = new SkeletonRow(1.0, card);
        badge->setFixedSize(look.badgeSide, look.badgeSide);
        badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        line->addWidget(badge, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(8);
        texts->addStretch(1);
        // Lines of different lengths, as titles and their second lines have.
        texts->addWidget(new SkeletonRow(i % 2 == 0 ? 0.55 : 0.4, card));
        // Together with the line above, the lengths repeat every six cards: card 0 gets 0.55 over
        // 0.3, card 3 gets 0.4 over 0.3.
        texts->addWidget(new SkeletonRow(i % 3 == 0 ? 0.3 : 0.45, card));
        texts->addStretch(1);
        line->addLayout(texts, 1);
        card->column()->addLayout(line);
        column->addWidget(card);
    }
    column->addStretch(1);
}
