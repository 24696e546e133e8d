#pragma once

#include "core/data/unit_conversion_data.h"
#include "ui/screens/screen_scaffold.h"

#include <QPointer>
#include <QString>

#include <optional>

class QLineEdit;
class QVBoxLayout;
class SelectBox;

// The screen of "/unit-converter": a category bar, the substance card with its picker, the
// value field with the unit menu, and one result tile per other unit of the substance, each
// with a copy button. It works offline from the built-in table; nothing is stored, so every
// opening starts on glucose in mg/dL with an empty field.
//
// The typed text survives changes of category, substance and unit, and a change of language
// or theme; typing updates only the result tiles, so the field keeps its focus and cursor.
class UnitConverterScreen : public ScreenScaffold {
    Q_OBJECT
public:
    static constexpr int categoryBarHeight = 52;
    static constexpr int contentMaxWidth = 900;
    static constexpr int copiedMs = 1500;

    UnitConverterScreen(StateContainer& container, Router& router, QWidget* parent = nullptr);

    // The state, for tests.
    QString categoryId() const { return m_categoryId; }
    const SubstanceDef& substance() const;
    QString unitId() const { return m_unitId; }
    QString valueText() const { return m_text; }

    // The state operations: each sets its part, clears the results and recalculates.
    void selectCategory(const QString& categoryId);
    void selectSubstance(const QString& substanceId);
    void selectUnit(const QString& unitId);
    // Opens the substance picker sheet.
    void showSubstancePicker();

protected:
    void fill() override;

private:
    void recalculate();
    QWidget* makeCategoryBar();
    QWidget* makeSubstanceCard();
    QWidget* makeInputRow();

    QString m_categoryId = QStringLiteral("all");
    QString m_substanceId;
    QString m_unitId;
    QString m_text;
    // The category the bar showed selected last time, where its chips' look starts from.
    QString m_shownCategoryId;
    QPointer<QLineEdit> m_field;
    QPointer<SelectBox> m_unitMenu;
    QPointer<QWidget> m_results;
    QVBoxLayout* m_resultsLayout = nullptr;
};
