#include "search/mate_in_one_table.h"

#include <cstdint>

MateInOneTable::MateInOneTable(int sizeBits)
    : sizeBits_(sizeBits), slots_(std::make_unique<Slot[]>(std::size_t{1} << sizeBits)) {}

std::size_t MateInOneTable::slotOf(const PositionKey& key) const {
    // Odd multipliers spread every word over the high bits, which pick the slot.
    constexpr std::uint64_t mixers[5] = {0x9e3779b97f4a7c15, 0xc2b2ae3d27d4eb4f, 0x165667b19e3779f9,
                                         0xd6e8feb86659fd93, 0xff51afd7ed558ccd};
    std::uint64_t hash = 0;
    for (std::size_t i = 0; i < key.words.size(); ++i) hash = (hash ^ key.words[i]) * mixers[i];
    hash ^= hash >> 29;
    return sizeBits_ == 0 ? 0 : static_cast<std::size_t>((hash * mixers[0]) >> (64 - sizeBits_));
}

std::optional<bool> MateInOneTable::find(const PositionKey& key) const {
    const Slot& slot = slots_[slotOf(key)];
    if (!slot.used || !(slot.key == key)) return std::nullopt;
    return slot.mates;
}

void MateInOneTable::store(const PositionKey& key, bool mates) { slots_[slotOf(key)] = {key, true, mates}; }
