#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/imaging/RunDeflate.h"

namespace {

using Platform::Imaging::Detail::huffmanLengths;
using Platform::Imaging::Detail::RunDeflate;
using Bytes = std::vector<std::uint8_t>;

// Compresses the pieces as one stream and inflates it with zlib, which also checks the stream's checksum.
void expectInflatesToItsBytes(const std::vector<Bytes>& pieces, const std::string& what) {
    Bytes stream = {0xAB};  // the stream is appended to what the vector holds
    RunDeflate deflate(stream);
    Bytes whole;
    for (const Bytes& piece : pieces) {
        deflate.add(piece.data(), piece.size());
        whole.insert(whole.end(), piece.begin(), piece.end());
    }
    deflate.finish();
    ASSERT_GE(stream.size(), 1u);
    EXPECT_EQ(stream[0], 0xAB) << what;
    Bytes back(whole.size() + 16);
    uLongf size = back.size();
    ASSERT_EQ(uncompress(back.data(), &size, stream.data() + 1, stream.size() - 1), Z_OK) << what;
    back.resize(size);
    EXPECT_TRUE(back == whole) << what << ": " << size << " bytes inflated, " << whole.size() << " given";
}

TEST(RunDeflateTest, EveryStreamInflatesToItsBytes) {
    expectInflatesToItsBytes({}, "no data");
    expectInflatesToItsBytes({{}}, "an empty piece");
    expectInflatesToItsBytes({{7}}, "one byte");
    // Runs of every length around the copies' limits (3 and 258, and the tails one or two past them),
    // of zeros and of another value, each after a different byte.
    for (std::size_t length = 1; length <= 780; ++length) {
        for (std::uint8_t value : {0, 0x9C}) {
            Bytes run(length + 1, value);
            run[0] = 0x41;
            expectInflatesToItsBytes({run, run}, "a run of " + std::to_string(length));
        }
    }
    // Mixed runs and noise over several pieces; the long ones cross many blocks of symbols.
    std::mt19937 random(61);
    for (int round = 0; round < 40; ++round) {
        std::vector<Bytes> pieces(1 + random() % 4);
        for (Bytes& piece : pieces) {
            const std::size_t size = random() % (round < 30 ? 5000 : 400000);
            while (piece.size() < size) {
                const std::size_t run = random() % 4 ? random() % 4 : random() % 3000;
                piece.insert(piece.end(), run, random() % 3 ? 0 : static_cast<std::uint8_t>(random()));
            }
        }
        expectInflatesToItsBytes(pieces, "mixed round " + std::to_string(round));
    }
    Bytes noise(1 << 20);
    for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
    expectInflatesToItsBytes({noise}, "noise");
    expectInflatesToItsBytes({Bytes(5 << 20, 0)}, "zeros");
}

// Runs handed over by count (a row the filter made all zeros) give the stream and checksum of the same
// bytes handed over as data, between pieces of data and at counts past the checksum's modulus.
TEST(RunDeflateTest, RunsByCountInflateLikeTheirBytes) {
    const struct {
        std::uint8_t value;
        std::size_t count;
    } runs[] = {{0, 0},    {0, 1},     {9, 2},     {0, 3},       {0, 258},    {0, 259},     {255, 260},
                {0, 7681}, {0, 65520}, {0, 65521}, {200, 65522}, {0, 131043}, {77, 1000001}};
    std::mt19937 random(7);
    Bytes stream;
    RunDeflate deflate(stream);
    Bytes whole;
    for (const auto& run : runs) {
        Bytes noise(1 + random() % 40);
        for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
        deflate.add(noise.data(), noise.size());
        whole.insert(whole.end(), noise.begin(), noise.end());
        deflate.addRun(run.value, run.count);
        whole.insert(whole.end(), run.count, run.value);
    }
    deflate.finish();
    Bytes back(whole.size() + 16);
    uLongf size = back.size();
    ASSERT_EQ(uncompress(back.data(), &size, stream.data(), stream.size()), Z_OK);
    back.resize(size);
    EXPECT_TRUE(back == whole) << size << " bytes inflated, " << whole.size() << " given";
}

// The codes stay within the limit, every used symbol has one, and the code is complete (Kraft sum 1):
// inflaters refuse incomplete codes.
TEST(RunDeflateTest, CodeLengthsStayWithinTheLimitAndComplete) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> frequencies;
        int maxBits;
    };
    std::vector<std::uint32_t> fibonacci = {1, 1};
    while (fibonacci.size() < 30)
        fibonacci.push_back(fibonacci[fibonacci.size() - 1] + fibonacci[fibonacci.size() - 2]);
    std::vector<std::uint32_t> spread(286, 0);
    for (std::size_t s = 0; s < spread.size(); s += 3) spread[s] = 1 + std::uint32_t(s * s);
    std::vector<std::uint32_t> codeLengths(19, 0);
    codeLengths[0] = 900, codeLengths[8] = 250, codeLengths[18] = 1;
    const std::vector<Case> cases = {
        {"a Huffman tree 29 deep at 15", fibonacci, 15},
        {"a Huffman tree 29 deep at 7", fibonacci, 7},
        {"one used symbol", {0, 0, 5, 0}, 15},
        {"none used", {0, 0, 0}, 15},
        {"every third symbol", spread, 15},
        {"code lengths at 7", codeLengths, 7},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> lengths(c.frequencies.size(), 0xFF);
        huffmanLengths(c.frequencies.data(), static_cast<int>(c.frequencies.size()), c.maxBits, lengths.data());
        std::uint64_t kraft = 0;
        int coded = 0;
        for (std::size_t s = 0; s < lengths.size(); ++s) {
            EXPECT_LE(lengths[s], c.maxBits) << c.what << ", symbol " << s;
            if (c.frequencies[s]) {
                EXPECT_GT(lengths[s], 0) << c.what << ", symbol " << s;
            }
            if (lengths[s] && lengths[s] <= c.maxBits) kraft += std::uint64_t{1} << (c.maxBits - lengths[s]), ++coded;
        }
        EXPECT_GE(coded, 2) << c.what;
        EXPECT_EQ(kraft, std::uint64_t{1} << c.maxBits) << c.what;
    }
}

}  // namespace
