#pragma once

#include <QString>
#include <QStringList>

#include <QtGlobal>

// One clinical situation: the calculators worth running together for it and the content
// flowcharts that cover it. Its name is the text of "conditions.<conditionId>".
struct ClinicalCondition {
    QString conditionId;
    // Strong colour (icon, name, border of the tile), ARGB.
    quint32 color = 0;
    // Light background of the tile in the light theme, ARGB.
    quint32 lightColor = 0;
    // Name of an icon of the Material icon set ("local_fire_department_outlined").
    QString icon;
    // Registry ids of the calculators offered, in order.
    QStringList calcIds;
    // Ids of related content flowcharts, in order; a bundle may lack any of them.
    QStringList flowchartIds;
};
