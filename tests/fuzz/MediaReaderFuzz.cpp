// libFuzzer target of the AVI, WAV and BMP/TGA readers (built with clang only). Run it with the corpus:
//     fuzz_MediaReaderFuzz -max_total_time=300 tests/fuzz/media-corpus
#include <cstddef>
#include <cstdint>

#include "MediaReaderInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput::run(data, size);
    return 0;
}
