#pragma once
// What the benchmarks of the built-in filters share: the 1080p test image in the working format, and a
// main that runs a body inside the program's own services on the offscreen platform (a program folder of
// its own in the temporary directory, with the settings files of the build beside the program).

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Lifecycle.h"
#include "app/ServiceTable.h"
#include "media/ImageBuffer.h"
#include "media/ResourceBuffer.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace Bench {

// An opaque image of half floats with a diagonal ramp in each channel, uploaded.
inline std::unique_ptr<Media::ResourceBuffer> filterPattern(std::uint32_t width, std::uint32_t height) {
    auto image = Media::ImageBuffer::makeShared(10, width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint16_t*>(image->row(y));
        for (std::uint32_t i = 0; i < width * 4; ++i)
            row[i] = (i % 4 == 3) ? 0x3c00 : static_cast<std::uint16_t>(0x3000 + (i * 7 + y * 3) % 3072);
    }
    auto buffer = std::make_unique<Media::ResourceBuffer>(0, 0);
    buffer->uploadImage(*image);
    return buffer;
}

// Runs body once from the program's message loop, with the services started; tag names the folder.
inline void runInProgram(const char* tag, const std::function<void()>& body) {
    namespace fs = std::filesystem;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("MOBRIX_UNATTENDED", "1", 0);
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
    const fs::path folder = fs::temp_directory_path() / (std::string(tag) + "-" + std::to_string(getpid()));
    fs::create_directories(folder / "data");
    fs::copy_file(bin / "system.conf", folder / "system.conf", fs::copy_options::overwrite_existing);
    fs::copy_file(bin / "style.conf", folder / "style.conf", fs::copy_options::overwrite_existing);
    System::FileName::initializeVariableList(System::utf8ToWide(folder.string()));

    App::Lifecycle lifecycle(App::serviceTable());
    bool started = false;
    lifecycle.messageLoop = [&] {
        if (started) return;
        started = true;
        body();
    };
    lifecycle.run();
    fs::remove_all(folder);
}

}  // namespace Bench
