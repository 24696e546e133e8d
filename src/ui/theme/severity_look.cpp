/*
 * Derives a severity panel's colours from the class's strong and light colours and the theme.
 */
#include "ui/theme/severity_look.h"

#include "ui/theme/app_theme.h"

SeverityLook severityLook(SevClass sevClass, const AppTheme& theme) {
    const SevColors colors = sevColors(sevClass);
    SeverityLook look;
    look.strong = QColor::fromRgba(colors.strong);
    look.fill = theme.isDark
                    ? AppTheme::over(AppTheme::withOpacity(look.strong, 0.15), theme.pageBackground)
                    : QColor::fromRgba(colors.light);
    look.border = AppTheme::withOpacity(look.strong, 0.35);
    // The fill must be set by now, since the text's contrast is measured against it.
    look.text = theme.readableOn(look.strong, look.fill);
    return look;
}
