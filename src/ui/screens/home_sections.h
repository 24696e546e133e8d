#pragma once

// The parts of the home screen that stand on their own: the tile grid, the section header, the
// row of section links, the favourites section and the condition sheet.

#include "core/models/calculator.h"
#include "core/models/condition.h"
#include "ui/kit/tap_button.h"
#include "ui/kit/tile_grid_layout.h"
#include "ui/routing/navigator.h"
#include "ui/widgets/cor_bottom_nav.h"

#include <QAbstractButton>
#include <QColor>
#include <QLayout>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class DialogFrame;
class QCheckBox;
class QPushButton;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;
class Router;
class StateContainer;

// The header row of a home section: a small tinted icon tile, the title (at most two lines) and
// an optional trailing element. Beside the title the trailing element takes the width it asks
// for, at most half the row; narrower than 380 pixels, or where the title would not fit in two
// lines beside it, it stands on a line of its own, right-aligned under the title row.
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of the trailing element.
    SectionHeader(QString title, QString icon, QColor iconColor, QColor tileColor,
                  QWidget* trailing = nullptr, QWidget* parent = nullptr);

    static constexpr int ownLineBelowWidth = 380;

    QString title() const { return m_title; }
    QWidget* trailing() const { return m_trailing; }
    bool trailingOnOwnLine() const;
    // The title lines as drawn at the current width.
    QStringList titleLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Geometry;
    Geometry geometryFor(int width) const;
    QFont titleFont() const;

    QString m_title;
    QString m_icon;
    QColor m_iconColor;
    QColor m_tileColor;
    QWidget* m_trailing;
};

// One link of the section row: an accent-tinted card with an icon tile and a label of at most
// two lines. Hovering lifts it, pressing shrinks it a little.
class SectionNavButton : public TapButton {
    Q_OBJECT
public:
    SectionNavButton(QString label, QString icon, QColor accent, QWidget* parent = nullptr);
    // With a second line under the label (one line each, cut with an ellipsis); the second
    // line is also the accessible description.
    SectionNavButton(QString label, QString subtitle, QString icon, QColor accent,
                     QWidget* parent = nullptr);

    static constexpr int cardHeight = 64;
    static constexpr int motionMs = 140;

    QString label() const { return m_label; }
    QString subtitle() const { return m_subtitle; }
    QString iconName() const { return m_icon; }
    QColor accent() const { return m_accent; }
    bool isHovered() const { return m_hovered; }
    bool isPressedDown() const { return m_pressed; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setFlags(bool hovered, bool pressed);

    QString m_label;
    QString m_subtitle;
    QString m_icon;
    QColor m_accent;
    bool m_hovered = false;
    bool m_pressed = false;
    double m_lift = 0;   // 0 .. 1, hovered and not pressed
    double m_shrink = 0; // 0 .. 1, pressed
    QVariantAnimation* m_liftAnimation = nullptr;
    QVariantAnimation* m_shrinkAnimation = nullptr;
};

// The row of section links of the wide layouts: the bottom navigation's destinations (the same
// rows of the route table) without the home screen, each with an equal share of the width and
// its section's accent. A tap (or Space or Enter once Tab has reached it) replaces the current
// location with the link's path. With no destination left it shows nothing.
class SectionNavRow : public QWidget {
    Q_OBJECT
public:
    // The destinations as the bottom navigation shows them (the home screen's is left out).
    SectionNavRow(const QList<NavDestination>& destinations, const QString& lang,
                  Navigator* navigator, QWidget* parent = nullptr);

    QList<SectionNavButton*> buttons() const { return m_buttons; }
    QStringList paths() const { return m_paths; }

private:
    QList<SectionNavButton*> m_buttons;
    QStringList m_paths;
};

// The entry of the AI assistant in the look of the section links, one across the whole width:
// its title and what it does; a tap (or Space or Enter) opens "/ai" on top of the home screen,
// so that going back returns there. It stands under the section links on the wide layouts and
// first on the narrow one.
class AssistantEntryRow : public QWidget {
    Q_OBJECT
public:
    AssistantEntryRow(const QString& lang, bool belowLinks, Navigator* navigator,
                      QWidget* parent = nullptr);

    SectionNavButton* button() const { return m_button; }

private:
    SectionNavButton* m_button = nullptr;
};

// A calculator tile of the home screen: a tap opens the calculator, its star toggles the
// favourite; its star follows the favourites list (never filled while the list loads).
class CalcCard* makeHomeCalcCard(StateContainer& container, Router& router,
                                 const CalculatorPtr& calculator, const QString& lang,
                                 QWidget* parent = nullptr);

// The favourites: a header and a grid of the favourite calculators in the order they were
// added; ids the registry lacks are skipped. Without any favourite left it shows nothing at all.
// It follows the favourites list.
class FavoritesSection : public QWidget {
    Q_OBJECT
public:
    FavoritesSection(StateContainer& container, Router& router, QString lang, int maxTileWidth,
                     int tileHeight, QWidget* parent = nullptr);

    // The calculator ids shown, in order.
    QStringList shownIds() const { return m_shownIds; }

private:
    void rebuild();

    StateContainer& m_container;
    Router& m_router;
    QString m_lang;
    int m_maxTileWidth;
    int m_tileHeight;
    QVBoxLayout* m_outer = nullptr;
    QPointer<QWidget> m_content;
    QStringList m_shownIds;
};

// The content of the condition sheet: the condition's related flowcharts and its calculators
// with a check box each, and the button that starts the combined assessment with the ticked
// calculators in the order they were ticked. Nothing is ticked when it opens.
class ConditionSheet : public QWidget {
    Q_OBJECT
public:
    // close closes whatever holds the sheet; it runs before any navigation.
    ConditionSheet(StateContainer& container, Router& router, ClinicalCondition condition,
                   QString lang, bool asDialog, std::function<void()> close,
                   QWidget* parent = nullptr);

    static constexpr int dialogListMaxHeight = 400;

    const ClinicalCondition& condition() const { return m_condition; }
    bool isDialogForm() const { return m_asDialog; }
    // The calculators offered (the condition's ids that have a definition), in order.
    QStringList calculatorIds() const;
    QStringList tickedIds() const { return m_ticked; }
    // Ticks or unticks as the check box does; ignored for an id the sheet does not offer.
    void setTicked(const QString& calcId, bool ticked);

    // For tests: the parts as shown.
    QCheckBox* checkBox(const QString& calcId) const;
    QAbstractButton* evaluateButton() const { return m_evaluate; }
    QStringList flowchartTitles() const { return m_flowchartTitles; }
    QAbstractButton* flowchartRow(int index) const;
    QAbstractButton* closeButton() const { return m_closeButton; }
    QWidget* calculatorList() const;

    // The evaluate action: closes the sheet, then opens the combined assessment.
    void evaluate();

private:
    void refreshEvaluate();
    std::optional<QString> flowchartTitle(const QString& flowchartId) const;

    StateContainer& m_container;
    QPointer<Router> m_router;
    ClinicalCondition m_condition;
    QString m_lang;
    bool m_asDialog;
    std::function<void()> m_close;
    CalculatorList m_calculators;
    QStringList m_ticked;
    QList<QCheckBox*> m_boxes;
    QList<QAbstractButton*> m_flowchartRows;
    QStringList m_flowchartTitles;
    QAbstractButton* m_evaluate = nullptr;
    QAbstractButton* m_closeButton = nullptr;
    QScrollArea* m_list = nullptr;
};

inline constexpr int conditionDialogWidth = 480;
inline constexpr double conditionSheetOpenShare = 0.6;
inline constexpr double conditionSheetMaxShare = 0.85;

// Opens a condition sheet over the window of `opener`, where the focus returns when it closes:
// a dialog 480 pixels wide in the middle, or a bottom sheet that opens at 60 % of the window's
// height and can be dragged up to 85 % (dragged far down, it closes). A click beside it or
// Escape closes it; it is deleted once closed.
DialogFrame* openConditionSheet(StateContainer& container, Router& router,
                                ClinicalCondition condition, QString lang, bool asDialog,
                                QWidget* opener);
