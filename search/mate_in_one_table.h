#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "rules/tracked_board.h"

// Answers to "does White mate in one here", kept by position for one search. A slot holds one
// position; a new one pushes out whatever shared its slot, so an answer is found only for the very
// board it was stored with.
class MateInOneTable {
public:
    // A table of 2^sizeBits slots.
    explicit MateInOneTable(int sizeBits);

    std::optional<bool> find(const PositionKey& key) const;
    void store(const PositionKey& key, bool mates);

private:
    struct Slot {
        PositionKey key;
        bool used = false;
        bool mates = false;
    };

    std::size_t slotOf(const PositionKey& key) const;

    int sizeBits_;
    std::unique_ptr<Slot[]> slots_;
};
