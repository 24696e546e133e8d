#pragma once

// The command line of the benches that run over a filled cache:
//   --cache DIR (the cache's data folder), --reps N (at least 1; 5 when absent), --label TEXT.

#include <QString>
#include <QStringList>

#include <algorithm>

struct CacheBenchOptions {
    QString root;
    QString label;
    int reps = 5;
};

inline CacheBenchOptions cacheBenchOptions(const QStringList& args) {
    CacheBenchOptions options;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QStringLiteral("--cache")) {
            options.root = args.at(i + 1);
        } else if (args.at(i) == QStringLiteral("--reps")) {
            options.reps = std::max(1, args.at(i + 1).toInt());
        } else if (args.at(i) == QStringLiteral("--label")) {
            options.label = args.at(i + 1);
        }
    }
    return options;
}
