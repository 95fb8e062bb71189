#pragma once
// Walks the chunks of a RIFF file (WAV, AVI). A chunk cursor keeps the size of the chunk's data, the file
// position of its first byte and the position of the next child chunk to look at; all 32-bit, so the walk
// reaches the first 4 GiB of a file. A chunk whose size runs past the end of its parent is cut to the
// parent, with a WARN line: sizes from files are never trusted.

#include <cstdint>

#include "system/File.h"

namespace Media::RiffFile {

struct Chunk {
    std::uint32_t size = 0;
    std::uint32_t start = 0;
    std::uint32_t cursor = 0;
};

constexpr std::uint32_t fourCC(const char (&text)[5]) {
    return std::uint32_t(std::uint8_t(text[0])) | std::uint32_t(std::uint8_t(text[1])) << 8 |
           std::uint32_t(std::uint8_t(text[2])) << 16 | std::uint32_t(std::uint8_t(text[3])) << 24;
}

// The RIFF form of that type: false for another form; not RIFF at all throws "invalid RIFF file.". The
// form's size is cut to the file.
bool getRiffChunk(System::File& file, std::uint32_t formType, Chunk& out);
// The next child of parent (from its cursor) that is a chunk with that id or a list of that type.
bool findChunk(System::File& file, std::uint32_t id, Chunk& out, Chunk& parent);

}  // namespace Media::RiffFile
