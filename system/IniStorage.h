#pragma once
// Internal to system/IniFile.cpp: the storage engine under the ini documents. Pools of objects that never
// move, one open-addressing hash index over (section, key) and section names, the key hash that mixes the
// section in, and the byte counting that sizes a load before it parses. No locks: a document is used by
// one thread at a time.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <vector>

namespace System::IniStorage {

// Blocks of objects that never move. Every slot below a block's `used` mark holds a constructed object
// (live or recycled); all of them are destroyed with the pool.
template <typename T>
class Pool {
public:
    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool() {
        for (Block& block : blocks_) {
            for (std::size_t i = 0; i < block.used; ++i) block.items[i].~T();
            ::operator delete(static_cast<void*>(block.items), std::align_val_t(alignof(T)));
        }
    }

    // Makes room for about n more objects in as few blocks as the block limit allows. Blocks stay small
    // enough for the allocator to reuse freed memory instead of mapping fresh pages for every document.
    void reserve(std::size_t n) {
        const std::size_t left = blocks_.empty() ? 0 : blocks_.back().capacity - blocks_.back().used;
        if (left >= n || left >= kMaxBlock) return;
        addBlock(std::clamp(std::max(n, nextBlockSize()), kMinBlock, kMaxBlock));
    }

    // A recycled object, or a new one made by construct(memory) (which returns the object); the caller
    // sets its fields either way.
    template <typename Construct>
    T* take(Construct&& construct) {
        if (!free_.empty()) {
            T* item = free_.back();
            free_.pop_back();
            return item;
        }
        if (blocks_.empty() || blocks_.back().used == blocks_.back().capacity) addBlock(nextBlockSize());
        Block& block = blocks_.back();
        T* item = construct(static_cast<void*>(&block.items[block.used]));
        ++block.used;
        return item;
    }

    void recycle(T* item) { free_.push_back(item); }

    // The object of the pool whose member (found by `member`) is at address p, or null.
    template <typename Member>
    T* owner(const void* p, Member member) const {
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        for (const Block& block : blocks_) {
            const auto start = reinterpret_cast<std::uintptr_t>(block.items);
            const auto stop = start + block.used * sizeof(T);
            if (address < start || address >= stop) continue;
            T* item = &block.items[(address - start) / sizeof(T)];
            return static_cast<const void*>(member(item)) == p ? item : nullptr;
        }
        return nullptr;
    }

private:
    static constexpr std::size_t kMinBlock = 64;
    static constexpr std::size_t kMaxBlock = (4u << 20) / sizeof(T);

    std::size_t nextBlockSize() const {
        return blocks_.empty() ? kMinBlock : std::min(blocks_.back().capacity * 2, kMaxBlock);
    }

    struct Block {
        T* items;
        std::size_t used;
        std::size_t capacity;
    };

    void addBlock(std::size_t capacity) {
        void* memory = ::operator new(capacity * sizeof(T), std::align_val_t(alignof(T)));
        blocks_.push_back({static_cast<T*>(memory), 0, capacity});
    }

    std::vector<Block> blocks_;
    std::vector<T*> free_;
};

// Open-addressing hash index of pointers; the caller's match function compares keys. Linear probing
// with tombstones (sections can be erased).
class HashIndex {
public:
    std::size_t size() const noexcept { return count_; }

    template <typename Match>
    void* find(std::uint64_t hash, Match&& match) const {
        if (slots_.empty()) return nullptr;
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.item == nullptr) return nullptr;
            if (slot.item != tombstone() && slot.hash == hash && match(slot.item)) return slot.item;
        }
    }

    // The key must be absent.
    void insert(std::uint64_t hash, void* item) {
        if ((used_ + 1) * 4 > slots_.size() * 3) rehash(std::max<std::size_t>(count_ * 2, 8));
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (slot.item == nullptr || slot.item == tombstone()) {
                if (slot.item == nullptr) ++used_;
                slot = {hash, item};
                ++count_;
                return;
            }
        }
    }

    void erase(std::uint64_t hash, const void* item) {
        if (slots_.empty()) return;
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (slot.item == nullptr) return;
            if (slot.item == item) {
                slot.item = tombstone();
                --count_;
                return;
            }
        }
    }

    // Room for n items in all without a rehash.
    void reserve(std::size_t n) {
        if (n * 4 > slots_.size() * 3) rehash(n);
    }

private:
    struct Slot {
        std::uint64_t hash;
        void* item;
    };

    static void* tombstone() noexcept { return reinterpret_cast<void*>(std::uintptr_t(1)); }

    void rehash(std::size_t n) {
        std::size_t capacity = 8;
        while (capacity * 3 < n * 4) capacity *= 2;
        std::vector<Slot> old(capacity, Slot{0, nullptr});
        old.swap(slots_);
        mask_ = capacity - 1;
        used_ = count_;
        for (const Slot& slot : old) {
            if (slot.item == nullptr || slot.item == tombstone()) continue;
            std::size_t i = slot.hash & mask_;
            while (slots_[i].item != nullptr) i = (i + 1) & mask_;
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
    std::size_t used_ = 0;  // live and tombstone slots
};

// Sections up to this many keys are searched without the hash index.
inline constexpr std::uint32_t kLinearSearchLimit = 12;

inline std::uint64_t hashBytes(std::string_view bytes) noexcept { return std::hash<std::string_view>{}(bytes); }

// Mixes the section into a key's hash so that one index serves all sections.
inline std::uint64_t keyHash(std::uint64_t sectionId, std::string_view key) noexcept {
    std::uint64_t h = hashBytes(key) ^ (sectionId * 0x9E3779B97F4A7C15ull);
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return h;
}

// High bit set in every byte of word that is zero, exactly (no false positives).
inline std::uint64_t zeroBytes(std::uint64_t word) noexcept {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((word & low7) + low7) | word | low7);
}

// How many bytes are a and how many are b, eight bytes at a time (a plain loop is not vectorised at the
// optimisation level of the build and would cost more than the parse itself).
inline void countBytes(const char* begin, const char* end, char a, char b, std::size_t& countA, std::size_t& countB) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    const std::uint64_t maskA = ones * static_cast<unsigned char>(a);
    const std::uint64_t maskB = ones * static_cast<unsigned char>(b);
    std::size_t na = 0;
    std::size_t nb = 0;
    const char* p = begin;
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        // Each matching byte leaves a 1 in its lowest bit; the multiplication sums the eight bytes.
        na += static_cast<std::size_t>(((zeroBytes(word ^ maskA) >> 7) * ones) >> 56);
        nb += static_cast<std::size_t>(((zeroBytes(word ^ maskB) >> 7) * ones) >> 56);
    }
    for (; p < end; ++p) {
        na += *p == a;
        nb += *p == b;
    }
    countA = na;
    countB = nb;
}

}  // namespace System::IniStorage
