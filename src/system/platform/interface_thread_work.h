#pragma once

// Heavy steps of the content pipeline that ran on the interface thread, counted where they
// happen (a thread check and an atomic add: nothing a user would notice). Each of them belongs
// on a worker (worker_threads.h), so a count above zero names work that came back to the
// interface thread, on any machine, however fast or loaded it is; the stall tests read them.
//
//   chunk reads      cache entries read (CacheEntryReader::read)
//   chunk decodes    chunk texts decoded as JSON (content_sync_worker)
//   answer decodes   bodies of back-end answers decoded as JSON (remote_config_http)
//   file writes      files written by the local application files (LocalAppFiles)
//   bundle frees     lists of parsed content bundles freed (the bundles of a sync)

#include <QString>
#include <QtGlobal>

namespace interface_thread_work {

enum class Step { chunkRead, chunkDecode, answerDecode, fileWrite, bundleFree };

struct Counts {
    quint64 chunkReads = 0;
    quint64 chunkDecodes = 0;
    quint64 answerDecodes = 0;
    quint64 fileWrites = 0;
    quint64 bundleFrees = 0;
    quint64 bytes = 0; // what those steps read, decoded or wrote

    quint64 steps() const {
        return chunkReads + chunkDecodes + answerDecodes + fileWrites + bundleFrees;
    }
    // The steps counted since `earlier` was taken.
    Counts operator-(const Counts& earlier) const;
    bool operator==(const Counts&) const = default;
    // "2 chunk reads, 1 chunk decode; 3.1 MB"
    QString describe() const;
};

// Counts one step over `bytes` bytes when the caller runs on the interface thread; elsewhere
// nothing.
void note(Step step, qint64 bytes);

// Everything counted so far in this process.
Counts counts();

} // namespace interface_thread_work
