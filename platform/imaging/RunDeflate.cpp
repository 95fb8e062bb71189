#include "platform/imaging/RunDeflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace Platform::Imaging::Detail {

namespace {

// The length codes 257..285: the first length of each and its extra bits.
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// The length code (0..28, for 257..285) of each copy length 3..258.
constexpr std::array<std::uint8_t, 259> kLengthCode = [] {
    std::array<std::uint8_t, 259> codes{};
    for (std::uint32_t length = 3; length <= 258; ++length) {
        std::uint8_t code = 0;
        while (code + 1 < 29 && kLengthBase[code + 1] <= length) ++code;
        codes[length] = code;
    }
    return codes;
}();

// The order in which the code lengths of the code-length alphabet are sent.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

std::uint32_t reversed(std::uint32_t code, int length) {
    std::uint32_t r = 0;
    for (int i = 0; i < length; ++i, code >>= 1) r = (r << 1) | (code & 1);
    return r;
}

// Canonical codes for the lengths, bit-reversed as deflate sends them (first bit lowest).
void canonicalCodes(const std::uint8_t* lengths, int count, std::uint32_t* codes) {
    std::array<std::uint32_t, 16> perLength{}, next{};
    for (int s = 0; s < count; ++s) ++perLength[lengths[s]];
    perLength[0] = 0;
    std::uint32_t code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = (code + perLength[bits - 1]) << 1;
        next[bits] = code;
    }
    for (int s = 0; s < count; ++s) codes[s] = lengths[s] ? reversed(next[lengths[s]]++, lengths[s]) : 0;
}

}  // namespace

void huffmanLengths(const std::uint32_t* frequencies, int count, int maxBits, std::uint8_t* lengths) {
    std::vector<std::uint64_t> weights(frequencies, frequencies + count);
    int used = static_cast<int>(std::count_if(weights.begin(), weights.end(), [](std::uint64_t w) { return w; }));
    for (int s = 0; used < 2 && s < count; ++s)
        if (!weights[s]) weights[s] = 1, ++used;
    std::vector<int> leaves;
    for (int s = 0; s < count; ++s)
        if (weights[s]) leaves.push_back(s);
    const int n = static_cast<int>(leaves.size());
    std::vector<std::uint64_t> w(2 * n - 1);
    std::vector<int> parent(2 * n - 1), depth(2 * n - 1);
    for (;;) {
        std::sort(leaves.begin(), leaves.end(),
                  [&](int a, int b) { return weights[a] != weights[b] ? weights[a] < weights[b] : a < b; });
        for (int i = 0; i < n; ++i) w[i] = weights[leaves[i]];
        // Two queues: the sorted leaves and the joined nodes, which are made in rising weight.
        int leaf = 0, joined = n;
        const auto lightest = [&](int made) {
            return leaf < n && (joined >= made || w[leaf] <= w[joined]) ? leaf++ : joined++;
        };
        for (int made = n; made < 2 * n - 1; ++made) {
            const int a = lightest(made), b = lightest(made);
            w[made] = w[a] + w[b];
            parent[a] = parent[b] = made;
        }
        depth[2 * n - 2] = 0;
        int deepest = 0;
        for (int i = 2 * n - 3; i >= 0; --i) {
            depth[i] = depth[parent[i]] + 1;
            if (i < n) deepest = std::max(deepest, depth[i]);
        }
        if (deepest <= maxBits) break;
        // Too deep: flatten the weights and build again; equal weights end in a balanced tree.
        for (int s : leaves) weights[s] = (weights[s] >> 1) | 1;
    }
    std::fill(lengths, lengths + count, std::uint8_t{0});
    for (int i = 0; i < n; ++i) lengths[leaves[i]] = static_cast<std::uint8_t>(depth[i]);
}

RunDeflate::RunDeflate(std::vector<std::uint8_t>& out) : out_(out), size_(out.size()) {
    symbols_.reserve(kBlockSymbols);
    // The zlib header: deflate with a 32 KiB window, the fastest level's mark.
    reserve(2);
    out_[size_++] = 0x78;
    out_[size_++] = 0x01;
}

void RunDeflate::reserve(std::size_t bytes) {
    if (out_.size() < size_ + bytes) out_.resize(std::max(size_ + bytes, out_.size() * 2));
}

void RunDeflate::put(std::uint32_t bits, int count) {
    bits_ |= std::uint64_t{bits} << bitCount_;
    bitCount_ += count;
    if (bitCount_ >= 32) {
        std::uint8_t* p = out_.data() + size_;
        p[0] = static_cast<std::uint8_t>(bits_), p[1] = static_cast<std::uint8_t>(bits_ >> 8);
        p[2] = static_cast<std::uint8_t>(bits_ >> 16), p[3] = static_cast<std::uint8_t>(bits_ >> 24);
        size_ += 4;
        bits_ >>= 32;
        bitCount_ -= 32;
    }
}

void RunDeflate::flushBits() {
    reserve(8);
    for (; bitCount_ > 0; bitCount_ -= 8, bits_ >>= 8) out_[size_++] = static_cast<std::uint8_t>(bits_);
    bitCount_ = 0;
    bits_ = 0;
}

inline void RunDeflate::literal(std::uint8_t value) {
    if (symbols_.size() == kBlockSymbols) writeBlock(false);
    symbols_.push_back(value);
    ++frequencies_[value];
}

inline void RunDeflate::copy(std::uint32_t length) {
    if (symbols_.size() == kBlockSymbols) writeBlock(false);
    symbols_.push_back(static_cast<std::uint16_t>(256 + length - 3));
    ++frequencies_[257 + kLengthCode[length]];
}

inline void RunDeflate::run(std::uint8_t value, std::size_t count) {
    literal(value);
    if (count < 4) {
        for (std::size_t k = 1; k < count; ++k) literal(value);
        return;
    }
    // The rest of the run as copies of 3..258 bytes; never leave a tail of one or two behind a copy
    // that could have been shorter.
    std::size_t rest = count - 1;
    while (rest >= 3) {
        std::size_t length = std::min<std::size_t>(rest, 258);
        if (rest - length == 1 || rest - length == 2) length = rest - 3;
        copy(static_cast<std::uint32_t>(length));
        rest -= length;
    }
    for (; rest > 0; --rest) literal(value);
}

void RunDeflate::add(const std::uint8_t* data, std::size_t size) {
    adler_ = libdeflate_adler32(adler_, data, size);
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t value = data[i];
        std::size_t end = i + 1;
        bool ended = false;
        if constexpr (std::endian::native == std::endian::little) {
            const std::uint64_t pattern = 0x0101010101010101u * value;
            for (; end + 8 <= size; end += 8) {
                std::uint64_t word;
                std::memcpy(&word, data + end, 8);
                if (word ^= pattern) {
                    end += static_cast<std::size_t>(std::countr_zero(word) / 8);
                    ended = true;
                    break;
                }
            }
        }
        if (!ended)
            while (end < size && data[end] == value) ++end;
        run(value, end - i);
        i = end;
    }
}

void RunDeflate::addRun(std::uint8_t value, std::size_t count) {
    if (count == 0) return;
    // The checksum over count equal bytes without reading them: a grows by count * value, b by count
    // times the old a and value times count (count + 1) / 2, all modulo 65521.
    constexpr std::uint64_t kBase = 65521;
    std::uint64_t a = adler_ & 0xFFFF, b = adler_ >> 16;
    const std::uint64_t n = count % kBase;
    const std::uint64_t triangle =
        count % 2 == 0 ? (count / 2) % kBase * ((count + 1) % kBase) % kBase : n * ((count + 1) / 2 % kBase) % kBase;
    b = (b + n * a + value * triangle) % kBase;
    a = (a + n * value) % kBase;
    adler_ = static_cast<std::uint32_t>(b << 16 | a);
    run(value, count);
}

void RunDeflate::writeBlock(bool last) {
    frequencies_[256] = 1;  // the end of the block
    std::array<std::uint8_t, kLitLenCodes> litLengths{};
    huffmanLengths(frequencies_.data(), kLitLenCodes, 15, litLengths.data());
    std::array<std::uint32_t, kLitLenCodes> litCodes{};
    canonicalCodes(litLengths.data(), kLitLenCodes, litCodes.data());
    // Every copy is at distance 1 (distance code 0); a second one-bit code completes that code.
    constexpr int kDistances = 2;
    int litCount = kLitLenCodes;
    while (litCount > 257 && litLengths[litCount - 1] == 0) --litCount;

    // The code lengths of both alphabets, in one sequence with runs of repeats and of zeros.
    std::vector<std::uint8_t> sequence(litLengths.begin(), litLengths.begin() + litCount);
    sequence.push_back(1), sequence.push_back(1);
    struct Item {
        std::uint8_t symbol, extra;
    };
    std::vector<Item> items;
    std::array<std::uint32_t, 19> codeLengthFrequencies{};
    const auto item = [&](std::uint8_t symbol, std::uint8_t extra) {
        items.push_back({symbol, extra});
        ++codeLengthFrequencies[symbol];
    };
    for (std::size_t i = 0; i < sequence.size();) {
        const std::uint8_t length = sequence[i];
        std::size_t run = 1;
        while (i + run < sequence.size() && sequence[i + run] == length) ++run;
        i += run;
        if (length == 0) {
            for (; run >= 11; run -= std::min<std::size_t>(run, 138))
                item(18, static_cast<std::uint8_t>(std::min<std::size_t>(run, 138) - 11));
            if (run >= 3) item(17, static_cast<std::uint8_t>(run - 3)), run = 0;
            for (; run > 0; --run) item(0, 0);
        } else {
            item(length, 0);
            for (--run; run >= 3; run -= std::min<std::size_t>(run, 6))
                item(16, static_cast<std::uint8_t>(std::min<std::size_t>(run, 6) - 3));
            for (; run > 0; --run) item(length, 0);
        }
    }
    std::array<std::uint8_t, 19> codeLengthLengths{};
    huffmanLengths(codeLengthFrequencies.data(), 19, 7, codeLengthLengths.data());
    std::array<std::uint32_t, 19> codeLengthCodes{};
    canonicalCodes(codeLengthLengths.data(), 19, codeLengthCodes.data());
    int codeLengthCount = 19;
    while (codeLengthCount > 4 && codeLengthLengths[kCodeLengthOrder[codeLengthCount - 1]] == 0) --codeLengthCount;

    // At most 21 bits a symbol (a 15-bit length code, 5 extra bits, the distance bit) and the header.
    reserve(symbols_.size() * 3 + items.size() * 3 + 64);
    put(last ? 1 : 0, 1);
    put(2, 2);  // Huffman codes of the block's own
    put(static_cast<std::uint32_t>(litCount - 257), 5);
    put(kDistances - 1, 5);
    put(static_cast<std::uint32_t>(codeLengthCount - 4), 4);
    for (int i = 0; i < codeLengthCount; ++i) put(codeLengthLengths[kCodeLengthOrder[i]], 3);
    for (const Item& each : items) {
        put(codeLengthCodes[each.symbol], codeLengthLengths[each.symbol]);
        if (each.symbol >= 16) put(each.extra, each.symbol == 16 ? 2 : each.symbol == 17 ? 3 : 7);
    }

    // Each symbol as one group of bits: a literal's code, or a copy's length code, extra bits and the
    // distance code (one 0 bit).
    std::array<std::uint32_t, 512> groupBits{};
    std::array<std::uint8_t, 512> groupCount{};
    for (int s = 0; s < 256; ++s) groupBits[s] = litCodes[s], groupCount[s] = litLengths[s];
    for (std::uint32_t length = 3; length <= 258; ++length) {
        const int code = kLengthCode[length];
        const int symbol = 257 + code;
        if (!litLengths[symbol]) continue;
        const std::size_t s = 256 + length - 3;
        groupBits[s] = litCodes[symbol] | ((length - kLengthBase[code]) << litLengths[symbol]);
        groupCount[s] = static_cast<std::uint8_t>(litLengths[symbol] + kLengthExtra[code] + 1);
    }
    // The block's bulk, with the bit buffer in locals.
    std::uint64_t bits = bits_;
    int bitCount = bitCount_;
    std::uint8_t* p = out_.data() + size_;
    for (std::uint16_t s : symbols_) {
        bits |= std::uint64_t{groupBits[s]} << bitCount;
        bitCount += groupCount[s];
        if (bitCount >= 32) {
            p[0] = static_cast<std::uint8_t>(bits), p[1] = static_cast<std::uint8_t>(bits >> 8);
            p[2] = static_cast<std::uint8_t>(bits >> 16), p[3] = static_cast<std::uint8_t>(bits >> 24);
            p += 4;
            bits >>= 32;
            bitCount -= 32;
        }
    }
    size_ = static_cast<std::size_t>(p - out_.data());
    bits_ = bits;
    bitCount_ = bitCount;
    put(litCodes[256], litLengths[256]);
    symbols_.clear();
    frequencies_.fill(0);
}

void RunDeflate::finish() {
    writeBlock(true);
    flushBits();
    reserve(4);
    for (int shift = 24; shift >= 0; shift -= 8) out_[size_++] = static_cast<std::uint8_t>(adler_ >> shift);
    out_.resize(size_);
}

}  // namespace Platform::Imaging::Detail
