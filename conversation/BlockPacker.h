// Compressing a conversation's sealed blocks on a thread of their own, off the GUI thread.
#pragma once

#include "conversation/BlockFilter.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// A sealed block on its way to being compressed, shared by its store and the packing thread.
// The store fills the first part and hands it over; from then on both only read it. The packing
// thread writes the second part and then sets done; the store reads that part only once it has
// seen done, and only then lets go of plain.
struct SealedBlock {
    QByteArray plain;
    // What the first line receives from the line before, and the lines that give (see LineJoins).
    QByteArray received;
    std::vector<std::pair<qsizetype, int>> givers;

    // plain compressed; empty when compressing did not make it smaller.
    QByteArray compressed;
    qsizetype shownLength = 0;
    std::unique_ptr<BlockFilter> filter;
    std::atomic<bool> done{false};
};

// One thread shared by every conversation, taking sealed blocks in the order they come.
class BlockPacker {
public:
    static BlockPacker& Shared();
    ~BlockPacker();
    BlockPacker(const BlockPacker&) = delete;
    BlockPacker& operator=(const BlockPacker&) = delete;

    void Pack(std::shared_ptr<SealedBlock> block);

private:
    BlockPacker();
    void Run(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::shared_ptr<SealedBlock>> waiting_;
    // Last: it starts once the rest exists, and stops first.
    std::jthread thread_;
};
