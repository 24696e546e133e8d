#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class CorChoiceChip;
class FlowLayout;
class QScrollArea;
class QVariantAnimation;
struct AppTheme;

// The drug list's filter bar and panel. The bar holds the filter toggle chip with the number of
// selected tags, one removable chip per selected tag in selection order and "Clear Filters", in
// rows of 40 px: one while they fit the width, more below it when they do not, so that each
// shows whole inside a narrow window. Below it the panel opens and closes over 220 ms: a box as
// high as its six groups of clinical tags (selectable chips) at its width, at most 340 px, which
// scrolls beyond that, with a scroll bar always shown. The panel does not keep the selection: its
// owner does, and hands every new selection back through setSelection.
class DrugFilterPanel : public QWidget {
    Q_OBJECT
public:
    using TagAction = std::function<void(const QString& tag)>;
    using Action = std::function<void()>;

    static constexpr int barHeight = 40;
    static constexpr int panelMaxHeight = 340;
    static constexpr int openMs = 220;

    DrugFilterPanel(const AppTheme& theme, QStringList selected, TagAction onToggle, Action onClear,
                    QString lang, bool open, Action onToggleOpen, QWidget* parent = nullptr);

    // A new selection (the bar and the chips follow it) and a new open state (animated).
    void setSelection(const QStringList& selected);
    void setOpen(bool open);
    bool isOpen() const { return m_open; }

    // What the user sees, for tests.
    QAbstractButton* toggleChip() const { return m_toggle; }
    QList<QWidget*> activeChips() const;
    QStringList activeChipLabels() const;
    QAbstractButton* clearButton() const { return m_clearButton; }
    // The chip of a tag in the panel, or null.
    CorChoiceChip* panelChip(const QString& tag) const;
    QWidget* panelArea() const { return m_panelBox; }
    QScrollArea* panelScroll() const { return m_panelScroll; }
    QStringList groupTitles() const;

private:
    void rebuildBar();
    void animatePanel(bool open);

    const AppTheme* m_theme;
    QStringList m_selected;
    TagAction m_onToggle;
    Action m_onClear;
    QString m_lang;
    bool m_open;
    Action m_onToggleOpen;
    QWidget* m_barStrip = nullptr;
    FlowLayout* m_barLayout = nullptr;
    QAbstractButton* m_toggle = nullptr;
    QPointer<QAbstractButton> m_clearButton;
    QList<QPointer<QWidget>> m_active;
    QWidget* m_panelBox = nullptr;
    QScrollArea* m_panelScroll = nullptr;
    QList<QPair<QString, CorChoiceChip*>> m_chips;
    QStringList m_groupTitles;
    QVariantAnimation* m_animation = nullptr;
};
