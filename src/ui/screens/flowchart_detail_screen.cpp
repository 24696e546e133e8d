/*
 * Builds the page of one flowchart from catalog data and keeps its collapsible sections in step
 * with a set of open or closed flags. fill() looks the flowchart up, ends early with a waiting
 * page or a redirect when there is none, and otherwise passes the parts of a DetailView to
 * buildHeader(), buildContent() and buildSource(). A section does not change itself when its
 * header is tapped: it emits a request, and toggle() changes the flag first and then the widget.
 * Since the flags live in the screen, a refill can make new section widgets in the old state. The
 * jump menu reads the same flags and leads through jumpTo() to scrollToSection(), one turn of the
 * event loop later.
 */
#include "ui/screens/flowchart_detail_screen.h"

#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "core/text/flowchart_markup.h"
#include "system/providers/content_catalog_provider.h"
#include "ui/kit/card.h"
#include "ui/kit/divider.h"
#include "ui/kit/icon_tile.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/painters.h"
#include "ui/kit/pill.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/text_label.h"
#include "ui/platform/uri_helper.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/linked_text.h"

#include "ui/widgets/site_footer.h"
#include <QLabel>

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace detail = flowchart_detail_view;
using flowchart_markup::LineKind;

namespace {

constexpr double bodyTextSize = 13.5;
constexpr int indentPx = 16;

// The header row of a section: icon and title in the colour, a chevron at the right end that
// stands upright while open and turns half a turn while closed.
class SectionHeader : public TapButton {
public:
    SectionHeader(QString title, QString icon, QColor color, bool expanded)
        : m_icon(std::move(icon)), m_color(std::move(color)), m_turn(expanded ? 0.0 : 1.0) {
        kit::setButtonText(this, title);
        // Read back from the button, so the text has to be set before this line.
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        // Ignored in width, so a long title cannot force the page wider; paintEvent() cuts the
        // title to the room there is.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(44);
        m_animation = new QVariantAnimation(this);
        m_animation->setDuration(FlowchartSection::turnMs);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_turn = v.toDouble();
            update();
        });
    }

    // An animated change starts from the current m_turn, so a tap in mid-turn goes on from where
    // the chevron stands: caught at 0.4 while closing, it runs from 0.4 back to 0.
    void setExpanded(bool expanded, bool animated) {
        const double target = expanded ? 0.0 : 1.0;
        // Needed for the unanimated path too, where a running animation would overwrite m_turn
        // with its next value.
        m_animation->stop();
        if (!animated) {
            m_turn = target;
            update();
            return;
        }
        m_animation->setStartValue(m_turn);
        m_animation->setEndValue(target);
        m_animation->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isHovered()) {
            painter.fillRect(rect(), AppTheme::withOpacity(m_color, 0.05));
        }
        // The ground given here is the same base colour that FlowchartSection::paintEvent() tints,
        // so the two choices have to change together.
        const QColor ink =
            theme.readableOn(m_color, theme.isDark ? theme.cardColor : theme.surface);
        kit::paintGlyph(painter, QRectF(14, (height() - 16) / 2.0, 16, 16), m_icon, 16, ink);
        QFont titleFont = AppTheme::fontWithPixelSize(font(), 13);
        titleFont.setWeight(QFont::Bold);
        painter.setFont(titleFont);
        painter.setPen(ink);
        // The text starts after the icon (14 + 16) and a gap of 8, and leaves 44 px for the
        // chevron. At a width of 300 it ends at 256, while the chevron covers 265 to 287.
        const QRectF textBox(38, 0, width() - 38 - 44, height());
        painter.drawText(
            textBox, Qt::AlignVCenter | Qt::AlignLeft,
            painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(textBox.width())));
        const QPointF centre(width() - 24, height() / 2.0);
        painter.save();
        // Moving the origin to the chevron's centre makes it turn on the spot. The saved state is
        // restored before the focus ring, which would otherwise be moved and turned as well.
        painter.translate(centre);
        painter.rotate(180 * m_turn);
        kit::paintGlyph(painter, QRectF(-11, -11, 22, 22), QStringLiteral("expand_less"), 22,
                        AppTheme::withOpacity(m_color, 0.7));
        painter.restore();
        paintFocus(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 8);
    }

private:
    QString m_icon;
    QColor m_color;
    // 0 while open, 1 while closed and a fraction during the turn; paintEvent() multiplies it by
    // 180 degrees.
    double m_turn;
    QVariantAnimation* m_animation = nullptr;
};

// The dot of a bullet, 7 px below the row's top.
class BulletDot : public QWidget {
public:
    // The dot covers y 7 to 12, so the widget needs at least 12 px of height. Aligned to the top
    // of its row, it stays beside the first line of an item that wraps.
    explicit BulletDot(QColor color) : m_color(color) { setFixedSize(5, 14); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(0, 7, 5, 5));
    }

private:
    QColor m_color;
};

// The teal jump button of the app bar.
class JumpButton : public TapButton {
public:
    JumpButton() {
        setFixedSize(34, 34);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        const QColor teal = QColor::fromRgba(detail::jumpButtonColor);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Pulled in by 1 px because the outline is drawn centred on the path, and its outer half
        // would be cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath path;
        path.addRoundedRect(box, 14, 14);
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, AppTheme::withOpacity(teal, theme.isDark ? 0.34 : 0.18));
        fill.setColorAt(1, AppTheme::withOpacity(teal, theme.isDark ? 0.16 : 0.07));
        painter.fillPath(path, fill);
        painter.setPen(QPen(AppTheme::withOpacity(teal, isHovered() ? 0.7 : 0.45), 1));
        painter.drawPath(path);
        const QColor ink = theme.isDark ? AppTheme::tint(teal, 0.65) : teal;
        kit::paintGlyph(painter, box, QStringLiteral("list_alt_rounded"), 19, ink);
        paintFocus(painter, box, 14);
    }
};

// The mark of a jump menu item: the bar in the section colour and, while the section is
// open, a check mark.
QIcon jumpItemIcon(const QColor& color, bool checked) {
    const qreal ratio = 2;
    // Painted at twice the size for sharp display on dense screens: 56 x 40 pixels, while the
    // coordinates below stay in the 28 x 20 logical space set by the pixel ratio.
    QPixmap pixmap(QSize(28, 20) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(2, 2, 4, 16), 2, 2);
    painter.fillPath(bar, color);
    if (checked) {
        kit::paintGlyph(painter, QRectF(10, 3, 14, 14), QStringLiteral("check"), 14, color);
    }
    // Ended by hand, because the painter would otherwise still be active on the pixmap while the
    // icon is made from it in the return statement.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

// ---- FlowchartSection

FlowchartSection::FlowchartSection(const QString& title, const QString& icon, const QColor& color,
                                   QWidget* body, bool expanded, QWidget* parent)
    : QWidget(parent), m_title(title), m_color(color), m_expanded(expanded) {
    auto* column = new QVBoxLayout(this);
    // The left margin keeps clear the 3 px strip where paintEvent() draws the colour bar.
    // bodyHeight() subtracts the same 3.
    column->setContentsMargins(3, 0, 0, 0);
    column->setSpacing(0);
    m_header = new SectionHeader(title, icon, color, expanded);
    m_header->setObjectName(QStringLiteral("flowchartSectionHeader"));
    connect(m_header, &QAbstractButton::clicked, this, &FlowchartSection::toggleRequested);
    column->addWidget(m_header);

    m_clip = new QWidget;
    m_clip->setObjectName(QStringLiteral("flowchartSectionBody"));
    auto* clipColumn = new QVBoxLayout(m_clip);
    clipColumn->setContentsMargins(16, 0, 16, 14);
    clipColumn->addWidget(body);
    column->addWidget(m_clip);
    // Only after the layout has taken m_clip in: shown without a parent, it would open as a window
    // of its own.
    m_clip->setVisible(expanded);

    m_resize = new QVariantAnimation(this);
    m_resize->setDuration(resizeMs);
    m_resize->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_resize, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_clip->setMaximumHeight(v.toInt()); });
    // Runs only when the resize reaches its end. The stop() in setExpanded() does not emit
    // finished, so an interrupted resize neither lifts the limit nor hides the body.
    connect(m_resize, &QVariantAnimation::finished, this, [this] {
        if (m_expanded) {
            // Lifts the limit left by the last animation step, so the body can grow when its text
            // wraps into more lines on a narrower page.
            m_clip->setMaximumHeight(QWIDGETSIZE_MAX);
        } else {
            // A height of 0 would leave the links inside reachable by keyboard; a hidden body
            // takes no focus.
            m_clip->hide();
        }
    });
}

// Gives the full height of the body at the present width, whatever limit is set on it now. Wrapped
// text needs the width for this: a section 400 px wide gives 397 here, of which the side margins
// of 16 leave 365 for the text. The lower bound of 1 covers a section that has no width yet.
int FlowchartSection::bodyHeight() const {
    QLayout* layout = m_clip->layout();
    const int w = std::max(1, width() - 3);
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(w)
                                       : layout->totalSizeHint().height();
}

void FlowchartSection::setExpanded(bool expanded, bool animated) {
    // With nothing to change, a resize that is still running is left to finish.
    if (expanded == m_expanded) {
        return;
    }
    m_expanded = expanded;
    static_cast<SectionHeader*>(m_header)->setExpanded(expanded, animated);
    // A resize still running would go on setting the maximum height and undo what either path
    // below sets.
    m_resize->stop();
    if (!animated) {
        m_clip->setMaximumHeight(QWIDGETSIZE_MAX);
        m_clip->setVisible(expanded);
        return;
    }
    const int full = bodyHeight();
    // Starts from the height on screen, so a change in mid-resize does not jump: with a full
    // height of 200 and the body at 120 while closing, opening again runs from 120 to 200.
    const int from = m_clip->isVisible() ? std::min(m_clip->height(), full) : 0;
    // The limit is set before show(), otherwise a closed body could appear at full height before
    // the first animation step.
    m_clip->setMaximumHeight(from);
    m_clip->show();
    m_resize->setStartValue(from);
    m_resize->setEndValue(expanded ? full : 0);
    m_resize->start();
}

// The left corners stay square, where the bar runs down the edge, and the right ones are rounded
// by 10 px, with the corner of the box as the control point of each curve.
void FlowchartSection::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath path;
    const double r = 10;
    path.moveTo(box.topLeft());
    path.lineTo(box.right() - r, box.top());
    path.quadTo(box.topRight(), QPointF(box.right(), box.top() + r));
    path.lineTo(box.right(), box.bottom() - r);
    path.quadTo(box.bottomRight(), QPointF(box.right() - r, box.bottom()));
    path.lineTo(box.bottomLeft());
    path.closeSubpath();
    // The faint tint is mixed over this ground first, so the fill does not depend on what lies
    // behind the section.
    const QColor ground = theme.isDark ? theme.cardColor : theme.surface;
    painter.fillPath(
        path, AppTheme::over(AppTheme::withOpacity(m_color, theme.isDark ? 0.07 : 0.04), ground));
    painter.fillRect(QRectF(0, 0, 3, height()), m_color);
}

// ---- FlowchartDetailScreen

FlowchartDetailScreen::FlowchartDetailScreen(StateContainer& container, Router& router,
                                             QString flowchartId, QWidget* parent)
    : ScreenScaffold(container, router, parent), m_id(std::move(flowchartId)) {
    setObjectName(QStringLiteral("flowchartDetailScreen"));
    watch(watchGate);
    // Matters most at a start, when the first fill may have shown only the progress ring and the
    // flowchart comes with a later catalog change.
    connect(&container.get(contentCatalogProvider), &StateHolderBase::changed, this,
            [this] { refill(); });
    // Called here and not left to the base constructor, from which a virtual call would not reach
    // this class's fill(). m_id has to be set by now.
    refill();
}

void FlowchartDetailScreen::goBack() {
    if (router().canPop()) {
        router().pop();
    } else {
        router().go(routes::flowcharts());
    }
}

FlowchartSection* FlowchartDetailScreen::section(int index) const {
    if (index < 0 || index >= int(m_sections.size())) {
        return nullptr;
    }
    // An index within range can still give null: sections that are not shown have an empty entry,
    // and a QPointer clears itself when its widget is deleted.
    return m_sections.at(index);
}

void FlowchartDetailScreen::fill() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    // Cleared before the early returns, so no path leaves widgets of the previous fill behind, and
    // a section that is not shown this time reads as null.
    m_sections.fill(nullptr);

    QList<ClinicalFlowchart> flowcharts;
    // The value may be missing, or be there and hold nothing; both leave the list empty, so the
    // lookup below finds no flowchart.
    if (const auto& value = container().get(contentCatalogProvider).state().value;
        value && *value) {
        flowcharts = (*value)->flowcharts();
    }
    const ClinicalFlowchart* flowchart = detail::findFlowchart(flowcharts, m_id);
    m_found = flowchart != nullptr;
    // Has to come before the redirect: a page opened directly by its address would otherwise be
    // sent home while its flowchart is still being loaded.
    if (!flowchart && container().get(contentCatalogProvider).isLoadingCachedContent()) {
        // A start still reads the cache: the flowchart may yet come.
        setAppBar(nullptr);
        setBottom(nullptr);
        auto* wait = new QWidget;
        wait->setObjectName(QStringLiteral("flowchartDetailLoading"));
        auto* column = new QVBoxLayout(wait);
        column->addStretch(1);
        column->addWidget(new CircularProgress(36, wait), 0, Qt::AlignCenter);
        column->addStretch(1);
        setBody(wait);
        return;
    }
    if (!flowchart) {
        setAppBar(nullptr);
        setBottom(nullptr);
        setBody(new QWidget);
        // Each catalog change can lead here again, so the flag limits the screen to one redirect;
        // nothing in this class resets it.
        if (!m_redirecting) {
            m_redirecting = true;
            Router* r = &router();
            // Delayed because fill() may be running inside the constructor, before the router has
            // the finished screen. With this screen as the context, the call is dropped if the
            // screen is deleted first.
            QTimer::singleShot(0, this, [r] { r->go(routes::home()); });
        }
        return;
    }

    const detail::DetailView view = detail::detailView(*flowchart, language);
    // The flags can be made only once a flowchart is found, because they depend on whether it has
    // a source. Later fills resize the same flags, so closed sections stay closed when the catalog
    // or language changes.
    if (!m_flagsMade) {
        m_flags = detail::SectionFlags(view.hasSource);
        m_flagsMade = true;
    } else {
        m_flags.resize(view.hasSource);
    }
    // Kept in a member because openSource() runs on a later click, when the view no longer exists.
    m_sourceUrl = view.sourceUrl;

    auto* title =
        makeTextLabel(view.appBarTitle, TextStyle{16, QFont::Bold, theme.appBarForeground},
                      TextLabel::Wrap::elide);
    title->setObjectName(QStringLiteral("flowchartTitle"));
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* jump = new JumpButton;
    jump->setObjectName(QStringLiteral("flowchartJumpButton"));
    const QString jumpText = i18n::t(QStringLiteral("flowchartFields.jumpToSection"), language);
    kit::setToolTip(jump, jumpText);
    jump->setAccessibleName(jumpText);
    // The menu is built anew on each click, so its check marks and titles match the flags, catalog
    // and language of that moment.
    connect(jump, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = buildJumpMenu();
        // The menu has the screen as its parent, so without this each click would leave one more
        // menu alive until the screen goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (m_jumpButton) {
            // The button is 34 px high, so the menu opens 6 px below it. popup() returns at once
            // and does not block as exec() would.
            menu->popup(m_jumpButton->mapToGlobal(QPoint(0, 40)));
        }
    });
    m_jumpButton = jump;
    CorAppBarOptions options;
    options.actions = {jump};
    CorAppBar* bar = makeAppBar(title, options);
    bar->setBackVisible(true);
    setAppBar(bar);
    setBottom(nullptr);

    QVBoxLayout* column = pageColumn(1200, QMargins(16, 16, 16, 16));
    column->setSpacing(0);
    column->parentWidget()->setObjectName(QStringLiteral("flowchartPage"));
    column->addWidget(buildHeader(view));
    column->addSpacing(16);

    auto addSection = [&](const detail::SectionDef& def, QWidget* body) {
        auto* sectionWidget = new FlowchartSection(def.title, def.icon, QColor::fromRgba(def.color),
                                                   body, m_flags.isExpanded(def.index));
        sectionWidget->setObjectName(QStringLiteral("flowchartSection_") +
                                     QString::number(def.index));
        // Copied for the lambda, since def is a reference that is gone by the time the header is
        // tapped.
        const int index = def.index;
        connect(sectionWidget, &FlowchartSection::toggleRequested, this,
                [this, index] { toggle(index); });
        // Stored by the section's own index, not by its place on the page, and without a range
        // check, so an index has to be 0 to 5. If sections 1 and 3 are blank, their entries stay
        // null and the source is still entry 5.
        m_sections[size_t(index)] = sectionWidget;
        column->addWidget(sectionWidget);
        column->addSpacing(12);
    };
    for (const detail::SectionDef& def : view.shownSections()) {
        addSection(def, buildContent(def.content, QColor::fromRgba(def.color)));
    }
    if (view.hasSource) {
        addSection(view.source, buildSource(view));
    }
    column->addSpacing(16);
    column->addWidget(makeFooter());
    // Takes up the spare height of a tall window, so the sections are not spread apart.
    column->addStretch(1);
}

QWidget* FlowchartDetailScreen::buildHeader(const detail::DetailView& view) {
    const AppTheme& theme = this->theme();
    const QColor color = QColor::fromRgba(view.color);
    CardLook look;
    look.fill = AppTheme::over(AppTheme::withOpacity(color, theme.isDark ? 0.15 : 0.08),
                               theme.isDark ? theme.cardColor : theme.surface);
    look.border = AppTheme::withOpacity(color, 0.25);
    look.radius = 14;
    auto* card = new Card(look);
    card->setObjectName(QStringLiteral("flowchartDetailHeader"));
    card->column()->setContentsMargins(16, 16, 16, 16);
    card->column()->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    IconTileLook tileLook;
    tileLook.side = 52;
    tileLook.iconSize = 28;
    tileLook.radius = 14;
    // Aligned to the top, so the tile stays beside the first line when the title wraps.
    row->addWidget(new IconTile(QStringLiteral("account_tree_rounded"), color, tileLook), 0,
                   Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = makeTextLabel(view.title, TextStyle{17, QFont::Bold, theme.titleText});
    title->setObjectName(QStringLiteral("flowchartHeaderTitle"));
    auto* subtitle =
        makeTextLabel(view.subtitle, TextStyle{12.5, QFont::Normal, theme.smallBodyText});
    subtitle->setObjectName(QStringLiteral("flowchartHeaderSubtitle"));
    auto* pill = new kit::Pill(view.categoryLabel, color);
    pill->setShrinkable(true);
    pill->setObjectName(QStringLiteral("flowchartHeaderCategory"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    texts->addSpacing(2);
    texts->addWidget(pill, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    card->column()->addLayout(row);

    if (view.showsOverview) {
        card->column()->addSpacing(12);
        auto* divider = new Divider;
        divider->setTone(AppTheme::withOpacity(color, 0.2));
        auto* dividerRow = new QHBoxLayout;
        // Indents the divider by the tile's 52 px and the row spacing of 14, so that it starts
        // under the texts; it has to follow a change of either.
        dividerRow->setContentsMargins(66, 0, 0, 0);
        dividerRow->addWidget(divider);
        card->column()->addLayout(dividerRow);
        card->column()->addSpacing(12);
        LinkedText* overview = makeLinkedText(
            view.overview, TextStyle{bodyTextSize, QFont::Normal, theme.onSurface}, true);
        overview->setObjectName(QStringLiteral("flowchartOverview"));
        card->column()->addWidget(overview);
    }
    return card;
}

// Turns each line of the markup into its own row. Every row leaves its own spacing below itself,
// so the column spacing is 0.
QWidget* FlowchartDetailScreen::buildContent(const QString& text, const QColor& color) {
    const AppTheme& theme = this->theme();
    const TextStyle style{bodyTextSize, QFont::Normal, theme.onSurface};
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("flowchartContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const flowchart_markup::MarkupLine& line : flowchart_markup::classifyText(text)) {
        switch (line.kind) {
        case LineKind::gap:
            // Comes on top of the spacing of the row before: 5 + 8 = 13 px after a bullet, 2 + 8 =
            // 10 px after a plain line.
            column->addSpacing(8);
            break;
        case LineKind::numbered:
        case LineKind::bullet: {
            auto* row = new QHBoxLayout;
            // The text of a bullet starts 13 px in (dot 5, spacing 8), and 29 px in when the line
            // is indented.
            row->setContentsMargins(line.indented ? indentPx : 0, 0, 0, 0);
            row->setSpacing(8);
            if (line.kind == LineKind::numbered) {
                // The number comes from the markup line and is not counted here, so a list
                // interrupted by other lines does not start over.
                auto* number = new kit::StepNumber(line.number, color);
                number->setObjectName(QStringLiteral("flowchartStepNumber"));
                row->addWidget(number, 0, Qt::AlignTop);
            } else {
                auto* dot = new BulletDot(color);
                dot->setObjectName(QStringLiteral("flowchartBullet"));
                row->addWidget(dot, 0, Qt::AlignTop);
            }
            LinkedText* body = makeLinkedText(line.text, style, true);
            body->setObjectName(line.kind == LineKind::numbered ? QStringLiteral("flowchartStep")
                                                                : QStringLiteral("flowchartItem"));
            row->addWidget(body, 1);
            column->addLayout(row);
            column->addSpacing(line.kind == LineKind::numbered ? 6 : 5);
            break;
        }
        case LineKind::plain: {
            LinkedText* body = makeLinkedText(line.text, style, true);
            body->setObjectName(QStringLiteral("flowchartLine"));
            column->addWidget(body);
            column->addSpacing(2);
            break;
        }
        }
    }
    return content;
}

// Gives the bare label when there is no address, and otherwise a clickable card holding the label
// and an icon. An address without a text gives a card with the icon alone.
QWidget* FlowchartDetailScreen::buildSource(const detail::DetailView& view) {
    const AppTheme& theme = this->theme();
    const QColor blue = QColor::fromRgba(detail::sourceColor);
    const bool linked = view.sourceUrl.has_value();
    const QColor textColor =
        linked ? theme.readableOn(blue, theme.isDark ? theme.cardColor : theme.surface)
               : AppTheme::withOpacity(theme.onSurface, 0.72);
    TextStyle style{12, QFont::Normal, textColor};
    style.italic = true;
    auto* text = makeTextLabel(view.sourceText, style);
    text->setObjectName(QStringLiteral("flowchartSourceText"));
    // Hidden only: shown before it has a parent, the label would open as a window of its own.
    if (view.sourceText.isEmpty()) {
        text->hide();
    }
    if (!linked) {
        return text;
    }
    CardLook look;
    look.fill = QColor(Qt::transparent);
    look.border = QColor(Qt::transparent);
    look.borderWidth = 0;
    look.radius = 6;
    auto* button = new ClickableCard(look);
    button->setObjectName(QStringLiteral("flowchartSourceLink"));
    // With no text to read out, the address serves as the name, so the link is not nameless to a
    // screen reader.
    button->setAccessibleName(view.sourceText.isEmpty() ? *view.sourceUrl : view.sourceText);
    kit::setToolTip(button, *view.sourceUrl);
    button->setCursor(Qt::PointingHandCursor);
    button->column()->setContentsMargins(2, 2, 2, 2);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(text, 1);
    row->addWidget(material_icon::makeLabel(QStringLiteral("open_in_new_rounded"), 16,
                                            AppTheme::withOpacity(blue, 0.7)),
                   0, Qt::AlignTop);
    // The hidden label takes no part in the layout and its stretch is lost with it; this one keeps
    // the icon at the left.
    if (view.sourceText.isEmpty()) {
        row->addStretch(1);
    }
    button->column()->addLayout(row);
    connect(button, &QAbstractButton::clicked, this, [this] { openSource(); });
    return button;
}

void FlowchartDetailScreen::openSource() {
    if (!m_sourceUrl) {
        return;
    }
    // Strict parsing turns a malformed address into an invalid URL instead of repairing it, and
    // the click then does nothing.
    const QUrl url(*m_sourceUrl, QUrl::StrictMode);
    if (!url.isValid()) {
        return;
    }
    UriHelper::launchWithFallback(this, container(), url, lang(),
                                  UriHelper::LaunchMode::externalApplication);
}

void FlowchartDetailScreen::toggle(int index) {
    // The flag is changed even when the section has no widget now. The widget then takes its state
    // from the flag, so the two cannot drift apart here.
    m_flags.toggle(index);
    if (FlowchartSection* s = section(index)) {
        s->setExpanded(m_flags.isExpanded(index), true);
    }
}

void FlowchartDetailScreen::jumpTo(int index) {
    m_flags.expand(index);
    if (FlowchartSection* s = section(index)) {
        // Opened at once, so the page has its final height when the scroll is worked out.
        s->setExpanded(m_flags.isExpanded(index), false);
    }
    // Waits one turn of the event loop, so the layout work caused by opening the section can be
    // done first. Passing the index and not the widget stays valid if a refill replaces the
    // sections in between.
    QTimer::singleShot(0, this, [this, index] { scrollToSection(index); });
}

void FlowchartDetailScreen::scrollToSection(int index) {
    FlowchartSection* target = section(index);
    QScrollArea* scroll = pageScroll();
    if (!target || !scroll || !scroll->widget()) {
        return;
    }
    // Brings the positions up to date, because mapTo() below would otherwise read the geometry
    // from before the section opened.
    scroll->widget()->layout()->activate();
    QScrollBar* bar = scroll->verticalScrollBar();
    const int top = target->mapTo(scroll->widget(), QPoint(0, 0)).y();
    // The top is measured within the page content, so it does not depend on the current scroll
    // position. With a viewport of 800, a section at 1000 gives 1000 - 80 = 920.
    const int wanted = top - int(std::round(jumpAlignment * scroll->viewport()->height()));
    // The first and last sections often cannot reach the wanted line: a top of 50 gives -30 and
    // becomes 0, and 920 with a scroll range ending at 700 becomes 700.
    const int to = std::clamp(wanted, bar->minimum(), bar->maximum());
    // Two animations at once would both move the bar. The pointer is null again once a finished
    // animation has been deleted.
    if (m_scroll) {
        m_scroll->stop();
        m_scroll->deleteLater();
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(scrollMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(to);
    // The animation belongs to the screen and the bar to the scroll area, which can be deleted
    // first; the remaining steps then do nothing.
    QPointer<QScrollBar> guardedBar(bar);
    connect(animation, &QVariantAnimation::valueChanged, this, [guardedBar](const QVariant& v) {
        if (guardedBar) {
            guardedBar->setValue(v.toInt());
        }
    });
    m_scroll = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QMenu* FlowchartDetailScreen::buildJumpMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("flowchartJumpMenu"));
    // Looks the flowchart up again, because fill() keeps neither the list nor the view. If it is
    // no longer in the catalog, the menu is returned empty and not as null.
    QList<ClinicalFlowchart> flowcharts;
    if (const auto& value = container().get(contentCatalogProvider).state().value;
        value && *value) {
        flowcharts = (*value)->flowcharts();
    }
    const ClinicalFlowchart* flowchart = detail::findFlowchart(flowcharts, m_id);
    if (!flowchart) {
        return menu;
    }
    const detail::DetailView view = detail::detailView(*flowchart, lang());
    for (const detail::JumpMenuItem& item : detail::jumpMenuItems(view, m_flags)) {
        QAction* action = menu->addAction(jumpItemIcon(QColor::fromRgba(item.color), item.checked),
                                          kit::mnemonicFree(item.title));
        action->setData(item.section);
        const int index = item.section;
        connect(action, &QAction::triggered, this, [this, index] { jumpTo(index); });
    }
    return menu;
}
