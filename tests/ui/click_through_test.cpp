// Every route of the application's table, opened in the real root view at a wide and at a
// narrow width: each visible, enabled control is clicked at its centre through the window, as
// the pointer does it (so that hit-testing runs), and the dialogs those clicks open are walked
// the same way. Each click must reach the control under the pointer and nothing may crash. The
// same walk then runs again with Space in place of the click on every button, switch and tile,
// from the same start, and each of them must have done the same: the same navigation, the same
// window opened, the same toggled state, the same clicked signals.
//
// CLICK_THROUGH_VERBOSE=1 in the environment lists every control operated and what it did.

#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "system/content_sync_test_support.h"
#include "system/platform/preference_store.h"
#include "system/providers/ai_history_provider.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/favorites_provider.h"
#include "system/providers/language_provider.h"
#include "system/providers/market_products_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/app_router.h"
#include "ui/corvell_app.h"
#include "ui/dialog_lookup.h"
#include "ui/platform/clock_provider.h"
#include "ui/router.h"
#include "ui/screens/drug_reference_screen.h"
#include "ui/screens/screen_scaffold.h"
#include "ui/screens/settings_content_cards.h"
#include "ui/sync_world_start.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/cor_app_bar.h"
#include "ui/widgets/cor_bottom_nav.h"
#include "ui/widgets/lang_selector.h"

#include "assistants_fixture.h"
#include "support/generated_catalog.h"
#include "support/layout_checks.h"
#include "support/wait.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace ui_click_through_test {

namespace {

// What the pointer operates: buttons (tiles, chips, switches, links, cards), fields, menus, lists
// and any other widget that Tab reaches. Scroll bars and the scroll areas themselves only scroll.
bool isControl(const QWidget* widget) {
    if (qobject_cast<const QScrollBar*>(widget)) {
        return false;
    }
    // A button counts when it shows the pointing hand or takes focus: a card that only frames
    // its contents shows neither.
    if (qobject_cast<const QAbstractButton*>(widget)) {
        return widget->cursor().shape() == Qt::PointingHandCursor ||
               widget->focusPolicy() != Qt::NoFocus;
    }
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
        qobject_cast<const QAbstractItemView*>(widget) ||
        qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget)) {
        return true;
    }
    return (widget->focusPolicy() & Qt::TabFocus) && !qobject_cast<const QScrollArea*>(widget);
}

// The controls that Space operates as a click does: buttons, switches, tiles and the other
// button-like widgets that Tab reaches (not fields, menus or lists, where Space types, opens or
// selects).
bool isSpaceOperable(const QWidget* widget) {
    if (!(widget->focusPolicy() & Qt::TabFocus)) {
        return false;
    }
    return !(qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
             qobject_cast<const QAbstractItemView*>(widget) ||
             qobject_cast<const QAbstractSpinBox*>(widget) ||
             qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget));
}

QString describe(const QWidget* widget) {
    if (!widget) {
        return QStringLiteral("<none>");
    }
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) {
        name += QLatin1Char('#') + widget->objectName();
    } else if (const QWidget* parent = widget->parentWidget()) {
        name +=
            QStringLiteral(" in %1#%2")
                .arg(QString::fromLatin1(parent->metaObject()->className()), parent->objectName());
    }
    if (!widget->accessibleName().isEmpty()) {
        name += QStringLiteral(" [%1]").arg(widget->accessibleName());
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
               button && !button->text().isEmpty()) {
        name += QStringLiteral(" \"%1\"").arg(button->text());
    }
    return name;
}

// A name for a widget that stays the same when its surface is built again: the path from the
// root, each step the class, object name and place among same-named siblings.
QString keyOf(const QWidget* root, const QWidget* widget) {
    QStringList steps;
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        int index = 0;
        if (parent) {
            for (const QObject* sibling : parent->children()) {
                if (sibling == w) {
                    break;
                }
                if (sibling->isWidgetType() && sibling->objectName() == w->objectName() &&
                    sibling->metaObject() == w->metaObject()) {
                    ++index;
                }
            }
        }
        steps.prepend(QStringLiteral("%1#%2[%3]")
                          .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                          .arg(index));
    }
    return steps.join(QLatin1Char('/'));
}

bool isOverlay(const QWidget* widget) {
    const QWidget* window = widget->parentWidget();
    return window && window->isWindow() && !widget->isWindow() && widget->isVisible() &&
           !widget->testAttribute(Qt::WA_TransparentForMouseEvents) &&
           !(window->layout() && window->layout()->indexOf(const_cast<QWidget*>(widget)) >= 0);
}

// Whether the widget lies in an overlay over `root` (walked as a surface of its own).
bool isInsideLayer(const QWidget* widget, const QWidget* root) {
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        if (isOverlay(w)) {
            return true;
        }
    }
    return false;
}

// The controls of a surface. Controls of one kind side by side in one box (the tiles of a grid,
// the rows of a list, the chips of a row) are built and wired alike: of each such run the walk
// takes the first two and the last one, the last being where an edge or an overlay would cover
// it.
QList<QWidget*> controlsOf(QWidget* root) {
    QList<QWidget*> all;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        // A widget made transparent to the mouse on purpose (a fade over a chip row) is no
        // control; a control inside a transparent box is, and must be reachable.
        if (widget->isVisible() && widget->isEnabled() && widget->window() == root->window() &&
            isControl(widget) && !widget->testAttribute(Qt::WA_TransparentForMouseEvents) &&
            !isInsideLayer(widget, root)) {
            all.append(widget);
        }
    }
    std::map<std::tuple<const QWidget*, const QMetaObject*, QString>, QList<QWidget*>> runs;
    for (QWidget* widget : all) {
        runs[{widget->parentWidget(), widget->metaObject(), widget->objectName()}].append(widget);
    }
    QList<QWidget*> out;
    for (QWidget* widget : all) {
        const QList<QWidget*>& run =
            runs[{widget->parentWidget(), widget->metaObject(), widget->objectName()}];
        const qsizetype index = run.indexOf(widget);
        if (index < 2 || index == run.size() - 1) {
            out.append(widget);
        }
    }
    return out;
}

QWidget* findByKey(QWidget* root, const QString& key) {
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->window() == root->window() && keyOf(root, widget) == key) {
            return widget;
        }
    }
    return nullptr;
}

// The control a widget under the pointer belongs to: itself or its nearest control above it.
QWidget* owningControl(QWidget* widget, const QWidget* stop) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (isControl(w)) {
            return w;
        }
        if (w == stop) {
            break;
        }
    }
    return widget;
}

bool sameControl(QWidget* owner, QWidget* control) {
    return owner == control || (owner && owner->focusProxy() == control) ||
           (owner && control->focusProxy() == owner) ||
           (owner && control->isAncestorOf(owner) && !isControl(owner->parentWidget()) &&
            qobject_cast<QAbstractSpinBox*>(control));
}

// Watches the first widget that receives a mouse press (the one the window delivered it to)
// and tells, at that moment, whether it is the control aimed at or a part of it.
class PressRecorder : public QObject {
public:
    PressRecorder() { qApp->installEventFilter(this); }
    ~PressRecorder() override { qApp->removeEventFilter(this); }
    void aimAt(QWidget* control, QWidget* window) {
        m_control = control;
        m_window = window;
        m_received = false;
        m_hit = false;
        m_receiver = QStringLiteral("<nothing>");
    }
    bool received() const { return m_received; }
    bool hit() const { return m_hit; }
    const QString& receiver() const { return m_receiver; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::MouseButtonPress ||
             event->type() == QEvent::MouseButtonDblClick) &&
            watched->isWidgetType() && !m_received && m_control) {
            auto* widget = static_cast<QWidget*>(watched);
            m_received = true;
            m_hit = sameControl(owningControl(widget, m_window), m_control);
            m_receiver = describe(widget);
        }
        return false;
    }

private:
    QPointer<QWidget> m_control;
    QPointer<QWidget> m_window;
    bool m_received = false;
    bool m_hit = false;
    QString m_receiver;
};

// What stands over the screens: every shown window, and within each the overlays placed over
// it (a condition sheet, a notice): shown children of the window that its layout does not
// manage and that take the mouse.
QSet<QWidget*> shownWindows() {
    QSet<QWidget*> out;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible()) {
            continue;
        }
        out.insert(widget);
        for (QObject* object : widget->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && isOverlay(child)) {
                out.insert(child);
            }
        }
    }
    return out;
}

// The windows and overlays shown now that were not before: the dialogs first (an overlay that
// comes with a dialog only dims the window under it), each kind in a fixed order.
QList<QWidget*> newLayers(const QSet<QWidget*>& before) {
    QList<QWidget*> dialogs;
    QList<QWidget*> others;
    for (QWidget* window : shownWindows()) {
        if (!before.contains(window)) {
            (qobject_cast<QDialog*>(window) ? dialogs : others).append(window);
        }
    }
    const auto byName = [](QWidget* a, QWidget* b) {
        return describe(a) < describe(b);
    };
    std::sort(dialogs.begin(), dialogs.end(), byName);
    std::sort(others.begin(), others.end(), byName);
    return dialogs.isEmpty() ? others : dialogs + others;
}

// Lets what an action started run to its end: posted events, deletions, one-shot animations.
void settle(const std::function<bool()>& idle) {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Animations are run to their end at once: what the interface shows afterwards is what it
    // shows once they have played, without waiting for them.
    const auto quiet = [&idle] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (QAbstractAnimation* animation : top->findChildren<QAbstractAnimation*>()) {
                if (animation->state() == QAbstractAnimation::Running &&
                    animation->loopCount() == 1 && !animation->group()) {
                    animation->setCurrentTime(animation->totalDuration());
                }
            }
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (idle && !idle()) {
            return false;
        }
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (const QAbstractAnimation* animation : top->findChildren<QAbstractAnimation*>()) {
                if (animation->state() == QAbstractAnimation::Running &&
                    animation->loopCount() == 1) {
                    return false;
                }
            }
        }
        return true;
    };
    EXPECT_TRUE(waitUntil(quiet, 20000)) << "the interface did not come to rest";
    QCoreApplication::processEvents();
}

// Whether another widget (one floating over the page) takes the pointer at the control's centre.
bool coveredAtCentre(QWidget* control) {
    QWidget* window = control->window();
    QWidget* under = window->childAt(control->mapTo(window, control->rect().center()));
    return under && !sameControl(owningControl(under, window), control);
}

// Brings the control's centre into view through every scroll area around it; false when the
// control went away meanwhile (each attempt runs the event loop).
bool scrollIntoView(const QPointer<QWidget>& control) {
    // A page can still grow while it settles (a long list measuring its rows), which moves what
    // lies below it: scroll again until the control's centre shows, as a user would.
    for (int attempt = 0; attempt < 5 && control; ++attempt) {
        for (QWidget* up = control->parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(up);
                area && area->widget() && area->widget()->isAncestorOf(control)) {
                // Into the middle of the view, as far from its edges (and what floats over them)
                // as the page lets it go.
                const QSize view = area->viewport()->size();
                area->ensureWidgetVisible(control,
                                          std::max(56, (view.width() - control->width()) / 2),
                                          std::max(24, (view.height() - control->height()) / 2));
                // A control already whole in view stays where it is, which may be under what
                // floats over the view's edge (a floating button): then the page goes on until
                // the control's centre stands in the middle, as far as the page lets it.
                if (QScrollBar* bar = area->verticalScrollBar();
                    bar->maximum() > 0 && coveredAtCentre(control)) {
                    bar->setValue(control->mapTo(area->widget(), control->rect().center()).y() -
                                  view.height() / 2);
                }
            }
        }
        QCoreApplication::processEvents();
        if (control && control->visibleRegion().contains(control->rect().center())) {
            return true;
        }
    }
    return !control.isNull();
}

// What one action did.
struct Effect {
    QString location;    // where the router stands afterwards, when it moved
    QStringList windows; // the windows shown afterwards that were not before
    int clicks = -1;     // clicked() signals of a button
    QString state;       // a button's checked state and description afterwards
    QString skipped;     // why the control was not operated
    bool operator==(const Effect&) const = default;
    std::string text() const {
        return QStringLiteral("{location \"%1\", windows [%2], clicks %3, state \"%4\"%5}")
            .arg(location, windows.join(QStringLiteral(", ")))
            .arg(clicks)
            .arg(state, skipped.isEmpty() ? QString() : QStringLiteral(", skipped: ") + skipped)
            .toStdString();
    }
};

void PrintTo(const Effect& effect, std::ostream* out) {
    *out << effect.text();
}

// What the window shows lies inside it and reads whole: no control or text past its edges, no
// page wider than its view, no label, button or drop-down that cuts its text where the user
// would have to read it ("Cl…" for "Clear Filters", "mg/…" for "mg/dL").
void expectNothingCutOrOutside(QWidget* window, const std::string& where) {
    const QStringList problems = overflowingWidgets(window);
    EXPECT_TRUE(problems.isEmpty())
        << where << ": " << problems.join(QStringLiteral("; ")).toStdString();
}

// The height of the window every route is opened in, at each width of the walk: a laptop's
// window, shorter than most pages.
constexpr int walkHeight = 800;

// The window keeps the size it was given: no screen opened in it, and nothing done on one, makes
// it grow or shrink (only the user or the window manager resizes a window), as the widget and
// its platform window tell after a layout pass; the screen shown fits in it; and the bottom
// navigation, where a screen shows one, and the screen's body lie whole inside it.
void expectWindowKeepsItsSize(QWidget* window, QSize size, const std::string& where) {
    const auto text = [](QSize s) {
        return std::to_string(s.width()) + "x" + std::to_string(s.height());
    };
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    EXPECT_EQ(text(window->size()), text(size))
        << where << ": the window changed its size by itself";
    if (const QWindow* handle = window->windowHandle()) {
        EXPECT_EQ(text(handle->size()), text(size))
            << where << ": the platform window changed its size";
        EXPECT_LE(handle->minimumSize().height(), size.height())
            << where << ": the window system is told a minimum taller than the window";
    }
    const QRect inside = window->rect();
    const auto expectInside = [&](const QWidget* part, const char* what) {
        if (!part || !part->isVisibleTo(window) || part->window() != window) {
            return;
        }
        const QRect at(part->mapTo(window, QPoint(0, 0)), part->size());
        EXPECT_TRUE(inside.contains(at))
            << where << ": " << what << " " << describe(part).toStdString() << " at " << at.x()
            << "," << at.y() << " " << at.width() << "x" << at.height()
            << " lies outside the window " << inside.width() << "x" << inside.height();
    };
    for (const CorBottomNav* nav : window->findChildren<CorBottomNav*>()) {
        expectInside(nav, "the bottom navigation");
    }
    // The screen shown fits: its parts get what they need within the window (a screen that
    // needs more squeezes them, its lists to a strip), and its body ends inside it.
    for (const ScreenScaffold* screen : window->findChildren<ScreenScaffold*>()) {
        if (!screen->isVisibleTo(window)) {
            continue;
        }
        // What its layout gives its parts at the least, at the screen's width (parts whose
        // height follows their width get that height whole).
        const QLayout* layout = screen->layout();
        const int least = layout->hasHeightForWidth()
                              ? layout->totalMinimumHeightForWidth(screen->width())
                              : layout->totalMinimumSize().height();
        EXPECT_LE(least, size.height()) << where << ": " << describe(screen).toStdString()
                                        << " needs more height than the window has";
        expectInside(screen->body(), "the body of the screen");
    }
    expectNothingCutOrOutside(window, where);
}

enum class Mode { click, space };

// The application over one world, for one pass.
struct AppUnderTest {
    StateContainer* container = nullptr;
    std::unique_ptr<CorvellApp> app;
    std::function<bool()> idle;
    Router& router() const { return app->router(); }
};

// One thing to walk: a route's screen, or a dialog a control of another surface opens.
struct Surface {
    QString name;
    // Brings the surface up afresh; its root widget (the window or the dialog), or null.
    std::function<QWidget*()> open;
    int depth = 0;
};

class Walker {
public:
    Walker(AppUnderTest& app, Mode mode, std::map<std::string, Effect>& effects)
        : m_app(app), m_mode(mode), m_effects(effects) {}

    int operated() const { return m_operated; }

    void walk(const Surface& surface) {
        QElapsedTimer timer;
        timer.start();
        struct Report {
            const Surface& s;
            QElapsedTimer& t;
            int keys = 0;
            ~Report() {
                if (qEnvironmentVariableIsSet("CLICK_THROUGH_VERBOSE")) {
                    fprintf(stderr, "WALKED %s: %d controls, %lld ms\n", qPrintable(s.name), keys,
                            t.elapsed());
                }
            }
        } report{surface, timer};
        QPointer<QWidget> root = surface.open();
        if (!root) {
            ADD_FAILURE() << surface.name.toStdString() << " did not open";
            return;
        }
        // Switches last: what they hide (the market products' actions) is operated first.
        QStringList keys;
        QStringList switches;
        for (QWidget* control : controlsOf(root)) {
            auto* button = qobject_cast<QAbstractButton*>(control);
            (button && button->isCheckable() ? switches : keys).append(keyOf(root, control));
        }
        keys += switches;
        report.keys = int(keys.size());
        const QString home = m_app.router().currentLocation();
        const int depth = m_app.router().depth();
        bool reopen = false;
        for (const QString& key : keys) {
            if (reopen || !root || !root->isVisible()) {
                root = surface.open();
                reopen = false;
                if (!root) {
                    ADD_FAILURE() << surface.name.toStdString() << " did not open again";
                    return;
                }
            }
            const std::string where = (surface.name + QStringLiteral(" ") + key).toStdString();
            QWidget* control = findByKey(root, key);
            if (!control || !control->isVisible() || !control->isEnabled()) {
                m_effects[where] = Effect{{}, {}, -1, {}, QStringLiteral("absent")};
                continue;
            }
            const QSet<QWidget*> before = shownWindows();
            const QSize windowSize = m_app.app->size();
            const Effect effect = operate(root, control, key, where);
            m_effects[where] = effect;
            expectWindowKeepsItsSize(m_app.app.get(), windowSize, where);
            if (qEnvironmentVariableIsSet("CLICK_THROUGH_VERBOSE")) {
                fprintf(stderr, "OPERATED %s %s\n", where.c_str(), effect.text().c_str());
            }
            // Dialogs the action opened are walked in turn, then closed.
            const QList<QWidget*> opened = newLayers(before);
            for (QWidget* window : opened) {
                if ((qobject_cast<QDialog*>(window) || isOverlay(window)) && surface.depth < 2 &&
                    !controlsOf(window).isEmpty()) {
                    const Surface inner{
                        surface.name + QStringLiteral(" > ") + describe(window),
                        [this, surface, key]() -> QWidget* { return reopenDialog(surface, key); },
                        surface.depth + 1};
                    closeWindows(before);
                    walk(inner);
                    reopen = true;
                    break;
                }
            }
            closeWindows(before);
            if (m_app.router().currentLocation() != home || m_app.router().depth() != depth) {
                // Back to the surface: pop what the action pushed, or open it afresh.
                while (m_app.router().depth() > depth) {
                    m_app.router().pop();
                }
                if (m_app.router().currentLocation() != home) {
                    reopen = true;
                }
                settle(m_app.idle);
            }
            if (root && surface.depth > 0 && !root->isVisible()) {
                reopen = true;
            }
        }
    }

private:
    // Opens the surface, operates the control that opened the dialog and returns the dialog.
    QWidget* reopenDialog(const Surface& outer, const QString& key) {
        QWidget* root = outer.open();
        if (!root) {
            return nullptr;
        }
        QWidget* opener = intoView(root, findByKey(root, key), key);
        if (!opener) {
            return nullptr;
        }
        const QSet<QWidget*> before = shownWindows();
        act(root, opener);
        for (QWidget* window : newLayers(before)) {
            if (qobject_cast<QDialog*>(window) || isOverlay(window)) {
                return window;
            }
        }
        return nullptr;
    }

    void closeWindows(const QSet<QWidget*>& keep) {
        for (int round = 0; round < 4; ++round) {
            bool any = false;
            // Closing one runs the event loop, which may delete another of them (a notice that
            // a finished download replaces): each is held by a guard and passed over once gone.
            QList<QPointer<QWidget>> shown;
            for (QWidget* window : shownWindows()) {
                if (!keep.contains(window)) {
                    shown.append(window);
                }
            }
            for (const QPointer<QWidget>& window : shown) {
                if (!window) {
                    continue;
                }
                any = true;
                if (auto* dialog = qobject_cast<QDialog*>(window)) {
                    dialog->reject();
                } else if (isOverlay(window)) {
                    // As a user closes a sheet: Escape, and hidden when it does not listen.
                    QTest::keyClick(window, Qt::Key_Escape);
                    QCoreApplication::processEvents();
                    if (window && window->isVisible()) {
                        window->hide();
                    }
                } else {
                    window->close();
                }
            }
            settle(m_app.idle);
            if (!any) {
                return;
            }
        }
    }

    // The control of `key` with its centre brought into view, or null. Scrolling runs the event
    // loop, and the surface may build a part of itself again meanwhile (the market card when a
    // download ends): the control is then the one now under that key.
    static QWidget* intoView(QWidget* root, QWidget* control, const QString& key) {
        const QPointer<QWidget> surface(root);
        QPointer<QWidget> guard(control);
        if (!scrollIntoView(guard)) {
            guard = surface ? findByKey(surface, key) : nullptr;
            if (!scrollIntoView(guard)) {
                return nullptr;
            }
        }
        return guard; // inside the surface, so that lives too
    }

    // Clicks the control's centre through the window, or presses Space on it (the caller has
    // brought it into view).
    void act(QWidget* root, QWidget* control) {
        if (m_mode == Mode::space && isSpaceOperable(control)) {
            control->setFocus(Qt::TabFocusReason);
            QTest::keyClick(control, Qt::Key_Space);
        } else {
            QWidget* window = root->window();
            const QPoint at = control->mapTo(window, control->rect().center());
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        }
        settle(m_app.idle);
    }

    Effect operate(QWidget* root, QWidget* found, const QString& key, const std::string& where) {
        QWidget* control = intoView(root, found, key);
        if (!control) {
            return Effect{{}, {}, -1, {}, QStringLiteral("gone while brought into view")};
        }
        if (control->testAttribute(Qt::WA_TransparentForMouseEvents)) {
            // Taken out of play by what went before (a chip row's arrow once its end shows).
            return Effect{{}, {}, -1, {}, QStringLiteral("not taking clicks now")};
        }
        const QPoint centre = control->rect().center();
        if (!control->visibleRegion().contains(centre)) {
            return Effect{{}, {}, -1, {}, QStringLiteral("centre out of view")};
        }
        QWidget* window = root->window();
        const QPoint at = control->mapTo(window, centre);
        if (m_mode == Mode::click) {
            QWidget* under = window->childAt(at);
            EXPECT_TRUE(sameControl(owningControl(under, window), control))
                << where << ": the pointer over " << describe(control).toStdString() << " is over "
                << describe(under).toStdString();
        }
        const QString location = m_app.router().currentLocation();
        const QSet<QWidget*> before = shownWindows();
        QPointer<QWidget> guard(control);
        int clicks = 0;
        QMetaObject::Connection counted;
        auto* button = qobject_cast<QAbstractButton*>(control);
        if (button) {
            counted = QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        }
        const QString name = describe(control);
        const bool clicked = m_mode == Mode::click || !isSpaceOperable(control);
        m_recorder.aimAt(control, window);
        act(root, control);
        ++m_operated;
        if (clicked) {
            EXPECT_TRUE(m_recorder.received() && m_recorder.hit())
                << where << ": the click on " << name.toStdString() << " went to "
                << m_recorder.receiver().toStdString();
        }
        if (guard) {
            QObject::disconnect(counted);
        }
        Effect effect;
        if (m_app.router().currentLocation() != location) {
            effect.location = m_app.router().currentLocation();
        }
        for (QWidget* shown : shownWindows()) {
            if (!before.contains(shown)) {
                effect.windows.append(describe(shown));
            }
        }
        effect.windows.sort();
        if (button) {
            effect.clicks = clicks;
            if (guard) {
                effect.state = QStringLiteral("%1 %2").arg(
                    button->isCheckable() ? (button->isChecked() ? "on" : "off") : "-",
                    button->accessibleDescription());
            }
        }
        return effect;
    }

    AppUnderTest& m_app;
    Mode m_mode;
    std::map<std::string, Effect>& m_effects;
    PressRecorder m_recorder;
    int m_operated = 0;
};

// Compares the two passes control by control.
void expectSameEffects(const std::map<std::string, Effect>& clicked,
                       const std::map<std::string, Effect>& spaced) {
    for (const auto& [where, effect] : clicked) {
        const auto other = spaced.find(where);
        if (other == spaced.end()) {
            ADD_FAILURE() << where << ": operated by the click, absent with Space";
            continue;
        }
        // A chip strip's arrow takes clicks only while the strip can scroll its way, and where
        // the strip stands differs between the passes: Space gives each chip the keyboard focus,
        // which brings it whole into view (the last one takes the strip to its end), the pointer
        // does not. Such an arrow counts when both passes found it taking clicks.
        const bool idleArrow =
            QString::fromStdString(where).contains(QLatin1String("/TapButton#chipRow")) &&
            (effect.skipped == QLatin1String("not taking clicks now") ||
             other->second.skipped == QLatin1String("not taking clicks now"));
        if (idleArrow) {
            continue;
        }
        EXPECT_EQ(effect, other->second)
            << where << "\n  click: " << effect.text() << "\n  Space: " << other->second.text();
    }
    for (const auto& [where, effect] : spaced) {
        if (!clicked.count(where)) {
            ADD_FAILURE() << where << ": operated with Space, absent by the click";
        }
    }
}

const ContentCatalogPtr& clickCatalog() {
    static const ContentCatalogPtr catalog = [] {
        generated_catalog::Counts counts;
        counts.drugs = 6;
        counts.flowcharts = 3;
        counts.checklists = 2;
        counts.wizards = 2;
        counts.marketProducts = 6;
        return std::make_shared<const ContentCatalog>(generated_catalog::make(counts));
    }();
    return catalog;
}

// A location of a route: the path and the extra map it is opened with, and what is done on the
// screen once it shows (a state the route cannot ask for, named by `state`).
struct Location {
    Location(QString at, QVariantMap with, QString named = {},
             std::function<void(QWidget* window)> then = {})
        : path(std::move(at)), extra(std::move(with)), state(std::move(named)),
          prepare(std::move(then)) {}

    QString path;
    QVariantMap extra;
    QString state;
    std::function<void(QWidget* window)> prepare;

    QString name() const {
        return state.isEmpty() ? path : path + QStringLiteral(" (") + state + QLatin1Char(')');
    }
    // Opens it in the window: to the path, then the state.
    void open(Router& router, QWidget* window, const std::function<bool()>& idle) const {
        router.go(path, extra);
        settle(idle);
        if (prepare) {
            prepare(window);
            settle(idle);
        }
    }
};

// The drug list with a tag chosen whose label is among the longest ("Dose adjustment required",
// "Dosisanpassung erforderlich"): the bar shows its chip and "Clear Filters".
Location drugsWithATagChosen() {
    return {QStringLiteral("/drugs"), {}, QStringLiteral("a tag chosen"), [](QWidget* window) {
                for (DrugReferenceScreen* screen : window->findChildren<DrugReferenceScreen*>()) {
                    if (screen->isVisible()) {
                        screen->toggleTag(QStringLiteral("renal_dose_adj"));
                    }
                }
            }};
}

// Every action of every app bar shown lies whole inside the window: a narrow window gives up
// the title's room, never an action (the buttons, and the language pill).
void expectBarActionsInside(QWidget* window, const std::string& where) {
    const QRect inside = window->rect();
    for (QWidget* bar : window->findChildren<QWidget*>()) {
        const bool isBar = qobject_cast<CorAppBar*>(bar) ||
                           bar->objectName() == QLatin1String("homeNarrowAppBar") ||
                           bar->objectName() == QLatin1String("homeWideAppBar");
        if (!isBar || !bar->isVisibleTo(window)) {
            continue;
        }
        for (QWidget* action : bar->findChildren<QWidget*>()) {
            const bool isAction = (qobject_cast<QAbstractButton*>(action) &&
                                   !qobject_cast<LangSelector*>(action->parentWidget())) ||
                                  qobject_cast<LangSelector*>(action);
            if (!isAction || !action->isVisibleTo(window)) {
                continue;
            }
            const QRect at(action->mapTo(window, QPoint(0, 0)), action->size());
            EXPECT_TRUE(inside.contains(at))
                << where << ": " << describe(action).toStdString() << " at " << at.x() << ","
                << at.y() << " " << at.width() << "x" << at.height() << " outside the window "
                << inside.width();
        }
    }
}

class ClickThroughTest : public ::testing::Test {
protected:
    void TearDown() override {
        AppTheme::applyToApplication(false);
        i18n::setRemoteLocalizationOverlay(TextNode::emptyTable());
    }

    // The application over the click catalog, in English, the market products on.
    std::unique_ptr<AppUnderTest> contentApp(QTemporaryDir& dir, StateContainer& container) {
        const QString path = dir.filePath(QStringLiteral("prefs.ini"));
        container.overrideProvider(sharedPreferencesProvider, [path](StateContainer&) {
            return std::make_unique<PreferenceStoreHolder>(
                [path](StateContainer&) { return openPreferenceStore(path); });
        });
        container.overrideProvider(contentCatalogProvider, [](StateContainer&) {
            return std::make_unique<assistants_fixture::FixedCatalogNotifier>(clickCatalog());
        });
        // The triage history too: each pass starts without the questions the other one asked.
        const QString historyPath = dir.filePath(QStringLiteral("ai_history.ini"));
        container.overrideProvider(aiHistoryPreferencesProvider, [historyPath](StateContainer&) {
            return std::make_unique<AiHistoryStoreHolder>(
                [historyPath](StateContainer&) { return openPreferenceStore(historyPath); });
        });
        i18n::setRemoteLocalizationOverlay(clickCatalog()->localizationTree());
        waitFor(container.get(languageProvider).setLang(QStringLiteral("en")));
        waitFor(container.get(marketProductsEnabledProvider).setEnabled(true));
        auto& catalog = container.get(contentCatalogProvider);
        EXPECT_TRUE(waitUntil([&catalog] { return catalog.state().hasValue(); }));
        auto app = std::make_unique<AppUnderTest>();
        app->container = &container;
        app->app = std::make_unique<CorvellApp>(container);
        return app;
    }

    // Walks the locations in one pass; the effects of every control operated.
    static void walkLocations(AppUnderTest& app, Mode mode, const QList<Location>& locations,
                              const QList<int>& widths, std::map<std::string, Effect>& effects) {
        Walker walker(app, mode, effects);
        for (const int width : widths) {
            for (const Location& location : locations) {
                const Surface surface{
                    QStringLiteral("%1 @%2").arg(location.name()).arg(width),
                    [&app, location, width]() -> QWidget* {
                        const QSize size(width, walkHeight);
                        app.app->resize(size);
                        app.app->show();
                        location.open(app.router(), app.app.get(), app.idle);
                        expectWindowKeepsItsSize(app.app.get(), size,
                                                 QStringLiteral("opening %1 @%2x%3")
                                                     .arg(location.name())
                                                     .arg(width)
                                                     .arg(walkHeight)
                                                     .toStdString());
                        if (width <= 400) {
                            expectBarActionsInside(
                                app.app.get(),
                                (location.path + QStringLiteral(" @400")).toStdString());
                        }
                        return app.app.get();
                    },
                    0};
                walker.walk(surface);
            }
        }
        EXPECT_GT(walker.operated(), 0);
    }

    void clickThrough(const QList<Location>& locations) {
        std::map<std::string, Effect> byClick;
        std::map<std::string, Effect> bySpace;
        for (const Mode mode : {Mode::click, Mode::space}) {
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            StateContainer container;
            std::unique_ptr<AppUnderTest> app = contentApp(dir, container);
            walkLocations(*app, mode, locations, {1200, 400},
                          mode == Mode::click ? byClick : bySpace);
            app->app.reset();
            deleteDialogs();
            AppTheme::applyToApplication(false);
        }
        expectSameEffects(byClick, bySpace);
    }
};

// The locations walked for each route of the table; every route has at least one.
std::map<QString, QList<Location>> contentLocations() {
    const ContentCatalog& catalog = *clickCatalog();
    const auto firstId = [](const auto& items) {
        return items.isEmpty() ? QString() : items.first().id();
    };
    return {
        {QStringLiteral("/"), {{QStringLiteral("/"), {}}}},
        {QStringLiteral("/assistants"), {{QStringLiteral("/assistants"), {}}}},
        {QStringLiteral("/assistants/checklist/:id"),
         {{QStringLiteral("/assistants/checklist/") + firstId(catalog.checklists()), {}}}},
        {QStringLiteral("/assistants/wizard/:id"),
         {{QStringLiteral("/assistants/wizard/") + firstId(catalog.wizards()), {}}}},
        {QStringLiteral("/unit-converter"), {{QStringLiteral("/unit-converter"), {}}}},
        {QStringLiteral("/calc/:id"),
         {{QStringLiteral("/calc/bmi"), {}},
          {QStringLiteral("/calc/gcs"), {}},
          {QStringLiteral("/calc/wells_pe"), {}},
          {QStringLiteral("/calc/ped_dose"), {}}}},
        {QStringLiteral("/references"), {{QStringLiteral("/references"), {}}}},
        {QStringLiteral("/combined-assessment"),
         {{QStringLiteral("/combined-assessment"),
           {{QStringLiteral("calcIds"),
             QStringList{QStringLiteral("curb65"), QStringLiteral("psi")}},
            {QStringLiteral("conditionId"), QStringLiteral("pneumonia")}}}}},
        {QStringLiteral("/drugs"), {{QStringLiteral("/drugs"), {}}, drugsWithATagChosen()}},
        {QStringLiteral("/drugs/:id"),
         {{QStringLiteral("/drugs/") + firstId(catalog.drugs()), {}}}},
        {QStringLiteral("/market-products"), {{QStringLiteral("/market-products"), {}}}},
        {QStringLiteral("/market-products/:id"),
         {{QStringLiteral("/market-products/") + firstId(catalog.marketProducts()), {}}}},
        {QStringLiteral("/flowcharts"), {{QStringLiteral("/flowcharts"), {}}}},
        {QStringLiteral("/flowcharts/:id"),
         {{QStringLiteral("/flowcharts/") + firstId(catalog.flowcharts()), {}}}},
        {QStringLiteral("/search"), {{QStringLiteral("/search"), {}}}},
        {QStringLiteral("/ai"), {{QStringLiteral("/ai"), {}}}},
    };
}

} // namespace

// Every route has locations here or in the settings test below.
TEST(ClickThroughRoutes, EveryRouteOfTheTableIsWalked) {
    const auto locations = contentLocations();
    for (const QString& pattern : appRoutePatterns()) {
        if (pattern == QLatin1String("/settings")) {
            continue;
        }
        const auto found = locations.find(pattern);
        ASSERT_NE(found, locations.end()) << pattern.toStdString() << " is not walked";
        for (const Location& location : found->second) {
            // An id the catalog lacks would leave a bare path.
            EXPECT_TRUE(location.path == QLatin1String("/") ||
                        !location.path.endsWith(QLatin1Char('/')))
                << pattern.toStdString();
        }
    }
}

TEST_F(ClickThroughTest, HomeAndTheConverter) {
    const auto all = contentLocations();
    clickThrough(all.at(QStringLiteral("/")) + all.at(QStringLiteral("/unit-converter")));
}

TEST_F(ClickThroughTest, Calculators) {
    const auto all = contentLocations();
    clickThrough(all.at(QStringLiteral("/calc/:id")) +
                 all.at(QStringLiteral("/combined-assessment")) +
                 all.at(QStringLiteral("/references")));
}

TEST_F(ClickThroughTest, DrugsAndMarketProducts) {
    const auto all = contentLocations();
    clickThrough(all.at(QStringLiteral("/drugs")) + all.at(QStringLiteral("/drugs/:id")) +
                 all.at(QStringLiteral("/market-products")) +
                 all.at(QStringLiteral("/market-products/:id")));
}

TEST_F(ClickThroughTest, FlowchartsAssistantsSearchAndTriage) {
    const auto all = contentLocations();
    clickThrough(all.at(QStringLiteral("/flowcharts")) + all.at(QStringLiteral("/flowcharts/:id")) +
                 all.at(QStringLiteral("/assistants")) +
                 all.at(QStringLiteral("/assistants/checklist/:id")) +
                 all.at(QStringLiteral("/assistants/wizard/:id")) +
                 all.at(QStringLiteral("/search")) + all.at(QStringLiteral("/ai")));
}

// Every route lets the window be made as narrow as the narrow form needs, from any width it
// was open at: no part of a wide page (the centring inset of a bar or a column) holds the window
// wider than 400 pixels, so the window system is never told a larger minimum, and a resize from
// a maximised window straight to 400 reaches 400.
TEST_F(ClickThroughTest, EveryRouteNarrowsTo400FromAWideWindow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    StateContainer container;
    std::unique_ptr<AppUnderTest> app = contentApp(dir, container);
    QList<Location> locations{{QStringLiteral("/settings"), {}}};
    for (const auto& [pattern, forPattern] : contentLocations()) {
        locations += forPattern;
    }
    // Wider than the 1200-pixel page column, so that the bars and columns centre themselves.
    constexpr int wide = 1600;
    app->app->resize(wide, 900);
    app->app->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->app.get()));
    for (const char* lang : {"tr", "en", "de"}) {
        waitFor(container.get(languageProvider).setLang(QString::fromLatin1(lang)));
        for (const Location& location : locations) {
            const std::string where =
                (QLatin1String(lang) + QLatin1Char(' ') + location.name()).toStdString();
            SCOPED_TRACE(where);
            app->app->resize(wide, 900);
            location.open(app->router(), app->app.get(), app->idle);
            ASSERT_EQ(app->app->width(), wide);
            EXPECT_LE(app->app->windowHandle()->minimumSize().width(), 400);
            expectNothingCutOrOutside(app->app.get(), where + " @" + std::to_string(wide));
            app->app->resize(400, 900);
            settle(app->idle);
            EXPECT_EQ(app->app->width(), 400);
            // In every language the bars keep their actions inside the narrow window, and what
            // the screen shows lies inside it, read whole.
            expectBarActionsInside(app->app.get(), where + " @400");
            expectNothingCutOrOutside(app->app.get(), where + " @400");
        }
    }
}

// The settings screen over the local back end, each width in a world of its own: content cached
// yesterday and a market catalogue to download; then the catalogue installed and a newer one
// published (Update, Remove).
TEST_F(ClickThroughTest, SettingsAndTheDialogsOfItsCards) {
    using namespace sync_test;
    for (const auto& [installed, width] : {std::pair{false, 1200}, std::pair{false, 400},
                                           std::pair{true, 1200}, std::pair{true, 400}}) {
        SCOPED_TRACE(std::string(installed ? "installed, " : "") + std::to_string(width));
        std::map<std::string, Effect> byClick;
        std::map<std::string, Effect> bySpace;
        for (const Mode mode : {Mode::click, Mode::space}) {
            World w;
            w.service.retryDelay = std::chrono::milliseconds(7);
            w.cachedAt("v1");
            w.folder.clock()->setNow(w.t0().addDays(1));
            w.publishMarket(QStringLiteral("m1"), {{marketKey, marketChunk("m1", 3)}});
            // The refresh dialog stays open after its success until the walk closes it.
            w.folder.clock()->holdDelaysOf(RefreshDialog::closeAfterSuccessMs);
            StateContainer container;
            ASSERT_NO_FATAL_FAILURE(sync_world::startOver(w, container));
            auto& catalog = container.get(contentCatalogProvider);
            waitFor(container.get(languageProvider).setLang(QStringLiteral("en")));
            waitFor(container.get(marketProductsEnabledProvider).setEnabled(true));
            auto& market = container.get(marketProductsDownloadProvider);
            ASSERT_TRUE(waitUntil([&] { return market.state().hasValue(); }));
            if (installed) {
                ASSERT_TRUE(waitFor(market.download(nullptr), 60000).success());
                ASSERT_TRUE(waitUntil([&] { return !market.state().loading; }, 60000));
                w.publishMarket(QStringLiteral("m2"), {{marketKey2, marketChunk("m2", 2)}});
            }
            AppUnderTest app;
            app.container = &container;
            // The settings' opening asks for a market update check: the card has its state once
            // that check has ended.
            app.idle = [&catalog, &market] {
                return !catalog.state().loading && !market.state().loading &&
                       !market.checkingForUpdate();
            };
            app.app = std::make_unique<CorvellApp>(container);
            walkLocations(app, mode, {{QStringLiteral("/settings"), {}}}, {width},
                          mode == Mode::click ? byClick : bySpace);
            app.app.reset();
            deleteDialogs();
            // The refresh dialogs' held closing delays end, so that nothing waits on.
            w.folder.clock()->advanceMs(RefreshDialog::closeAfterSuccessMs);
            QCoreApplication::processEvents();
            w.folder.clock()->stopHolding();
            AppTheme::applyToApplication(false);
        }
        expectSameEffects(byClick, bySpace);
    }
}

} // namespace ui_click_through_test
