#pragma once

#include "core/services/drug_monograph_view.h"
#include "ui/kit/tap_button.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class TextLabel;
struct AppTheme;

// The cards of the drug monograph and the small views the drug screens share. Every text is
// plain text; section texts go through LinkedText, which shows inline links as pills.
namespace drug_page_parts {

// A one-line text cut with "…" to the width it gets; it never widens its page. Its text is
// first cut to display_text::lineLength characters, so a text of any length costs what a line
// costs; text() is that cut text, and so are its tooltip and accessible name.
class ElidedText : public QWidget {
    Q_OBJECT
public:
    ElidedText(const QString& text, QFont font, QColor color, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    QString shownText() const;
    void setColor(const QColor& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color;
};

// The app-bar title of a monograph: the name on one bold 16 px line, the subcategory smaller in
// the primary colour under it, both cut with "…".
class TwoLineTitle : public QWidget {
    Q_OBJECT
public:
    TwoLineTitle(const AppTheme& theme, const QString& first, const QString& second,
                 QWidget* parent = nullptr);
    ElidedText* firstLine() const { return m_first; }
    ElidedText* secondLine() const { return m_second; }

private:
    ElidedText* m_first;
    ElidedText* m_second;
};

// Paints the shared card look: surface fill (raised in the dark theme), a faint border, 12 px
// corners.
void paintDrugCard(QPainter& painter, const QRectF& box, const QColor& fill, const QColor& border);

// A titled text section: an icon square and the title in the accent colour, the text below.
class SectionCard : public QWidget {
    Q_OBJECT
public:
    enum class Look { plain, spotNote };
    // The body is the section's text view: a LinkedText, or a plain label for plain texts
    // (plainBody makes one); the card takes it over.
    SectionCard(const AppTheme& theme, const QString& icon, const QString& title, QWidget* body,
                drug_monograph_view::SectionColors colors, Look look, QWidget* parent = nullptr);
    // A plain body for a section: the text in the section's accent, semi-bold.
    static QWidget* plainBody(const AppTheme& theme, const QString& text, const QColor& accent);

    QString title() const { return m_title; }
    // The text as the user reads it (link labels without their mark-up).
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    Look m_look;
    QWidget* m_body = nullptr;
};

// One brand name as a small tag in the accent colour; a name wider than the room it gets is
// cut with "…".
class BrandTag : public QWidget {
    Q_OBJECT
public:
    BrandTag(const QString& text, QColor accent, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int padX = 10;
    static constexpr int padY = 4;
    QString m_text;
    QColor m_accent;
};

// The brand names as small tags that wrap onto further lines; not tappable.
class BrandNamesCard : public QWidget {
    Q_OBJECT
public:
    BrandNamesCard(const AppTheme& theme, const QString& title, const QStringList& names,
                   QWidget* parent = nullptr);
    QStringList tagTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
};

// One product row of the market section: brand name, ATC code in the accent colour, chevron.
class MarketProductRow : public TapButton {
    Q_OBJECT
public:
    MarketProductRow(drug_monograph_view::MarketRow row, QColor accent, QWidget* parent = nullptr);
    const drug_monograph_view::MarketRow& row() const { return m_row; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    drug_monograph_view::MarketRow m_row;
    QColor m_accent;
};

// The drug's market products: the title, up to five rows, the "N more" line, "See all (n)".
class MarketProductsCard : public QWidget {
    Q_OBJECT
public:
    // onOpen receives the location a row or "See all" opens.
    MarketProductsCard(const AppTheme& theme, const drug_monograph_view::MarketSectionView& view,
                       std::function<void(const QString& location)> onOpen,
                       QWidget* parent = nullptr);
    QList<MarketProductRow*> rows() const;
    TextLabel* moreLabel() const { return m_more; }
    QAbstractButton* seeAllButton() const { return m_seeAll; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLabel* m_more = nullptr;
    QAbstractButton* m_seeAll = nullptr;
};

// The source card: the whole card is one button; a click asks its owner to open the address.
class SourceCard : public TapButton {
    Q_OBJECT
public:
    SourceCard(const AppTheme& theme, const drug_monograph_view::SourceView& view,
               QWidget* parent = nullptr);
    QString referenceText() const;
    QString urlText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLabel* m_reference = nullptr;
    ElidedText* m_url = nullptr;
};

} // namespace drug_page_parts
