// How loading the settings file scales, against the floor of reading the file
// and decoding it: many short lines, a million distinct keys, one key repeated
// in mixed letter case, one huge line, and lines broken by LF alone. Loading
// goes through the fake host, so the figures include its code page 932
// decoding. The file is put into the host once; only the load is timed.

#include <benchmark/benchmark.h>

#include <string>

#include "settings/CINIFile.h"
#include "tests/fake/CFakeHost.h"
#include "tests/fake/MCodePage.h"

namespace kirva {
namespace {

constexpr std::u16string_view kPath = u"C:\\Tool\\data\\KIRVA_pointer.ini";

// 移動 in code page 932: the Japanese text of the generated files.
const std::string kJapanese = "\x88\xDA\x93\xAE";

std::size_t Megabytes(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)) << 20U; }

void LoadFile(benchmark::State& state, std::string bytes) {
    testing::CFakeHost host;
    const std::size_t size = bytes.size();
    host.AddFile(kPath, std::move(bytes));
    host.RecordCalls(false); // a log of every line's decoding is no part of the load
    for (auto _ : state) {
        CINIFile settings(host);
        if (!settings.ReadINIFile(std::u16string(kPath))) {
            state.SkipWithError("the load failed");
            return;
        }
        // A key that no file holds: copying out a huge value is no part of the load.
        benchmark::DoNotOptimize(settings.Value(u"NoSuchKey"));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

// The floor: what reading the file and decoding it costs without parsing.
void ReadAndDecode(benchmark::State& state, std::string bytes) {
    testing::CFakeHost host;
    const std::size_t size = bytes.size();
    host.AddFile(kPath, std::move(bytes));
    host.RecordCalls(false);
    for (auto _ : state) {
        std::u16string text;
        {
            const auto file = host.OpenFileForRead(kPath);
            std::vector<std::byte> read(static_cast<std::size_t>(host.FileLength(kPath)));
            read.resize(file->Read(read));
            testing::AppendCp932AsUtf16(read, text);
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

// Short lines with distinct keys, every tenth value Japanese.
std::string ShortLines(std::size_t size) {
    std::string bytes;
    bytes.reserve(size + 64);
    for (std::size_t i = 0; bytes.size() < size; ++i) {
        const std::string number = std::to_string(i);
        bytes += "Key" + number + " = " + (i % 10 == 0 ? kJapanese : std::string("value")) + number + ".cur\r\n";
    }
    return bytes;
}

std::string DistinctKeys(std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        bytes += "Key" + std::to_string(i) + " = value" + std::to_string(i) + ".cur\r\n";
    }
    return bytes;
}

// One key in changing letter case, each line replacing the entry.
std::string RepeatedKey(std::size_t count) {
    const char* const spellings[] = {"Arrow", "ARROW", "arrow", "aRrOw"};
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        bytes += std::string(spellings[i % 4]) + " = " + std::to_string(i) + std::string(16, 'x') + ".cur\r\n";
    }
    return bytes;
}

// One line of the whole size: one key and a huge value, a tenth Japanese.
std::string OneLine(std::size_t size) {
    std::string bytes = "Arrow = ";
    bytes.reserve(size + 64);
    while (bytes.size() < size) {
        bytes += std::string(36, 'x') + kJapanese;
    }
    return bytes + "\r\n";
}

// Lines broken by LF alone are one line: one key, one huge value.
std::string LfOnlyLines(std::size_t size) {
    std::string bytes(size, 'a');
    bytes[10] = '=';
    for (std::size_t i = 50; i < bytes.size(); i += 80) {
        bytes[i] = '\n';
    }
    return bytes;
}

void LoadShortLines(benchmark::State& state) { LoadFile(state, ShortLines(Megabytes(state))); }
void FloorShortLines(benchmark::State& state) { ReadAndDecode(state, ShortLines(Megabytes(state))); }
void LoadDistinctKeys(benchmark::State& state) {
    LoadFile(state, DistinctKeys(static_cast<std::size_t>(state.range(0))));
}
void FloorDistinctKeys(benchmark::State& state) {
    ReadAndDecode(state, DistinctKeys(static_cast<std::size_t>(state.range(0))));
}
void LoadRepeatedKey(benchmark::State& state) {
    LoadFile(state, RepeatedKey(static_cast<std::size_t>(state.range(0))));
}
void FloorRepeatedKey(benchmark::State& state) {
    ReadAndDecode(state, RepeatedKey(static_cast<std::size_t>(state.range(0))));
}
void LoadOneLine(benchmark::State& state) { LoadFile(state, OneLine(Megabytes(state))); }
void FloorOneLine(benchmark::State& state) { ReadAndDecode(state, OneLine(Megabytes(state))); }
void LoadLfOnlyLines(benchmark::State& state) { LoadFile(state, LfOnlyLines(Megabytes(state))); }

BENCHMARK(LoadShortLines)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorShortLines)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadDistinctKeys)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorDistinctKeys)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadRepeatedKey)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorRepeatedKey)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadOneLine)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorOneLine)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadLfOnlyLines)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kirva

BENCHMARK_MAIN();
