// The libFuzzer target of one reader of outside data (built with clang only), made once per reader: the
// compile definitions name the header with the reader's input and its run function. Run one with its
// corpus and the text formats' dictionary, e.g.
//     fuzz_ScriptHeaderFuzz -max_total_time=300 -dict=tests/fuzz/text-formats.dict tests/fuzz/script-corpus
#include <cstddef>
#include <cstdint>

#include MOBRIX_FUZZ_INPUT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MOBRIX_FUZZ_RUN(data, size);
    return 0;
}
