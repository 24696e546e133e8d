// Text reads on what it is drawn on: every text of the screens, in both themes, reaches 4.5:1
// against the background under it, whatever accent colour it is given (results in their
// severity colours, section and card accents, links). The background is taken from the screen
// as drawn: the colour most of the text's box shows.

#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/favorites_provider.h"
#include "ui/app_router.h"
#include "ui/kit/text_label.h"
#include "ui/router.h"
#include "ui/screens/calculator_screen.h"
#include "ui/widgets/accent_icon_button.h"
#include "ui/widgets/calc_form.h"

#include "app_view_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>

#include <optional>

namespace ui_text_contrast_test {

namespace {

// The colour that covers most of the box in the picture.
QColor groundOf(const QImage& picture, const QRect& box) {
    QHash<QRgb, int> counts;
    const QRect inside = box.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            ++counts[picture.pixel(x, y) | 0xFF000000u];
        }
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}

class TextContrastTest : public AppViewFixture {
protected:
    QWidget* show(const QString& path, int width) {
        m_router->go(path);
        m_view->resize(width, 1400);
        m_view->show();
        settleEvents();
        return currentPage();
    }
    // Types the values into the calculator's number fields (by key) and waits for the result.
    void enter(const QList<std::pair<QString, QString>>& values) {
        for (const auto& [key, text] : values) {
            for (QWidget* child : m_view->findChildren<QWidget*>()) {
                if (child->property("fieldKey").toString() == key && child->isVisible()) {
                    if (auto* edit = child->findChild<QLineEdit*>()) {
                        edit->setText(text);
                    }
                }
            }
        }
        ASSERT_TRUE(waitForAnimations()); // the result fades in
        settleEvents();
    }

    // Every text on screen in an accent colour that reads below 4.5:1 against its ground:
    // "text (colour on ground, ratio)". Labels give their colour; for a button that paints its
    // own text the strongest colour it draws stands for its text. `accentTexts` counts the
    // accent texts looked at.
    QStringList unreadable(int* accentTexts = nullptr) const {
        const QImage picture = m_view->grab().toImage();
        QStringList found;
        int accents = 0;
        const auto check = [&](QWidget* widget, const QString& text, std::optional<QColor> ink) {
            if (text.trimmed().isEmpty() || !widget->isVisible() || widget->width() < 2 ||
                widget->height() < 2 || isIconFont(widget)) {
                return;
            }
            // Only what shows whole: a text cut by the page's edge is looked at once scrolled.
            if (widget->visibleRegion().boundingRect() != widget->rect()) {
                return;
            }
            const QRect box(widget->mapTo(m_view.get(), QPoint(0, 0)), widget->size());
            if (!picture.rect().contains(box)) {
                return;
            }
            const QColor ground = groundOf(picture, box);
            const QColor shown =
                ink ? AppTheme::over(*ink, ground) : strongestInk(picture, box, ground);
            if (!isAccent(shown)) {
                return;
            }
            ++accents;
            const double ratio = AppTheme::contrastRatio(shown, ground);
            if (ratio < 4.5) {
                found << QStringLiteral("\"%1\" %2#%3 (%4 on %5, %6:1)")
                             .arg(text.left(40),
                                  QString::fromLatin1(widget->metaObject()->className()),
                                  widget->objectName(), shown.name(), ground.name())
                             .arg(ratio, 0, 'f', 2);
            }
        };
        for (TextLabel* label : m_view->findChildren<TextLabel*>()) {
            check(label, label->text(), label->color());
        }
        for (QLabel* label : m_view->findChildren<QLabel*>()) {
            if (label->pixmap().isNull() && label->textFormat() != Qt::RichText) {
                check(label, label->text(), label->palette().color(label->foregroundRole()));
            }
        }
        for (QAbstractButton* button : m_view->findChildren<QAbstractButton*>()) {
            // Icon buttons draw no text; their name is for tool tips and assistive tools.
            if (!qobject_cast<AccentIconButton*>(button)) {
                check(button, button->text(), std::nullopt);
            }
        }
        if (accentTexts) {
            *accentTexts = accents;
        }
        return found;
    }

    // The contrast of one text as drawn, after scrolling it into view: the colour it is given
    // laid over the colour most of its box shows. Nothing when no shown text matches; `match`
    // is the text itself or "#" and an object name.
    std::optional<std::pair<double, QString>> drawnContrast(const QString& match) const {
        QWidget* found = nullptr;
        QColor ink;
        QString text;
        const auto matches = [&](QWidget* widget, const QString& shown) {
            return widget->isVisible() &&
                   (match.startsWith(QLatin1Char('#')) ? widget->objectName() == match.mid(1)
                                                       : shown == match);
        };
        for (TextLabel* label : m_view->findChildren<TextLabel*>()) {
            if (!found && matches(label, label->text())) {
                found = label;
                ink = label->color();
                text = label->text();
            }
        }
        for (QLabel* label : m_view->findChildren<QLabel*>()) {
            if (!found && matches(label, label->text())) {
                found = label;
                ink = label->palette().color(label->foregroundRole());
                text = label->text();
            }
        }
        if (!found) {
            return std::nullopt;
        }
        for (QWidget* w = found->parentWidget(); w; w = w->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
                scroll->ensureWidgetVisible(found, 0, 0);
                QCoreApplication::processEvents();
                break;
            }
        }
        const QImage picture = m_view->grab().toImage();
        const QRect box(found->mapTo(m_view.get(), QPoint(0, 0)), found->size());
        const QColor ground = groundOf(picture, box);
        const QColor shown = AppTheme::over(ink, ground);
        return std::make_pair(
            AppTheme::contrastRatio(shown, ground),
            QStringLiteral("\"%1\" (%2 on %3)").arg(text.left(40), shown.name(), ground.name()));
    }

    // Texts in a hue of their own: not the greys and near-whites of body text.
    static bool isAccent(const QColor& color) {
        return color.hslSaturationF() > 0.3 && color.lightnessF() > 0.08 &&
               color.lightnessF() < 0.92;
    }
    static bool isIconFont(const QWidget* widget) {
        return widget->font().family().contains(QLatin1String("Material"), Qt::CaseInsensitive);
    }
    // The drawn colour of the box that stands out most from its ground.
    static QColor strongestInk(const QImage& picture, const QRect& box, const QColor& ground) {
        QColor best = ground;
        double most = 1;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor pixel = QColor::fromRgb(picture.pixel(x, y));
                const double ratio = AppTheme::contrastRatio(pixel, ground);
                if (ratio > most) {
                    most = ratio;
                    best = pixel;
                }
            }
        }
        return best;
    }
};

} // namespace

TEST_F(TextContrastTest, EveryTextReadsOnItsGroundInBothThemes) {
    struct Case {
        const char* path;
        QList<std::pair<QString, QString>> values; // typed into number fields
        const char* what;
    };
    const QList<Case> cases = {
        {"/", {}, "home"},
        {"/settings", {}, "settings"},
        {"/calc/bmi", {}, "untouched form"},
        {"/calc/bmi", {{"weight", "70"}}, "incomplete input (amber)"},
        {"/calc/bmi", {{"weight", "70"}, {"height", "175"}}, "normal result (green)"},
        {"/calc/bmi", {{"weight", "150"}, {"height", "160"}}, "severe result (red)"},
        {"/calc/map", {{"sbp", "60"}, {"dbp", "30"}}, "critical result"},
        {"/calc/wells_pe", {}, "criteria"},
    };
    for (const bool dark : {false, true}) {
        setDark(dark);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (dark ? " dark" : " light"));
            show(QString::fromLatin1(c.path), 900);
            enter(c.values);
            int accents = 0;
            const QStringList found = unreadable(&accents);
            EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1String("\n")).toStdString();
            EXPECT_GT(accents, 0) << "no accent text looked at";
        }
    }
}

TEST_F(TextContrastTest, MutedGreyTextsReadOnTheirGroundInBothThemes) {
    // Small print, hints and labels in the theme's muted grey, as drawn where they stand.
    struct Case {
        const char* path;
        QStringList texts; // a text as shown, or "#" and the label's object name
    };
    const QList<Case> cases = {
        {"/calc/map",
         {i18n::t(QStringLiteral("ui.reference"), QStringLiteral("en")) + QStringLiteral(": "),
          i18n::t(QStringLiteral("ui.standardFormula"), QStringLiteral("en")),
          QStringLiteral("#emptyResultTitle"), QStringLiteral("#emptyResultText"),
          QStringLiteral("#footerDisclaimer"), QStringLiteral("#footerText"),
          QStringLiteral("#footerFallback")}},
    };
    for (const bool dark : {false, true}) {
        setDark(dark);
        for (const Case& c : cases) {
            show(QString::fromLatin1(c.path), 900);
            for (const QString& text : c.texts) {
                SCOPED_TRACE(text.toStdString() + (dark ? " dark" : " light"));
                const auto contrast = drawnContrast(text);
                ASSERT_TRUE(contrast.has_value()) << "not shown";
                EXPECT_GE(contrast->first, 4.5)
                    << contrast->second.toStdString() << " " << contrast->first << ":1";
            }
        }
    }
}

} // namespace ui_text_contrast_test
