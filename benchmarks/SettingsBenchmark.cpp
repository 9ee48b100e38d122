// How loading the settings file scales: a million distinct keys, and large
// files of one repeated key or of one LF-only line. Loading goes through the
// fake host, so the figures include its code page 932 decoding.

#include <benchmark/benchmark.h>

#include <string>

#include "settings/CINIFile.h"
#include "tests/fake/CFakeHost.h"

namespace kirva {
namespace {

void LoadFile(benchmark::State& state, const std::string& bytes) {
    // The file goes into the host once, before timing starts: the loop times
    // the load alone (and the release of the table it built).
    testing::CFakeHost host;
    host.AddFile(u"C:\\Tool\\data\\KIRVA_pointer.ini", bytes);
    for (auto _ : state) {
        CINIFile settings(host);
        if (!settings.ReadINIFile(u"C:\\Tool\\data\\KIRVA_pointer.ini")) {
            state.SkipWithError("the load failed");
            return;
        }
        benchmark::DoNotOptimize(settings.Value(u"Arrow"));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

void DistinctKeys(benchmark::State& state) {
    std::string bytes;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        bytes += "Key" + std::to_string(i) + " = value" + std::to_string(i) + ".cur\r\n";
    }
    LoadFile(state, bytes);
}
BENCHMARK(DistinctKeys)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void OneKeyRepeated(benchmark::State& state) {
    const std::string line = "Arrow = " + std::string(90, 'x') + "\r\n";
    std::string bytes;
    while (bytes.size() < static_cast<std::size_t>(state.range(0)) << 20U) {
        bytes += line;
    }
    LoadFile(state, bytes);
}
BENCHMARK(OneKeyRepeated)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// Lines broken by LF alone are one line: one key, one huge value.
void LfOnlyLines(benchmark::State& state) {
    std::string bytes(static_cast<std::size_t>(state.range(0)) << 20U, 'a');
    bytes[10] = '=';
    for (std::size_t i = 50; i < bytes.size(); i += 80) {
        bytes[i] = '\n';
    }
    LoadFile(state, bytes);
}
BENCHMARK(LfOnlyLines)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kirva

BENCHMARK_MAIN();
