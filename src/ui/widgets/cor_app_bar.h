#pragma once

#include "ui/kit/tap_button.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
struct AppTheme;

// What a screen passes to its app bar besides the title.
struct CorAppBarOptions {
    QWidget* leading = nullptr;
    QList<QWidget*> actions;
    QWidget* bottom = nullptr; // tabs or a search field; its size hint gives its height
    double elevation = 0;
    std::optional<double> scrolledUnderElevation;
    std::optional<QColor> backgroundColor; // none: the theme's app-bar colour
    std::optional<QColor> surfaceTintColor;
    std::optional<QColor> shadowColor;
};

// The common app bar: the logo, the screen's title and its actions, kept inside the centred
// 1200-pixel column of the page. Its height is 56 plus the preferred height of the strip under
// it. Without a leading view it shows a back button while its owner says there is somewhere to
// go back to (setBackVisible); pressing it emits backRequested(). It follows the application
// palette.
class CorAppBar : public QWidget {
    Q_OBJECT
public:
    using Options = CorAppBarOptions;

    static constexpr int toolbarHeight = 56;
    static constexpr int contentMaxWidth = 1200;
    static constexpr int logoSize = 22;

    // The bar takes ownership of the title and every view in the options.
    explicit CorAppBar(QWidget* title, Options options = {}, QWidget* parent = nullptr);

    // A title view for a text: 17 pixels bold in the app-bar colour, shortened with "…" when
    // the bar is too narrow.
    static QWidget* makeTitle(const QString& text);

    // Shows the back button (when there is no leading view).
    void setBackVisible(bool visible);
    bool isBackVisible() const { return m_backVisible; }

    // The height the page gives the bar: 56 plus the bottom strip's preferred height.
    int preferredHeight() const;
    QSize sizeHint() const override;
    // The minimum of the bar at the narrowest, whatever its width now: the inset that centres
    // it in a wide window is space it gives up, not space it needs.
    QSize minimumSizeHint() const override;

    // The inset that lines the bar up with the content column: (width - 1200) / 2, or 0.
    static int insetForWidth(int width);

    // For tests and screens: the parts as laid out now.
    QWidget* leadingArea() const { return m_leadingArea; }
    QWidget* backButton() const { return m_backButton; }
    QWidget* titleArea() const { return m_titleArea; }
    QWidget* actionsArea() const { return m_actionsArea; }
    QWidget* trailingGap() const { return m_trailingGap; }

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void relayout();
    bool showsBackButton() const;

    Options m_options;
    bool m_backVisible = false;
    QWidget* m_toolbar = nullptr;
    QHBoxLayout* m_row = nullptr;
    QWidget* m_leadingArea = nullptr;
    QHBoxLayout* m_leadingLayout = nullptr;
    QWidget* m_backButton = nullptr;
    QWidget* m_titleArea = nullptr;
    QWidget* m_actionsArea = nullptr;
    QWidget* m_trailingGap = nullptr;
    int m_appliedInset = -1;
    int m_appliedBack = -1;
};
