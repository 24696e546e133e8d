#include "support/layout_checks.h"

#include "ui/kit/text_label.h"
#include "ui/widgets/linked_text.h"

#include <QLabel>
#include <QScrollArea>
#include <QWidget>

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

} // namespace

QStringList overflowingWidgets(QWidget* root) {
    QStringList problems;
    const int rootWidth = root->width();
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root) || widget->isWindow() ||
            insideSidewaysScroll(widget, root)) {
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
