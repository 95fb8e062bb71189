/*
 * Finds chunks in a RIFF file by reading headers only, leaving the chunk data to the caller.
 * getRiffChunk checks the file header and yields the outermost chunk, which then serves as parent
 * for findChunk; a list found there can be the parent of the next search.
 */
#include "plugin/RiffFile.h"

#include <algorithm>

#include "system/Exception.h"
#include "system/Log.h"

namespace Media::RiffFile {
namespace {

// Assembles the value from bytes, so the little-endian field reads the same on any host.
std::uint32_t u32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace

bool getRiffChunk(System::File& file, std::uint32_t formType, Chunk& out) {
    file.seek(0);
    std::uint8_t header[12];
    file.readBlock(header, 8);
    if (u32(header) != fourCC("RIFF"))
        throw System::Exception::fromMessage("Media::RiffFile::getRiffChunk", "invalid RIFF file.", nullptr);
    file.readBlock(header + 8, 4);
    if (u32(header + 8) != formType) return false;
    const std::uint64_t fileSize = file.getSize();
    // The cap keeps start plus size within 32 bits.
    const std::uint64_t available = fileSize > 12 ? std::min<std::uint64_t>(fileSize - 12, 0xFFFFFFFFu - 12) : 0;
    // The size field also counts the four bytes of the form type: 36 leaves 32 bytes of children.
    const std::uint32_t size = u32(header + 4) >= 4 ? u32(header + 4) - 4 : 0;
    out = {static_cast<std::uint32_t>(std::min<std::uint64_t>(size, available)), 12, 12};
    return true;
}

// Each call resumes at the parent's cursor, so repeated calls yield successive matches; chunks
// already passed are found again only after the cursor is set back to start. On false, out is
// unchanged.
bool findChunk(System::File& file, std::uint32_t id, Chunk& out, Chunk& parent) {
    const std::uint64_t end = std::uint64_t(parent.start) + parent.size;
    while (parent.cursor >= parent.start && std::uint64_t(parent.cursor) + 8 <= end) {
        const std::uint32_t position = parent.cursor;
        file.seek(position);
        std::uint8_t header[8];
        file.readBlock(header, 8);
        const std::uint32_t chunkId = u32(header);
        // A chunk never reaches past its parent.
        const std::uint32_t size =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(u32(header + 4), end - position - 8));
        if (size != u32(header + 4))
            System::Log::warn("Media::RiffFile::findChunk", "chunk size exceeds the file. size=%u kept=%u",
                              u32(header + 4), size);
        // Odd-sized chunks are followed by a pad byte: size 5 at position 12 puts the next header
        // at 26.
        const std::uint64_t next = std::uint64_t(position) + 8 + size + (size & 1);
        parent.cursor = static_cast<std::uint32_t>(std::min<std::uint64_t>(next, end));
        if (next > end) parent.cursor = static_cast<std::uint32_t>(end);
        if (chunkId == id) {
            out = {size, position + 8, position + 8};
            return true;
        }
        // A list's type is the first four bytes of its data. A list at 12 with size 100 gives 96
        // bytes starting at 24.
        if (chunkId == fourCC("LIST") && size >= 4) {
            std::uint8_t type[4];
            file.readBlock(type, 4);
            if (u32(type) == id) {
                out = {size - 4, position + 12, position + 12};
                return true;
            }
        }
    }
    return false;
}

}  // namespace Media::RiffFile
