// The export's file writer: writes and seeks reach the file in the order they were given, whatever the
// bound on what may wait; the first failure comes back to the producer and nothing after it is written.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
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
