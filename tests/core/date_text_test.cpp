/*
 * Checks that the language code decides both how a date is written and on which day the week
 * starts.
 */
#include "core/text/date_text.h"

#include <gtest/gtest.h>

namespace core_date_text_test {

TEST(DateText, EachLanguageWritesItsOwnForm) {
    struct Case {
        const char* lang;
        QDate date;
        const char* shown;
        Qt::DayOfWeek firstDay;
    };
    // 5 January 2026 is 01/05/2026 in English and 05.01.2026 in German. An invalid date gives an
    // empty text, while the first weekday still follows the language.
    const Case cases[] = {
        {"en", QDate(2027, 6, 17), "06/17/2027", Qt::Sunday},
        {"tr", QDate(2027, 6, 17), "17.06.2027", Qt::Monday},
        {"de", QDate(2027, 6, 17), "17.06.2027", Qt::Monday},
        // Day and month with leading zeros, so day-first and month-first never look alike.
        {"en", QDate(2026, 1, 5), "01/05/2026", Qt::Sunday},
        {"de", QDate(2026, 1, 5), "05.01.2026", Qt::Monday},
        {"en", QDate(), "", Qt::Sunday},
    };
    for (const Case& c : cases) {
        const QString lang = QString::fromLatin1(c.lang);
        EXPECT_EQ(date_text::shortDate(c.date, lang), QString::fromLatin1(c.shown)) << c.lang;
        EXPECT_EQ(date_text::firstDayOfWeek(lang), c.firstDay) << c.lang;
    }
}

} // namespace core_date_text_test
