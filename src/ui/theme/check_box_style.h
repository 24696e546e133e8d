#pragma once

#include <QProxyStyle>

// The application's style: the toolkit's own, with check boxes drawn in the theme's look (a
// rounded box with a clearly visible border in both themes; ticked, filled with the primary
// colour and a white tick). The theme comes from the palette the box is drawn with. Push
// buttons and check boxes take focus by Tab only, like the kit's buttons: the focus ring is for
// keyboard use and never follows a click (a focus handed over without a ring,
// kit::focusWithoutRing, shows none either until a key is pressed there).
class CheckBoxStyle : public QProxyStyle {
    Q_OBJECT
public:
    CheckBoxStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    using QProxyStyle::polish;
    void polish(QWidget* widget) override;

    // Puts the style on the application once.
    static void install();
};
