/*
 * Joins the source root fixed at build time with `relative`.
 */
#include "support/source_files.h"

QString sourceFilePath(const QString& relative) {
    return QStringLiteral(CORVELL_SOURCE_DIR "/") + relative;
}
