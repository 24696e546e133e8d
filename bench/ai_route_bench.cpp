// Local triage routing on the generated catalog (300 flowcharts, 60 wizards, the 80
// calculators as candidates; 2,000 drugs, 60 checklists and 30,000 market products around
// them). Timed against a baseline in the same run, interleaved with it, the ratio taken from the
// minimum of several repetitions of each (CPU time of this thread):
//   20 fixed questions, cache warm / one tokenising pass over the candidates' texts (<= 2)
//   the first question on a new catalog (the routing index and its tokens built)
//                                  / one tokenising pass over the candidates' texts (<= 2)
// Each figure is given as the smallest and the median of the repetitions.

#include "core/data/search_index.h"
#include "core/services/ai_route_ranking.h"
#include "spread.h"
#include "support/generated_catalog.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

namespace {

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Prints one ratio and its verdict; true when it is met.
bool line(const char* what, const Spread& a, const Spread& b) {
    const double ratio = a.min() / b.min();
    const bool met = ratio <= 2;
    std::printf("  %-36s min %9.3f ms / %9.3f ms = %5.2fx  median %5.2fx  (target <= 2x) %s\n",
                what, a.min() * 1e3, b.min() * 1e3, ratio, a.median() / b.median(),
                met ? "ok" : "OVER");
    return met;
}

double timed(const std::function<void()>& work) {
    const double start = cpuSeconds();
    work();
    return cpuSeconds() - start;
}

volatile qsizetype sink = 0;

struct Question {
    const char* text;
    const char* lang;
};

// As clinicians type them: Turkish with locative endings, English and German disease words,
// stop words, single words and longer descriptions.
const Question questions[] = {
    {"göğüs ağrısı olan hasta", "tr"},
    {"kalp yetmezliği", "tr"},
    {"böbreklerinde hasar ve hipertansiyon", "tr"},
    {"ateşli çocuk hastanede", "tr"},
    {"inme şüphesi", "tr"},
    {"akciğerde emboli", "tr"},
    {"nöbet geçiren hasta geldi", "tr"},
    {"karaciğer yetmezliği ve kanama", "tr"},
    {"patient with chest pain", "en"},
    {"pulmonary embolism", "en"},
    {"atrial fibrillation anticoagulation", "en"},
    {"heart score", "en"},
    {"renal failure dose", "en"},
    {"approach to the febrile patient", "en"},
    {"acute abdominal pain", "en"},
    {"wells", "en"},
    {"Schlaganfall", "de"},
    {"Herzinsuffizienz mit Fieber", "de"},
    {"Lungenembolie Verdacht", "de"},
    {"Vorhofflimmern und Blutung", "de"},
};

} // namespace

int main() {
    const double startBuild = cpuSeconds();
    auto catalog = std::make_shared<const ContentCatalog>(generated_catalog::make({}));
    std::printf("catalog: %lld calculators, %lld flowcharts, %lld wizards (generated in %.1f s)\n",
                qlonglong(catalog->calculators().size()), qlonglong(catalog->flowcharts().size()),
                qlonglong(catalog->wizards().size()), cpuSeconds() - startBuild);
    constexpr int repetitions = 7;

    // The candidates' texts as the tokens are taken from them, in Turkish.
    const QString tr = QStringLiteral("tr");
    const auto routing = ai_route::routingFor(catalog);
    const std::shared_ptr<const SearchIndex> index = routing->index(7);
    struct Texts {
        QString title;
        QString subtitle;
        QString blob;
        QStringList phrases;
    };
    std::vector<Texts> texts;
    qsizetype characters = 0;
    for (const SearchIndexEntry& entry : *index) {
        texts.push_back({entry.title(tr), entry.subtitle(tr), QString::fromLatin1(entry.blob()),
                         routing->priorityTerms(entry, tr)});
        characters += entry.title(tr).size() + entry.subtitle(tr).size() + entry.blob().size();
        for (const QString& phrase : texts.back().phrases) {
            characters += phrase.size();
        }
    }
    const auto tokenisingPass = [&] {
        for (const Texts& t : texts) {
            sink = sink + ai_route::meaningfulTokens(t.title, tr).size() +
                   ai_route::meaningfulTokens(t.subtitle, tr).size() +
                   ai_route::meaningfulTokensOfNormalized(t.blob, tr).size();
            for (const QString& phrase : t.phrases) {
                sink = sink + ai_route::meaningfulTokens(phrase, tr).size();
            }
        }
    };
    const auto askAll = [&] {
        for (const Question& question : questions) {
            sink = sink + ai_route::localFallback(std::nullopt, catalog,
                                                  QString::fromLatin1(question.lang),
                                                  QString::fromUtf8(question.text))
                              .size();
        }
    };

    // Cold: each repetition on a fresh copy of the catalog, so nothing is cached for it.
    Spread cold, coldBaseline, warm, baseline;
    for (int r = 0; r < 5; ++r) {
        auto fresh = std::make_shared<const ContentCatalog>(*catalog);
        cold.take(timed([&] {
            sink = sink + ai_route::localFallback(std::nullopt, fresh, tr,
                                                  QString::fromUtf8(questions[0].text))
                              .size();
        }));
        coldBaseline.take(timed(tokenisingPass));
    }

    askAll(); // warms the cache in every language asked
    for (int r = 0; r < repetitions; ++r) {
        warm.take(timed(askAll));
        baseline.take(timed(tokenisingPass));
    }

    std::printf("\nratios (interleaved repetitions, CPU time):\n");
    std::printf("  (candidates: %lld, %.2f M characters of text)\n", qlonglong(index->size()),
                double(characters) / 1e6);
    const bool warmMet = line("20 questions, cache warm", warm, baseline);
    const bool coldMet = line("first question on a new catalog", cold, coldBaseline);

    // What the questions found, to show that they route somewhere.
    std::printf("\nbest matches:\n");
    for (const Question& question : questions) {
        const QList<AiRouteMatch> matches =
            ai_route::localFallback(std::nullopt, catalog, QString::fromLatin1(question.lang),
                                    QString::fromUtf8(question.text));
        std::printf("  %-40s %s %s\n", question.text,
                    matches.isEmpty() ? "-" : qPrintable(matches.first().route),
                    matches.isEmpty()
                        ? ""
                        : qPrintable(QString::number(matches.first().confidence, 'f', 2)));
    }
    std::printf("\n%s\n", warmMet && coldMet ? "all targets met" : "some targets missed");
    return 0;
}
