#include "support/layout_checks.h"

#include "ui/kit/action_button.h"
#include "ui/kit/select_box.h"
#include "ui/kit/text_label.h"
#include "ui/widgets/linked_text.h"

#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace {

QString describe(const QWidget* widget) {
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') +
           widget->objectName();
}

// A page: a scroll area that fits its content to its width and never scrolls sideways. Any
// other scroll area (a chip strip sized to its chips, scrolled by arrows) may be wider inside.
bool isPage(const QScrollArea* area) {
    return area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && area->widgetResizable();
}

// Inside a scroll area whose content is wider on purpose.
bool insideSidewaysScroll(const QWidget* widget, const QWidget* root) {
    for (const QWidget* w = widget->parentWidget(); w && w != root; w = w->parentWidget()) {
        if (const auto* area = qobject_cast<const QScrollArea*>(w); area && !isPage(area)) {
            return true;
        }
    }
    return false;
}

// Whether any of the widget's width shows: each parent up to root shows its children only
// within its own width (a collapsed pill's buttons laid out past its edge are not seen).
bool shownAcross(const QWidget* widget, const QWidget* root) {
    int left = widget->mapTo(root, QPoint(0, 0)).x();
    int right = left + widget->width();
    for (const QWidget* w = widget->parentWidget(); w && w != root; w = w->parentWidget()) {
        const int x = w->mapTo(root, QPoint(0, 0)).x();
        left = std::max(left, x);
        right = std::min(right, x + w->width());
    }
    return right > left;
}

} // namespace

QStringList overflowingWidgets(QWidget* root) {
    QStringList problems;
    const int rootWidth = root->width();
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        // A window of its own (a drop-down's list, a menu) and what stands in it are measured
        // against their own window, not this one.
        if (!widget->isVisibleTo(root) || widget->window() != root->window() ||
            insideSidewaysScroll(widget, root) || !shownAcross(widget, root)) {
            continue;
        }
        if (auto* area = qobject_cast<QScrollArea*>(widget)) {
            if (isPage(area) && area->widget() &&
                area->widget()->width() > area->viewport()->width()) {
                problems.append(QStringLiteral("%1 content %2 px in a %3 px viewport")
                                    .arg(describe(area))
                                    .arg(area->widget()->width())
                                    .arg(area->viewport()->width()));
            }
            continue;
        }
        const QRect rect(widget->mapTo(root, QPoint(0, 0)), widget->size());
        if (rect.left() < -1 || rect.right() > rootWidth) {
            problems.append(QStringLiteral("%1 spans %2..%3 in a %4 px window")
                                .arg(describe(widget))
                                .arg(rect.left())
                                .arg(rect.right())
                                .arg(rootWidth));
            continue;
        }
        if (const auto* label = qobject_cast<const TextLabel*>(widget)) {
            // Wrapping labels show their whole text: a word cut with "…" is lost to the user.
            if (label->wrap() != TextLabel::Wrap::elide && label->maxLines() == 0 &&
                label->isElided()) {
                problems.append(describe(widget) + QStringLiteral(" is cut: ") +
                                label->shownLines().join(QLatin1Char('|')));
            } else if (label->hasHeightForWidth() &&
                       label->heightForWidth(label->width()) > label->height() + 1) {
                problems.append(QStringLiteral("%1 needs %2 px, has %3 px")
                                    .arg(describe(widget))
                                    .arg(label->heightForWidth(label->width()))
                                    .arg(label->height()));
            }
        } else if (const auto* linked = qobject_cast<const LinkedText*>(widget)) {
            if (linked->heightForWidth(linked->width()) > linked->height() + 1) {
                problems.append(QStringLiteral("%1 needs %2 px, has %3 px")
                                    .arg(describe(widget))
                                    .arg(linked->heightForWidth(linked->width()))
                                    .arg(linked->height()));
            }
        } else if (const auto* box = qobject_cast<const SelectBox*>(widget)) {
            // The chosen entry of a drop-down read whole: "mg/…" tells no unit.
            if (box->cutsShownText()) {
                problems.append(QStringLiteral("%1 is cut: \"%2\" at %3 px")
                                    .arg(describe(widget), box->shownText())
                                    .arg(box->width()));
            }
        } else if (const auto* button = qobject_cast<const ActionButton*>(widget)) {
            // A button's label read whole: "Cl…" tells no action.
            // Its lines break at blanks and after marks such as "/": blanks aside, they show the
            // whole label unless the last one is cut.
            static const QRegularExpression blanks(QStringLiteral("\\s+"));
            const QString shown = button->labelLines(button->width()).join(QLatin1Char(' '));
            if (!button->text().isEmpty() &&
                QString(shown).remove(blanks) != QString(button->text()).remove(blanks)) {
                problems.append(QStringLiteral("%1 is cut: \"%2\" of \"%3\"")
                                    .arg(describe(widget), shown, button->text()));
            }
        } else if (const auto* plain = qobject_cast<const QLabel*>(widget)) {
            if (!plain->text().isEmpty() && !plain->wordWrap() &&
                plain->minimumSizeHint().width() > plain->width() + 1) {
                problems.append(QStringLiteral("%1 \"%2\" needs %3 px, has %4 px")
                                    .arg(describe(widget), plain->text())
                                    .arg(plain->minimumSizeHint().width())
                                    .arg(plain->width()));
            }
        }
    }
    return problems;
}
