/*
 * Tallies heavy steps and their bytes for the whole process, ignoring calls from other threads.
 * The totals only grow, so a caller takes a snapshot before and after some work and subtracts the
 * two.
 */
#include "system/platform/interface_thread_work.h"

#include "system/platform/worker_threads.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <atomic>

namespace interface_thread_work {

namespace {

// Must match the number of Step values, which index the array; a sixth would write past its end.
constexpr std::size_t stepKinds = 5;
std::array<std::atomic<quint64>, stepKinds> stepCounts{};
std::atomic<quint64> byteCount{0};

} // namespace

void note(Step step, qint64 bytes) {
    if (!worker_threads::onInterfaceThread()) {
        return;
    }
    stepCounts[std::size_t(step)].fetch_add(1, std::memory_order_relaxed);
    // A negative size adds 0; cast unclamped, -1 would wrap and take one byte off the total.
    byteCount.fetch_add(quint64(std::max<qint64>(bytes, 0)), std::memory_order_relaxed);
}

Counts counts() {
    const auto of = [](Step step) {
        return stepCounts[std::size_t(step)].load(std::memory_order_relaxed);
    };
    // Filled by position, so this order must follow the fields of Counts.
    return Counts{of(Step::chunkRead),    of(Step::chunkDecode),
                  of(Step::answerDecode), of(Step::fileWrite),
                  of(Step::bundleFree),   byteCount.load(std::memory_order_relaxed)};
}

Counts Counts::operator-(const Counts& earlier) const {
    // The fields are unsigned, so swapped operands wrap to huge counts instead of going negative.
    return Counts{chunkReads - earlier.chunkReads,       chunkDecodes - earlier.chunkDecodes,
                  answerDecodes - earlier.answerDecodes, fileWrites - earlier.fileWrites,
                  bundleFrees - earlier.bundleFrees,     bytes - earlier.bytes};
}

QString Counts::describe() const {
    QStringList parts;
    const auto add = [&parts](quint64 count, const char* what) {
        if (count > 0) {
            parts.append(QString::number(count) + u' ' + QString::fromLatin1(what) +
                         (count == 1 ? QString() : QStringLiteral("s")));
        }
    };
    add(chunkReads, "chunk read");
    add(chunkDecodes, "chunk decode");
    add(answerDecodes, "answer decode");
    add(fileWrites, "file write");
    add(bundleFrees, "bundle list free");
    if (parts.isEmpty()) {
        return QStringLiteral("nothing");
    }
    // Decimal megabytes: 3100000 bytes give "3.1 MB".
    return parts.join(QStringLiteral(", ")) + QStringLiteral("; ") +
           QString::number(double(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB");
}

} // namespace interface_thread_work
