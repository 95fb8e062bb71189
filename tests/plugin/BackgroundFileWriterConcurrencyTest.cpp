// The export's file writer: writes and seeks reach the file in the order they were given, whatever the
// bound on what may wait; the first failure comes back to the producer and nothing after it is written.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "plugin/BackgroundFileWriter.h"

namespace {

class BackgroundFileWriterConcurrencyTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() / ("mobrix-file-writer-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string contents(const std::filesystem::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path dir_;
};

TEST_F(BackgroundFileWriterConcurrencyTest, WritesAndSeeksReachTheFileInOrder) {
    const std::string big(100000, 'x');
    const std::string expected = "ZZCD" + big + "EF" + big;
    for (const std::size_t bound : {std::size_t{1}, std::size_t{16}, std::size_t{1} << 20}) {
        SCOPED_TRACE(bound);
        const std::filesystem::path path = dir_ / ("out-" + std::to_string(bound));
        System::File file;
        file.open(path.wstring(), System::File::kReplace);
        {
            Plugin::BackgroundFileWriter writer(file, bound);
            writer.write("ABCD", 4);
            auto shared = std::make_shared<const std::vector<std::uint8_t>>(big.begin(), big.end());
            writer.write(shared);
            writer.writeAt(0, "ZZ", 2, 4 + big.size());
            writer.write("EF", 2);
            writer.write(shared);  // the same bytes twice: shared, never changed
            writer.finish();
        }
        file.commit();
        EXPECT_EQ(contents(path), expected);
    }
}

// Many appends of every size, shared and copied, gathered into blocks written past the cache (or, the other
// way, into calls cut at the file's megabytes and handed to the disk in stretches), with patches of bytes
// long written (behind several blocks) and of bytes that may still wait: the file is what the same writes
// in order give.
TEST_F(BackgroundFileWriterConcurrencyTest, GatheredAppendsAndPatchesGiveTheBytesInOrder) {
    struct Restore {
        ~Restore() { Plugin::BackgroundFileWriter::pastTheCache = false; }
    } restore;
    for (const bool pastTheCache : {true, false})
        for (const std::size_t bound : {std::size_t{1}, std::size_t{64} << 20}) {
            SCOPED_TRACE(std::to_string(bound) + (pastTheCache ? " past the cache" : " through the cache"));
            Plugin::BackgroundFileWriter::pastTheCache = pastTheCache;
            std::mt19937 random(7);
            std::string expected;
            const std::filesystem::path path = dir_ / ("long-" + std::to_string(bound) + (pastTheCache ? "-past" : ""));
            System::File file;
            file.open(path.wstring(), System::File::kReplace);
            {
                Plugin::BackgroundFileWriter writer(file, bound);
                std::uint8_t fill = 0;
                while (expected.size() < std::size_t{40} << 20) {
                    const std::uint32_t kind = random() % 4;
                    std::size_t size = kind == 0   ? 1 + random() % 8
                                       : kind == 1 ? 1 + random() % 70000
                                                   : 1 + random() % (3u << 20);
                    const std::string bytes(size, static_cast<char>(++fill));
                    if (kind == 3) {
                        auto shared = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
                        writer.write(shared, shared->data(), shared->size());
                    } else {
                        writer.write(bytes.data(), static_cast<std::uint32_t>(size));
                    }
                    expected += bytes;
                    if (random() % 5 == 0) {
                        // A size field somewhere before: near the start, or just behind the end.
                        const std::size_t at =
                            random() % 2
                                ? random() % 64
                                : expected.size() - 1 - random() % std::min<std::size_t>(expected.size(), 4096);
                        const std::string patch = std::to_string(random() % 10000);
                        const std::size_t n = std::min(patch.size(), expected.size() - at);
                        writer.writeAt(at, patch.data(), static_cast<std::uint32_t>(n), expected.size());
                        expected.replace(at, n, patch, 0, n);
                    }
                }
                writer.finish();
            }
            file.commit();
            ASSERT_EQ(std::filesystem::file_size(path), expected.size());
            EXPECT_TRUE(contents(path) == expected);
        }
}

// Appends go on where the last patch said, also past the end (the gap reads as zeros), and the first
// append lands at the position given.
TEST_F(BackgroundFileWriterConcurrencyTest, AppendsGoOnWhereTheyAreTold) {
    const std::filesystem::path path = dir_ / "positions";
    System::File file;
    file.open(path.wstring(), System::File::kReplace);
    {
        Plugin::BackgroundFileWriter writer(file, 1 << 20, 3);
        writer.write("abc", 3);
        writer.writeAt(0, "XY", 2, 10);
        writer.write("end", 3);
        writer.finish();
    }
    file.commit();
    EXPECT_EQ(contents(path), std::string("XY\0abc", 6) + std::string(4, '\0') + "end");
}

TEST_F(BackgroundFileWriterConcurrencyTest, TheFirstFailureIsThrownAndNothingAfterItIsWritten) {
    const std::filesystem::path path = dir_ / "read-only";
    std::ofstream(path, std::ios::binary) << "hello";
    System::File file;
    file.open(path.wstring(), System::File::kRead);  // a write to it fails
    Plugin::BackgroundFileWriter writer(file, 1 << 20);
    writer.write("abc", 3);
    EXPECT_THROW(
        {
            writer.write("def", 3);
            writer.finish();
        },
        std::exception);
    // Once failed, every later call says so.
    EXPECT_THROW(writer.write("ghi", 3), std::exception);
    EXPECT_THROW(writer.finish(), std::exception);
    writer.abandon();
    file.commit();
    EXPECT_EQ(contents(path), "hello");
}

}  // namespace
