// Every text the calculators write, in all three languages, against a recorded snapshot: a
// change to how the computes pick their Turkish, English and German texts must not change what
// any of them shows.
//
// Each calculator runs over a fixed set of inputs: the empty form, every candidate value of
// each field on its own, and a few hundred mixed forms from a seeded generator. The fixture holds,
// per calculator and language, every distinct result line with its digits masked (so the texts
// stay readable and the file small), and one digest of the exact, ordered results of every run.
//
// After a deliberate change of calculator texts, write the fixture again with
//   CORVELL_WRITE_CALCULATOR_TEXTS=1 core_tests --gtest_filter='CalculatorTexts.*'
// and review its diff.

#include "calc_test_support.h"
#include "core/data/all_calculators.h"
#include "core/models/calculator.h"
#include "support/source_files.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <exception>

namespace core_calc_calc_texts_snapshot_test {

namespace {

const char* const kFixture = "tests/core/calc/fixtures/calculator_texts.txt";
const QDate kToday(2026, 6, 15);
const QStringList kLanguages{QStringLiteral("tr"), QStringLiteral("en"), QStringLiteral("de")};

// A small deterministic generator (the standard distributions differ between libraries).
class Seeded {
public:
    explicit Seeded(const QString& text) {
        for (const QChar ch : text) {
            m_state = (m_state ^ ch.unicode()) * 1099511628211ULL;
        }
    }
    std::uint64_t next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    qsizetype below(qsizetype n) { return static_cast<qsizetype>(next() % std::uint64_t(n)); }

private:
    std::uint64_t m_state = 14695981039346656037ULL;
};

// The values a field is tried with; an absent value is tried by leaving the key out.
QList<CalcValue> candidates(const CalculatorField& field) {
    QList<CalcValue> out;
    switch (field.type) {
    case FieldType::number: {
        QList<double> numbers{0, 1, 3, 8, 20, 45, 70, 100, 140, 200, 400};
        if (field.min && field.max) {
            for (const double t : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) {
                numbers << *field.min + (*field.max - *field.min) * t;
            }
            numbers << *field.min - 1 << *field.max + 1;
        }
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        for (const double number : numbers) {
            out << CalcValue(number);
        }
        break;
    }
    case FieldType::select:
    case FieldType::select3:
        out = field.options;
        out << CalcValue::none();
        break;
    case FieldType::checkbox:
        out << CalcValue(true) << CalcValue(false);
        break;
    case FieldType::date:
        for (const int days : {0, 7, 30, 60, 90, 140, 200, 260, 280, 300, 400, -10, -60, -200}) {
            out << CalcValue(kToday.addDays(-days).toString(QStringLiteral("yyyy-MM-dd")));
        }
        break;
    }
    return out;
}

QList<CalcValues> inputsOf(const Calculator& calculator) {
    QList<QList<CalcValue>> perField;
    for (const CalculatorField& field : calculator.fields) {
        perField << candidates(field);
    }
    Seeded random(calculator.id);
    const auto mixed = [&](qsizetype absentOneIn) {
        CalcValues values;
        for (qsizetype i = 0; i < calculator.fields.size(); ++i) {
            if (random.below(absentOneIn) != 0) {
                values.insert(calculator.fields[i].key,
                              perField[i][random.below(perField[i].size())]);
            }
        }
        return values;
    };

    QList<CalcValues> inputs{CalcValues{}};
    for (qsizetype i = 0; i < calculator.fields.size(); ++i) {
        for (const CalcValue& value : perField[i]) {
            CalcValues alone{{calculator.fields[i].key, value}};
            CalcValues inFullForm = mixed(1000000);
            inFullForm.insert(calculator.fields[i].key, value);
            inputs << alone << inFullForm;
        }
    }
    for (int i = 0; i < 200; ++i) {
        inputs << mixed(8);
    }
    return inputs;
}

QString lineOf(const QString& lang, const ComputeOutcome& outcome) {
    const CalculatorResult& r = outcome.result;
    QString line = QStringList{lang,
                               r.value,
                               r.unit,
                               r.label,
                               QString::fromLatin1(sevName(r.sevClass)),
                               r.interpretation,
                               outcome.inputRejected ? QStringLiteral("rejected") : QString()}
                       .join(QLatin1Char('\t'));
    line.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return line;
}

// The snapshot of every calculator, in registry order.
QString snapshot() {
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    QString out;
    for (const CalculatorPtr& calculator : allCalculators()) {
        QCryptographicHash digest(QCryptographicHash::Sha256);
        QStringList masked;
        QSet<QString> seen;
        for (const CalcValues& values : inputsOf(*calculator)) {
            for (const QString& lang : kLanguages) {
                QString line;
                try {
                    line = lineOf(
                        lang, calculator->compute.evaluate(values, ComputeContext{lang, kToday}));
                } catch (const std::exception& error) {
                    // The screen shows its error notice for these.
                    line = lang + QStringLiteral("\traises\t") + QString::fromUtf8(error.what());
                }
                digest.addData(line.toUtf8());
                digest.addData(QByteArrayView("\n"));
                QString mask = line;
                mask.replace(digits, QStringLiteral("#"));
                if (!seen.contains(mask)) {
                    seen.insert(mask);
                    masked << mask;
                }
            }
        }
        std::sort(masked.begin(), masked.end());
        out += QStringLiteral("## %1 %2\n")
                   .arg(calculator->id, QString::fromLatin1(digest.result().toHex()));
        out += masked.join(QLatin1Char('\n'));
        out += QLatin1Char('\n');
    }
    return out;
}

// The calculator blocks of a snapshot by their heading line ("## id digest").
QMap<QString, QString> blocksOf(const QString& text) {
    QMap<QString, QString> blocks;
    QString id;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("## "))) {
            id = line.mid(3).section(QLatin1Char(' '), 0, 0);
        }
        blocks[id] += line + QLatin1Char('\n');
    }
    return blocks;
}

} // namespace

TEST(CalculatorTexts, EveryCalculatorWritesTheRecordedTextsInAllThreeLanguages) {
    const QString now = snapshot();
    QFile file(sourceFilePath(QString::fromLatin1(kFixture)));
    if (qEnvironmentVariableIsSet("CORVELL_WRITE_CALCULATOR_TEXTS")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(now.toUtf8());
        GTEST_SKIP() << "wrote " << kFixture;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kFixture;
    const QString recorded = QString::fromUtf8(file.readAll());
    const QMap<QString, QString> expected = blocksOf(recorded);
    const QMap<QString, QString> actual = blocksOf(now);
    EXPECT_EQ(expected.keys(), actual.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        EXPECT_EQ(it.value().toStdString(), actual.value(it.key()).toStdString())
            << "calculator " << it.key().toStdString();
    }
}

} // namespace core_calc_calc_texts_snapshot_test
