#pragma once
// The body shared by the media readers' fuzz target and its corpus replay. The first byte chooses the
// reader (a AVI, w WAV, b BMP, t TGA, anything else by its value), the rest is the file. The file is
// opened and a few frames and audio blocks read; whatever the bytes, the readers must neither crash nor
// over-read, and what they return must match what the file says of itself.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchFolder.h"
#include "plugin/AviFileReader.h"
#include "plugin/ImageFileReader.h"
#include "plugin/WaveFileReader.h"
#include "system/Log.h"

namespace FuzzInput {

inline void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken invariant: %s\n", what);
        std::abort();
    }
}

inline void readAll(Plugin::InputFile& file) {
    try {
        if (file.hasVideo()) {
            for (std::int32_t frame : {0, 1, file.frameCount / 2, file.frameCount - 1, file.frameCount + 5, -1, 0}) {
                const std::shared_ptr<Media::ImageBuffer> image = file.readVideo(frame);
                if (!image) continue;
                check(image->width == file.width && image->height == file.height, "image size");
                check(image->format == file.imageFormat, "image format");
            }
        }
        if (file.hasAudio()) {
            for (std::uint32_t block : {0u, 1u, 0u, 7u, 8u, 1000000u}) {
                const std::shared_ptr<Media::AudioBlockBuffer> audio = file.readAudio(block);
                if (audio && file.channels <= 2) check(audio->samples == file.sampleRate, "one second of samples");
            }
        }
    } catch (const std::exception&) {
        // A reader's error is an allowed answer to a broken file.
    }
}

inline void run(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return;
    static const FuzzScratch::Folder scratch("media");
    const std::filesystem::path& folder = scratch.path;
    static Plugin::AviFileReader avi;
    static Plugin::WaveFileReader wav;
    static Plugin::ImageFileReader image;
    const char kind = static_cast<char>(data[0]);
    Plugin::InputPlugin* reader = kind == 'a'   ? static_cast<Plugin::InputPlugin*>(&avi)
                                  : kind == 'w' ? static_cast<Plugin::InputPlugin*>(&wav)
                                                : static_cast<Plugin::InputPlugin*>(&image);
    const char* name = kind == 'a' ? "f.avi" : kind == 'w' ? "f.wav" : kind == 'b' ? "f.bmp" : "f.tga";
    const std::filesystem::path path = folder / name;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    std::shared_ptr<Plugin::InputFile> file;
    try {
        file = reader->open(path.wstring(), 0);
    } catch (const std::exception&) {
        return;
    }
    if (file) readAll(*file);
}

}  // namespace FuzzInput
