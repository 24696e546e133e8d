#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class QAbstractButton;

// Every dialog and sheet of the interface: a modal panel inside the window (never a window of
// its own, so no window manager gives it a title bar or places it elsewhere), over the window
// dimmed by a `ModalBackdrop`. A click on the backdrop does nothing; Tab and Shift+Tab cycle
// through the panel's controls only. Escape gives the cancelling answer (the cancel button's,
// else `reject()`), Enter and Return the default one (the default button's) unless a focused
// button takes the key itself. The panel is sized to its content at the window's width and kept
// inside the window as the window resizes; content taller than the room it gets scrolls in a
// scroll area of the subclass. It opens with the focus on `setInitialFocus`'s control, else the
// default button, else the first control. When it closes, the keyboard focus returns to the
// control that had it when the panel opened (or the opener set for it), else to the nearest
// control that still exists around that one. A panel opened or closed with the pointer moves the
// focus without a ring (the ring shows with the first key), one opened with a key with it.
//
// A centred dialog keeps `windowMargin` from the window's edges and is at most `setWidthRange`'s
// maximum wide; a bottom sheet (`BottomSheet`) takes the window's width (up to its maximum) and
// at most a share of its height. Subclasses put their layout on the frame itself.
class DialogFrame : public QDialog {
    Q_OBJECT
public:
    enum class Placement { centered, bottomSheet };
    static constexpr int windowMargin = 24;
    static constexpr double radius = 16;

    explicit DialogFrame(QWidget* anchor, Placement placement = Placement::centered);
    ~DialogFrame() override;

    Placement placement() const { return m_placement; }
    // The width a centred dialog takes at most and at least (while the window allows it).
    void setWidthRange(int minimum, int maximum);
    // The share of the window's height a sheet takes at most (0..1).
    void setHeightShare(double share);
    double heightShare() const { return m_heightShare; }
    // A panel that takes this share of the window's height whatever its content needs (a picker
    // over a long list, a sheet the user resizes); 0, the default, sizes it to its content.
    void setFilledHeightShare(double share);
    double filledHeightShare() const { return m_filledShare; }
    // The button Enter and Return press; the button Escape presses.
    void setDefaultButton(QAbstractButton* button);
    void setCancelButton(QAbstractButton* button);
    // The control the focus returns to after closing; by default the focused one at opening.
    void setReturnFocus(QWidget* widget);
    // The control that takes the focus when the panel opens (a calendar the arrow keys move).
    void setInitialFocus(QWidget* widget);
    // The widget inside the panel's scroll area: its height at the panel's width counts as the
    // content's height (a scroll area alone asks for a fixed box).
    void setScrollContent(QWidget* content);
    // A click on the dimmed window beside the panel rejects it (sheets that are a picker).
    void setClosesOnOutsideClick(bool closes) { m_closesOutside = closes; }
    // Places and sizes the panel again (after its content changed).
    void relayout();

    // The dialog or sheet shown over the window now, or none.
    static DialogFrame* shownOver(const QWidget* window);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QList<QWidget*> focusableControls() const;
    void rememberFocus();
    void keepFocusInside(QWidget* now);
    void returnFocus();

    Placement m_placement;
    int m_minWidth = 300;
    int m_maxWidth = 440;
    double m_heightShare = 0.85;
    double m_filledShare = 0;
    QPointer<QAbstractButton> m_default;
    QPointer<QAbstractButton> m_cancel;
    QPointer<QWidget> m_explicitReturn;
    QPointer<QWidget> m_initialFocus;
    QPointer<QWidget> m_focusAtCreation;
    QPointer<QWidget> m_scrollContent;
    QPointer<QWidget> m_lastInside;
    QMetaObject::Connection m_focusWatch;
    // The focused control at opening and its parents, nearest first.
    QList<QPointer<QWidget>> m_returnChain;
    bool m_placing = false;
    bool m_closesOutside = false;
    class ModalBackdrop* m_backdrop = nullptr;

protected:
    double m_radius = radius;
};

// A panel that rises from the window's bottom edge: the window's width (at most `maxWidth`,
// centred), at most `share` of its height, rounded top corners and a drag handle drawn at its
// top; the content leaves the top `handleRoom` pixels to the handle.
//
// A resizable sheet (`setResizable`) opens at a share of the window's height whatever its
// content needs; a drag on its handle, or on any part of it no control takes (a title), moves its
// top edge with the pointer, up to `share` of the window; let go below `closeBelowShare`, it
// closes with the cancelling answer.
class BottomSheet : public DialogFrame {
    Q_OBJECT
public:
    static constexpr int maxWidth = 720;
    static constexpr int handleRoom = 26;
    static constexpr double closeBelowShare = 0.3;
    explicit BottomSheet(QWidget* anchor, double share = 0.85);

    void setResizable(double openShare);
    bool isResizable() const { return m_resizable; }
    // The share of the window's height the sheet takes now (a drag changes it).
    double shownShare() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void followDrag(double globalY);

    bool m_resizable = false;
    bool m_dragging = false;
    double m_dragStartY = 0;
    double m_startShare = 0;
    double m_dragShare = 0;
};
