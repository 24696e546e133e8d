#pragma once

#include "core/services/flowchart_detail_view.h"
#include "ui/kit/tap_button.h"
#include "ui/screens/screen_scaffold.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <array>

class QMenu;
class QVariantAnimation;

// One collapsible section of the flowchart page: a header row (icon, title, a chevron that
// turns while the section is collapsed) whose tap asks for a toggle, and a body whose height
// follows the expanded state, animated.
class FlowchartSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int turnMs = 200;
    static constexpr int resizeMs = 300;

    FlowchartSection(const QString& title, const QString& icon, const QColor& color, QWidget* body,
                     bool expanded, QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    // Shows or hides the body, animated or at once.
    void setExpanded(bool expanded, bool animated);
    QString title() const { return m_title; }
    QAbstractButton* headerButton() const { return m_header; }
    QWidget* bodyArea() const { return m_clip; }

Q_SIGNALS:
    void toggleRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int bodyHeight() const;

    QString m_title;
    QColor m_color;
    bool m_expanded;
    QAbstractButton* m_header = nullptr;
    QWidget* m_clip = nullptr;
    QVariantAnimation* m_resize = nullptr;
};

// The page of one flowchart at "/flowcharts/:id": the header (title, subtitle, category and
// overview), the sections whose text is not blank, each collapsible and open at first, the
// source section when there is a reference text or address, and the footer. The jump button of
// the app bar lists the sections and opens and scrolls to the chosen one. An id the catalog does
// not have leaves an empty page and goes home. A new catalog or language redraws the page and
// keeps which sections are open; a section that appears later starts open.
class FlowchartDetailScreen : public ScreenScaffold {
    Q_OBJECT
public:
    FlowchartDetailScreen(StateContainer& container, Router& router, QString flowchartId,
                          QWidget* parent = nullptr);

    static constexpr int scrollMs = 400;
    static constexpr double jumpAlignment = 0.1;

    bool hasBackAction() const override { return true; }
    // Back when the router can go back, else the flowchart list.
    void goBack() override;

    // Opens the section (an open one stays open), then scrolls its top to a tenth of the
    // visible height.
    void jumpTo(int section);
    void toggle(int section);

    // The jump menu as it would open now (the caller owns it).
    QMenu* buildJumpMenu();

    // What the page shows now, for tests.
    bool isFound() const { return m_found; }
    const flowchart_detail_view::SectionFlags& flags() const { return m_flags; }
    // The section widget of an index (0-4, 5 for the source), or null when not shown.
    FlowchartSection* section(int index) const;
    QAbstractButton* jumpButton() const { return m_jumpButton; }

protected:
    void fill() override;

private:
    QWidget* buildHeader(const flowchart_detail_view::DetailView& view);
    QWidget* buildContent(const QString& text, const QColor& color);
    QWidget* buildSource(const flowchart_detail_view::DetailView& view);
    void scrollToSection(int index);
    void openSource();

    QString m_id;
    bool m_found = false;
    bool m_redirecting = false;
    bool m_flagsMade = false;
    flowchart_detail_view::SectionFlags m_flags;
    std::optional<QString> m_sourceUrl;
    std::array<QPointer<FlowchartSection>, 6> m_sections;
    QPointer<QAbstractButton> m_jumpButton;
    QPointer<QVariantAnimation> m_scroll;
};
