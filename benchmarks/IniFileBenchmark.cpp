// Loading and saving a 20 MB ini document shaped like a large project file: numbered object sections with
// their effect sections, short numeric keys, some longer texts (UTF-8), CR LF line ends.
//
//     bench_IniFileBenchmark --benchmark_counters_tabular=true
//
// bytes_per_second is the document's size over the time of one load or save.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "system/IniFile.h"

namespace {

// Builds one synthetic ini text in memory and times four operations on it: parsing it from memory,
// parsing it from disk, writing it out, and walking its sections by number. The text is made on
// first use and shared by all four benchmarks, each of which fetches it before its timed loop. The
// lookup benchmark depends on the section names made here, so the generator and that loop have to
// change together.
const std::string& document() {
    // Google Benchmark may call a benchmark function several times to settle the iteration count;
    // the static keeps those calls from rebuilding the text.
    static const std::string text = [] {
        constexpr std::size_t kTarget = 20u << 20;
        std::string out;
        // The size is tested only before each object, so the last one runs past the target; the
        // margin holds it without a reallocation.
        out.reserve(kTarget + 4096);
        // A fixed seed keeps the document the same from run to run, so timings can be compared.
        std::mt19937 random(12345);
        out += "[project]\r\nversion=2001000\r\nfile=C:\\\xE5\x8B\x95\xE7\x94\xBB\\project.mbp2\r\n";
        // Numbers start at 0 without gaps. Object 12 gives the sections [12], [12.0], [12.1] and
        // [12.2].
        for (int object = 0; out.size() < kTarget; ++object) {
            const std::string name = std::to_string(object);
            out += "[" + name + "]\r\n";
            out += "layer=" + std::to_string(random() % 100) + "\r\n";
            out += "frame=" + std::to_string(random() % 100000) + "," + std::to_string(random() % 100000) + "\r\n";
            out += "group=" + std::to_string(random() % 10) + "\r\n";
            out += "focus=0\r\n";
            for (int effect = 0; effect < 3; ++effect) {
                out += "[" + name + "." + std::to_string(effect) + "]\r\n";
                out += "effect.name=\xE6\xA8\x99\xE6\xBA\x96\xE6\x8F\x8F\xE7\x94\xBB\r\n";
                out += "X=" + std::to_string(random() % 2000) + ".000000\r\n";
                out += "Y=" + std::to_string(random() % 2000) + ".000000,-" + std::to_string(random() % 500) +
                       ".000000,1\r\n";
                out += "Z=0.00\r\n";
                out += "\xE6\x8B\xA1\xE5\xA4\xA7\xE7\x8E\x87=100.00\r\n";
                // Digits 3 and 7 give ff3070: always six hex digits.
                out += "color=ff" + std::to_string(random() % 10) + "0" + std::to_string(random() % 10) + "0\r\n";
                // 40 to 119 characters, in the first effect of each object only.
                if (effect == 0) out += "text=" + std::string(40 + random() % 80, 'a') + "\r\n";
            }
        }
        return out;
    }();
    return text;
}

struct TempFile {
    TempFile() {
        // The random suffix keeps simultaneous runs out of each other's folder.
        path = std::filesystem::temp_directory_path() / ("mobrix_ini_bench_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path);
    }
    ~TempFile() {
        // The error_code overload reports failure without throwing, which would end the program
        // from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

void BM_IniLoadMemory(benchmark::State& state) {
    const std::string& text = document();
    std::size_t values = 0;
    for (auto _ : state) {
        // A new object each round makes every load start empty; its destruction is timed too.
        System::IniFile ini;
        ini.loadMemory(text.c_str());
        values = ini.sectionCount();
        benchmark::DoNotOptimize(values);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["sections"] = static_cast<double>(values);
    state.counters["MB"] = static_cast<double>(text.size()) / (1 << 20);
}

void BM_IniLoadFile(benchmark::State& state) {
    const std::string& text = document();
    TempFile folder;
    const std::filesystem::path file = folder.path / "project.ini";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the first load. Binary mode keeps the CR LF ends as they are.
    std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    for (auto _ : state) {
        System::IniFile ini;
        ini.loadFile(file.wstring(), false, false);
        benchmark::DoNotOptimize(ini.sectionCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_IniSave(benchmark::State& state) {
    const std::string& text = document();
    System::IniFile ini;
    ini.loadMemory(text.c_str());
    TempFile folder;
    const std::wstring file = (folder.path / "saved.ini").wstring();
    for (auto _ : state) System::IniFile::Save(ini, file);
    // Uses the size of the file as written, which need not equal that of the source text.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(file)));
}

// The readers' pattern: numbered sections until the first missing one, a few keys of each.
void BM_IniLookup(benchmark::State& state) {
    System::IniFile ini;
    ini.loadMemory(document().c_str());
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::int32_t k = 0;; ++k) {
            const System::IniFile::SectionRef object = ini.getSection(std::to_string(k));
            // The only way out of the loop: the first number without a section.
            if (object.empty()) break;
            sum += object.findValue("layer").toInt(0);
            sum += ini.getIndexedSection(object.name, 0).findValue("X").text.size();
        }
        benchmark::DoNotOptimize(sum);
    }
    // A nominal rate: the whole document's size, though a pass reads just two values per object.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}

}  // namespace

BENCHMARK(BM_IniLoadMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IniLoadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IniSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IniLookup)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
