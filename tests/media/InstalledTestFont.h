#pragma once
// A font file written into a private data folder that fontconfig reads, for the test programs of one
// font: the folder is made and named in the environment when it is built, and removed when it goes.

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class InstalledTestFont {
public:
    InstalledTestFont(const std::string& folder, const char* fileName, const unsigned char* bytes, std::size_t size)
        : dir(std::filesystem::temp_directory_path() / ("mobrix-" + folder + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir / "fonts");
        std::FILE* f = std::fopen((dir / "fonts" / fileName).c_str(), "wb");
        if (!f) return;
        ok = std::fwrite(bytes, 1, size, f) == size;
        std::fclose(f);
        ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    }
    ~InstalledTestFont() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    InstalledTestFont(const InstalledTestFont&) = delete;
    InstalledTestFont& operator=(const InstalledTestFont&) = delete;

    std::filesystem::path dir;
    bool ok = false;
};
