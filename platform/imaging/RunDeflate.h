#pragma once
// Internal to platform/imaging: a zlib stream (deflate) made of byte runs only, for the PNG writer.
//
// Each run of one repeated byte becomes that byte and copies at distance 1; everything else stays literal,
// and each block of symbols gets its own Huffman codes. That is what zlib's run-length strategy finds,
// found here eight bytes at a time: a filtered frame is mostly zeros, which a general matcher walks byte
// by byte. The stream decodes with any inflater. Not for several threads at once; one per encode.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform::Imaging::Detail {

class RunDeflate {
public:
    // Appends the stream to out.
    explicit RunDeflate(std::vector<std::uint8_t>& out);

    // The next bytes of the uncompressed data. Runs do not span two calls.
    void add(const std::uint8_t* data, std::size_t size);
    // count bytes of one value, as add would take them (a row the filter made all zeros).
    void addRun(std::uint8_t value, std::size_t count);
    // Ends the last block and writes the checksum; add is not called after.
    void finish();

private:
    // Symbols a block: small enough that each part of the picture gets codes that fit it (the size zlib's
    // run-length strategy takes), large enough that the codes' own header hardly counts.
    static constexpr std::size_t kBlockSymbols = 1 << 14;
    static constexpr int kLitLenCodes = 286;

    void literal(std::uint8_t value);
    void copy(std::uint32_t length);  // 3..258 bytes at distance 1
    void run(std::uint8_t value, std::size_t count);
    void writeBlock(bool last);
    void reserve(std::size_t bytes);
    void put(std::uint32_t bits, int count);
    void flushBits();

    std::vector<std::uint8_t>& out_;
    std::size_t size_;  // bytes of out_ written; out_ is kept larger while a block is written
    std::uint64_t bits_ = 0;
    int bitCount_ = 0;
    std::uint32_t adler_ = 1;
    // A symbol: a literal byte (0..255) or 256 + a copy's length - 3.
    std::vector<std::uint16_t> symbols_;
    std::array<std::uint32_t, kLitLenCodes> frequencies_{};
};

// Huffman code lengths of at most maxBits for the frequencies (0 for an unused symbol). Two symbols at
// least get a code, so that every code is complete, as inflaters require.
void huffmanLengths(const std::uint32_t* frequencies, int count, int maxBits, std::uint8_t* lengths);

}  // namespace Platform::Imaging::Detail
