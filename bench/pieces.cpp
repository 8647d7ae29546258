// The pieces of a cycle, each alone: scanning an entry, rendering a number,
// one solve_and_report, and the console text of a whole cycle.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "bias.h"
#include "console.h"
#include "feed.h"
#include "render.h"
#include "scan.h"

namespace {

// Text n times as the console's whole input.
void feed_repeated(const std::string &text, int n)
{
    std::string all;
    for (int i = 0; i < n; i++)
        all += text;
    feed(all);
}

void scan_entry(benchmark::State &state)
{
    feed_repeated("4.7\n", 1 << 16);
    int left = 1 << 16;
    float v;
    for (auto _ : state) {
        if (left-- == 0) {
            state.PauseTiming();
            feed_again();
            left = (1 << 16) - 1;
            state.ResumeTiming();
        }
        con_scanf("%f", &v);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(scan_entry);

void render_number(benchmark::State &state)
{
    char buf[RENDER2_MAX];
    double v = 12.125;
    for (auto _ : state) {
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(render2(v, buf));
    }
}
BENCHMARK(render_number);

void solve_into_sink(benchmark::State &state)
{
    std::string sink;
    con_set_charset(CS_UTF8);
    con_set_sink(&sink);
    for (auto _ : state) {
        circuit c = {12, 999, 470, 4.7f, 100, 0.6f};
        solve_and_report(c);
        sink.clear();
    }
    con_set_sink(nullptr);
}
BENCHMARK(solve_into_sink);

// The whole dialogue over a batch of cycles, its output to /dev/null as in a
// batch run.
void whole_cycle(benchmark::State &state)
{
    const int cycles = 1000;
    feed_repeated("12\n999\n470\n4.7\n100\n0.6\n1\n", cycles);
    con_set_charset(CS_UTF8);
    std::fflush(stdout);
    int saved = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    for (auto _ : state) {
        feed_again();
        dialogue();
    }
    con_flush();
    dup2(saved, 1);
    close(saved);
    close(null);
    state.SetItemsProcessed(state.iterations() * cycles);
}
BENCHMARK(whole_cycle);

}  // namespace

BENCHMARK_MAIN();
