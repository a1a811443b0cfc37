// An index from keys to positions in a list that its owner keeps, for the lists of a conversion
// that grow to hundreds of thousands of entries (shape ids, object entries, bookmarks). A key is
// any type that std::hash takes: a string view, a number.
//
// The keys stay in the list: a slot holds only a hash and a position, and the slots lie side by
// side (open addressing, linear probing). A search reads one slot and the one entry it names,
// where a map of nodes reads a bucket, the node before and the node itself, each somewhere else
// in the heap: at that size every one of those reads misses the cache, and the misses grow
// faster than the list does. Adding allocates nothing but the slots themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);

template <class Key> class PositionIndex
{
public:
    static constexpr std::size_t kNone = kNoPosition;

    // Empty again; the slots are given back, so that an index that was large costs nothing
    // to empty and to use afterwards.
    void Clear()
    {
        std::vector<Slot>().swap(slots_);
        count_ = 0;
    }
    std::size_t Size() const { return count_; }

    // The position held for the key, or kNone. keyAt(position) gives the key of a position that
    // the index holds.
    template <class KeyAt> std::size_t Find(const Key& key, const KeyAt& keyAt) const
    {
        if (count_ == 0)
            return kNone;
        const Slot& slot = slots_[Probe(key, keyAt)];
        return slot.position == 0 ? kNone : slot.position - 1;
    }

    // Holds `position` for the key unless the key has one already; gives the position that the
    // key has afterwards, and whether it was added.
    template <class KeyAt>
    std::pair<std::size_t, bool> Add(const Key& key, std::size_t position, const KeyAt& keyAt)
    {
        if (2 * (count_ + 1) > slots_.size())
            Grow();
        const std::size_t index = Probe(key, keyAt);
        Slot& slot = slots_[index];
        if (slot.position != 0)
            return {slot.position - 1, false};
        slot = {Hash(key), static_cast<std::uint32_t>(position + 1)};
        ++count_;
        return {position, true};
    }

    // The key, which the index holds, stands at another position, whose key is the same.
    template <class KeyAt> void Move(const Key& key, std::size_t position, const KeyAt& keyAt)
    {
        Slot& slot = slots_[Probe(key, keyAt)];
        if (slot.position != 0)
            slot.position = static_cast<std::uint32_t>(position + 1);
    }

private:
    struct Slot
    {
        std::uint32_t hash = 0;
        std::uint32_t position = 0; // 1-based; 0 for an empty slot
    };

    // The standard hash of a number is the number: its high bits are mixed into the low ones
    // that pick a slot, so that ids spaced by a power of two do not share one run of slots.
    static std::uint32_t Hash(const Key& key)
    {
        const std::uint64_t hash = static_cast<std::uint64_t>(std::hash<Key>{}(key)) * 0x9E3779B97F4A7C15u;
        return static_cast<std::uint32_t>(hash >> 32);
    }
    std::size_t Mask() const { return slots_.size() - 1; }

    // The slot that holds the key, or the empty one where it would go; there are slots.
    template <class KeyAt> std::size_t Probe(const Key& key, const KeyAt& keyAt) const
    {
        const std::uint32_t hash = Hash(key);
        for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
            const Slot& slot = slots_[i];
            if (slot.position == 0 || (slot.hash == hash && keyAt(std::size_t{slot.position - 1}) == key))
                return i;
        }
    }

    // Twice as many slots, each hash placed again; the keys are not read.
    void Grow()
    {
        std::vector<Slot> old(slots_.empty() ? 16 : 2 * slots_.size());
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.position == 0)
                continue;
            std::size_t i = slot.hash & Mask();
            while (slots_[i].position != 0)
                i = (i + 1) & Mask();
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_; // a power of two of them, at most half used
    std::size_t count_ = 0;
};
