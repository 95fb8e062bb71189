#pragma once
// Media::HalfToUnorm: frames of half-float texels turned into blue-first 8-bit rows on the CPU, byte for
// byte as the GPU's conversion pass gives them.
//
// What the pass does to one channel is a function of its 16 bits alone: the fetch widens the half to a
// float, the store into an 8-bit target clamps and rounds it. So the table of that function is taken from
// the GPU itself, once: every one of the 65536 halves drawn through the conversion shader and read back
// (tableTexels, setTable). Converting a frame is then a lookup a channel, and the rasterizer is spared a
// full-frame pass. Where the CPU has AVX2 and F16C, a vector form (widen, clamp to 0..1, times 255, round
// to even) does the same eight pixels at a time; it is used only when it gives the table's byte for every
// half, so a renderer that rounds otherwise keeps the table. The clamp of the premultiplied form (every
// channel to 0..alpha) is a choice between values and keeps the bytes as well; only a NaN, whose
// comparisons the GPU need not order as the CPU does, sends the frame back to the pass.
//
// Threads: one instance a thread; a built table is only read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Media {

class HalfToUnorm {
public:
    // allowVectors: where the CPU has them (AVX2 and F16C), setTable also checks a vector form against
    // the table over every half and uses it when it agrees. Off, the table alone converts.
    explicit HalfToUnorm(bool allowVectors = true) : allowVectors_(allowVectors) {}

    // The side of the square of texels that holds every half.
    static constexpr std::uint32_t kTableSide = 256;

    // kTableSide × kTableSide texels of four halves, tightly packed: texel i holds the half of bits i in
    // red, green and blue, and alpha 1.
    static std::vector<std::uint16_t> tableTexels();
    // Takes the table from those texels drawn through the blue-first opaque conversion into an 8-bit
    // target: kTableSide rows of kTableSide four-byte pixels, pitch bytes apart. False, and no table, when
    // the three colour bytes of a pixel differ (a pass that is not a function of the channel alone) or the
    // two zeros differ.
    bool setTable(const std::uint8_t* rows, std::size_t pitch);
    bool hasTable() const { return hasTable_; }
    // Whether the vector form converts, and whether this CPU has what it needs.
    bool usesVectors() const { return vectors_; }
    static bool cpuHasVectors();

    // Rows of width texels (four halves each, sourcePitch bytes apart) into rows of blue-first pixels
    // (targetPitch bytes apart), as the blue-first passes give them:
    // toBgrx: blue, green, red and 255;
    // toBgraClamped: every channel clamped to 0..alpha, then alpha. False when a channel is NaN; the rows
    // are then left part written.
    void toBgrx(const std::uint16_t* source, std::size_t sourcePitch, std::uint8_t* target, std::size_t targetPitch,
                std::uint32_t width, std::uint32_t height) const;
    bool toBgraClamped(const std::uint16_t* source, std::size_t sourcePitch, std::uint8_t* target,
                       std::size_t targetPitch, std::uint32_t width, std::uint32_t height) const;
    // The same bytes as toBgrx without the 255: three bytes a pixel. targetPitch may be negative, so that
    // the rows land bottom row first (a DIB).
    void toBgr(const std::uint16_t* source, std::size_t sourcePitch, std::uint8_t* target, std::ptrdiff_t targetPitch,
               std::uint32_t width, std::uint32_t height) const;

private:
    bool vectorsMatchTable() const;
    // The table alone, count pixels of a row.
    void bgrxRow(const std::uint16_t* source, std::uint8_t* target, std::uint32_t count) const;
    void bgrRow(const std::uint16_t* source, std::uint8_t* target, std::uint32_t count) const;
    bool bgraClampedRow(const std::uint16_t* source, std::uint8_t* target, std::uint32_t count) const;

    std::array<std::uint8_t, 65536> table_{};
    bool hasTable_ = false;
    bool allowVectors_ = true;
    bool vectors_ = false;
};

}  // namespace Media
