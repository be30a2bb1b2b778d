// Benchmark of dfilter_matches: typical filters tested against decoded test frames.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "dfilter.h"
#include "filter-fixture.h"

namespace {

const char *const filters[] = {
    "xtcp.port eq 80",
    "xip.src eq 10.0.0.0/8 and xtcp.port eq 80",
    "xeth.src eq 08:00:20:01:02:03 or xeth.dst eq 08:00:20:01:02:03",
    "frame[12:2] eq 08:00 and frame[-2:2] eq 0d:0a",
    "not xudp and (xtcp.flags.syn or xip.flags.df)",
    "xudp.port eq 53 or xtcp.port eq 53 or xtcp.port eq 443 or xip.addr eq gateway.test",
};

void BM_dfilter_matches(benchmark::State &state)
{
    filter_fixture_setup();
    const char *text = filters[state.range(0)];
    dfilter_program *program = nullptr;
    if (dfilter_build(text, &program) != 0) {
        std::fprintf(stderr, "%s: %s\n", text, dfilter_error_text);
        std::abort();
    }
    test_packet packets[2] = {make_tcp_packet(), make_udp_packet()};
    size_t matched = 0;
    for (auto _ : state) {
        for (const test_packet &p : packets)
            matched += dfilter_matches(program, p.tree, p.bytes.data(), p.captured_length);
    }
    benchmark::DoNotOptimize(matched);
    state.SetLabel(text);
    state.SetItemsProcessed(state.iterations() * 2);
    dfilter_release(program);
}

}  // namespace

BENCHMARK(BM_dfilter_matches)->DenseRange(0, sizeof filters / sizeof filters[0] - 1);

BENCHMARK_MAIN();
