/*
 * Builds whole AVI files in memory as byte strings. A test fills an AviStreams, with format bytes
 * from helpers such as bitmapHeader, and passes it to avi(), which interleaves the chunks, groups
 * them into pieces and wraps them with the chunk and riff helpers. Because the header comes first
 * but holds the positions of indexes written later, avi() assembles the file twice. The input is
 * not checked, so a test can also declare values that do not match its data.
 */
#pragma once
// Writes small AVI files for the reader's tests: one video stream "00" and optionally one audio stream
// "01", indexed by idx1 (offsets from the movie list or from the file's start), by nothing (the reader
// scans the movie list) or by OpenDML indexes, with the movie data split into RIFF pieces once a piece
// holds more than pieceLimit bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "Fixtures.h"

namespace Fixture {

// Frames and audio chunks hold bare payload bytes; avi() adds the chunk headers. An empty
// audioFormat leaves out the audio stream even when audioChunks has entries.
struct AviStreams {
    // Video.
    std::uint32_t handler = 0;
    std::string videoFormat;  // strf: BITMAPINFOHEADER (+ codec data)
    // Frames per second are rate / scale, here 25 / 1.
    std::uint32_t rate = 25, scale = 1;
    std::int32_t declaredFrames = -1;  // strh length; -1: the number of frames
    std::vector<std::string> frames;
    // When not empty, this needs an entry for every frame, since avi() reads it by frame number
    // without a bounds check.
    std::vector<bool> keyFrames;  // empty: all key frames
    bool compressed = false;      // chunk id 00dc instead of 00db
    // Audio (none when audioFormat is empty).
    std::string audioFormat;
    std::uint32_t audioRate = 0, audioScale = 1, audioSampleSize = 1, audioLength = 0;
    std::vector<std::string> audioChunks;
};

// Only OpenDml ever splits the movie data; the other modes put everything in one RIFF piece
// whatever pieceLimit says.
enum class AviIndex { RelativeIdx1, AbsoluteIdx1, None, OpenDml };

// Gives the movie one second of silent 8 kHz 16-bit mono PCM as its audio stream.
inline void addSilentSecond(AviStreams& s) {
    s.audioFormat = waveFormat(1, 1, 8000, 16);
    s.audioRate = 8000;
    s.audioSampleSize = 2;
    s.audioLength = 8000;
    // 8000 samples of 2 bytes make 16000 bytes. With no audio chunk added before, this single
    // chunk lands right after the first frame.
    s.audioChunks.push_back(std::string(16000, '\0'));
}

inline std::string bitmapHeader(std::int32_t width, std::int32_t height, std::uint32_t bits,
                                std::uint32_t compression) {
    std::string h;
    put32(h, 40);
    put32(h, std::uint32_t(width));
    // A negative height, which marks a top-down image, keeps its sign here as two's complement;
    // the image size below uses its magnitude.
    put32(h, std::uint32_t(height));
    put16(h, 1);
    put16(h, bits);
    put32(h, compression);
    // Rows are padded to a multiple of 4 bytes: width 5 at 24 bits is 15 bytes, (15 + 3) / 4 * 4 =
    // 16, and that is multiplied by the height.
    put32(h, (std::uint32_t(width) * bits / 8 + 3) / 4 * 4 * std::uint32_t(height < 0 ? -height : height));
    for (int i = 0; i < 4; ++i) put32(h, 0);
    return h;
}

// Packs four characters with the first in the lowest byte, as RIFF stores them: "MJPG" gives
// 0x47504a4d. The casts to uint8_t keep a character above 0x7f from sign-extending over the
// others. The text must have at least four characters.
inline std::uint32_t fcc(const char* t) {
    return std::uint32_t(std::uint8_t(t[0])) | std::uint32_t(std::uint8_t(t[1])) << 8 |
           std::uint32_t(std::uint8_t(t[2])) << 16 | std::uint32_t(std::uint8_t(t[3])) << 24;
}

inline std::string streamHeader(const char* type, std::uint32_t handler, std::uint32_t scale, std::uint32_t rate,
                                std::uint32_t length, std::uint32_t sampleSize) {
    std::string h(type, 4);
    put32(h, handler);
    put32(h, 0);
    put32(h, 0);
    put32(h, 0);
    put32(h, scale);
    put32(h, rate);
    put32(h, 0);
    put32(h, length);
    put32(h, 0);
    put32(h, 0);
    put32(h, sampleSize);
    put32(h, 0);
    put32(h, 0);
    return h;
}

// The type is part of the chunk's body, so the LIST size counts its four bytes.
inline std::string list(const char* type, const std::string& body) {
    return chunk("LIST", std::string(type, 4) + body);
}

inline std::string avi(const AviStreams& s, AviIndex mode, std::size_t pieceLimit = 1 << 30) {
    const bool audio = !s.audioFormat.empty();
    struct Item {
        bool video;
        std::size_t index;
    };
    // Interleave: each frame followed by the audio chunk of the same number.
    std::vector<Item> order;
    // The longer list runs on alone once the shorter one ends: three frames and one audio chunk
    // give frame 0, audio 0, frame 1, frame 2.
    for (std::size_t i = 0; i < std::max(s.frames.size(), s.audioChunks.size()); ++i) {
        if (i < s.frames.size()) order.push_back({true, i});
        if (audio && i < s.audioChunks.size()) order.push_back({false, i});
    }
    const auto key = [&](std::size_t i) { return s.keyFrames.empty() || s.keyFrames[i]; };
    const char* videoId = s.compressed ? "00dc" : "00db";
    // The super index has room for eight pieces, so pieceLimit must be large enough not to split
    // the movie into more.
    constexpr std::size_t kSuperSlots = 8;

    // Split into pieces.
    std::vector<std::vector<Item>> pieces(1);
    std::size_t bytes = 0;
    for (const Item& item : order) {
        // The 8 is the chunk's id and size field.
        const std::size_t size = (item.video ? s.frames[item.index] : s.audioChunks[item.index]).size() + 8;
        // A piece is closed only when it already holds something, so an item larger than the limit
        // still gets a piece of its own. With a limit of 100 and items of 40 bytes, the sums 40
        // and 80 fit and 120 does not, so each piece takes two.
        if (mode == AviIndex::OpenDml && bytes + size > pieceLimit && !pieces.back().empty()) {
            pieces.emplace_back();
            bytes = 0;
        }
        pieces.back().push_back(item);
        bytes += size;
    }

    const auto makeHeader = [&](const std::vector<std::uint64_t>& videoIx, const std::vector<std::uint64_t>& audioIx,
                                const std::vector<std::uint32_t>& ixSizes) {
        // ixSizes holds the video sizes first and the audio sizes after them; sizeBase selects the
        // part that belongs to this stream.
        const auto superIndex = [&](const char* id, const std::vector<std::uint64_t>& positions, std::size_t sizeBase) {
            std::string b;
            put16(b, 4);
            b += char(0);
            b += char(0);
            put32(b, std::uint32_t(positions.size()));
            b += id;
            put32(b, 0), put32(b, 0), put32(b, 0);
            // Writes all eight slots, with zeros in the unused ones, so the header keeps its
            // length however many pieces there are. Each slot is four 32-bit words, matching the 4
            // written at the start.
            for (std::size_t i = 0; i < kSuperSlots; ++i) {
                const std::uint64_t p = i < positions.size() ? positions[i] : 0;
                put32(b, std::uint32_t(p)), put32(b, std::uint32_t(p >> 32));
                put32(b, i < positions.size() ? ixSizes[sizeBase + i] : 0);
                put32(b, 0);
            }
            return chunk("indx", b);
        };
        const std::uint32_t frames =
            s.declaredFrames >= 0 ? std::uint32_t(s.declaredFrames) : std::uint32_t(s.frames.size());
        std::string strl =
            chunk("strh", streamHeader("vids", s.handler, s.scale, s.rate, frames, 0)) + chunk("strf", s.videoFormat);
        if (mode == AviIndex::OpenDml) strl += superIndex("00dc", videoIx, 0);
        std::string hdrl = chunk("avih", std::string(56, '\0')) + list("strl", strl);
        if (audio) {
            std::string a =
                chunk("strh", streamHeader("auds", 0, s.audioScale, s.audioRate, s.audioLength, s.audioSampleSize)) +
                chunk("strf", s.audioFormat);
            if (mode == AviIndex::OpenDml) a += superIndex("01wb", audioIx, videoIx.size());
            hdrl += list("strl", a);
        }
        if (mode == AviIndex::OpenDml) hdrl += list("odml", chunk("dmlh", std::string(4, '\0')));
        return list("hdrl", hdrl);
    };

    // Two passes: the header's size does not depend on the positions it holds.
    std::vector<std::uint64_t> videoIx(mode == AviIndex::OpenDml ? pieces.size() : 0),
        audioIx(mode == AviIndex::OpenDml && audio ? pieces.size() : 0);
    std::vector<std::uint32_t> ixSizes(videoIx.size() + audioIx.size());
    std::string file;
    // The first pass writes zeros for the index positions and learns the real ones while laying
    // out the pieces. The second pass writes the same layout again with the header filled in; only
    // its result is returned.
    for (int pass = 0; pass < 2; ++pass) {
        file.clear();
        const std::string header = makeHeader(videoIx, audioIx, ixSizes);
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            const std::uint64_t pieceStart = file.size();
            // RIFF(12) [+ hdrl] + LIST movi header (12)
            const std::uint64_t moviType = pieceStart + 12 + (p == 0 ? header.size() : 0) + 8;
            std::string movi;
            std::string idx1;
            std::vector<std::pair<std::uint64_t, std::uint32_t>> vEntries, aEntries;
            for (const Item& item : pieces[p]) {
                const std::string& data = item.video ? s.frames[item.index] : s.audioChunks[item.index];
                // Position in the file of this item's chunk header; the 4 steps over the word
                // movi.
                const std::uint64_t at = moviType + 4 + movi.size();
                const char* id = item.video ? videoId : "01wb";
                movi += chunk(id, data);
                // 0x10 is the key frame flag of idx1; audio chunks always carry it.
                std::uint32_t flagsWord = item.video && !key(item.index) ? 0 : 0x10;
                idx1 += id;
                put32(idx1, flagsWord);
                // Relative offsets count from the word movi, so the first chunk has offset 4;
                // absolute ones count from the start of the file.
                put32(idx1, std::uint32_t(mode == AviIndex::RelativeIdx1 ? at - moviType : at));
                put32(idx1, std::uint32_t(data.size()));
                std::uint32_t size = std::uint32_t(data.size());
                // OpenDML entries mark a frame that is not a key frame by the top bit of its size.
                // Unlike idx1, they point at the payload, 8 bytes past the chunk header.
                if (item.video && !key(item.index)) size |= 0x80000000u;
                (item.video ? vEntries : aEntries).push_back({at + 8, size});
            }
            if (mode == AviIndex::OpenDml) {
                // Runs after the piece's items are all in movi, so the index chunk follows the
                // data it describes. The position and size go out through references into videoIx,
                // audioIx and ixSizes, where the next pass's header finds them.
                const auto standard = [&](const char* ixId, const char* id, const auto& entries,
                                          std::uint64_t& position, std::uint32_t& size) {
                    std::string b;
                    put16(b, 2);
                    b += char(0);
                    b += char(1);
                    put32(b, std::uint32_t(entries.size()));
                    b += id;
                    // Entries hold 32-bit offsets from the start of their piece, while the base
                    // itself is stored in 64 bits.
                    const std::uint64_t base = pieceStart;
                    put32(b, std::uint32_t(base)), put32(b, std::uint32_t(base >> 32));
                    put32(b, 0);
                    for (const auto& [at, sz] : entries) put32(b, std::uint32_t(at - base)), put32(b, sz);
                    position = moviType + 4 + movi.size();
                    size = std::uint32_t(b.size());
                    movi += chunk(ixId, b);
                };
                standard("ix00", "00dc", vEntries, videoIx[p], ixSizes[p]);
                // With three pieces, the audio index size of piece 1 goes to slot 3 + 1 = 4.
                if (audio) standard("ix01", "01wb", aEntries, audioIx[p], ixSizes[videoIx.size() + p]);
            }
            std::string body = (p == 0 ? header : std::string()) + list("movi", movi);
            if (p == 0 && (mode == AviIndex::RelativeIdx1 || mode == AviIndex::AbsoluteIdx1))
                body += chunk("idx1", idx1);
            // The first piece alone carries the header and is typed "AVI "; later ones are "AVIX"
            // and hold just a movie list.
            file += riff(p == 0 ? "AVI " : "AVIX", body);
        }
    }
    return file;
}

}  // namespace Fixture
