// Benchmark of the conversation table: adding N conversations and finding each of them again from the
// other end, for growing N; the fitted complexity shows whether the cost per conversation stays flat.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "conversation.h"

namespace {

// The ends of conversation i: clients of a few /24 networks on consecutive ports to a few servers,
// as a busy link sees them.
struct ends {
    uint8_t client[4], server[4];
    uint32_t client_port, server_port;
};

std::vector<ends> make_ends(size_t n)
{
    std::vector<ends> v(n);
    for (size_t i = 0; i < n; i++) {
        uint32_t c = static_cast<uint32_t>(i);
        v[i] = {{192, 168, static_cast<uint8_t>(c >> 16 & 0x3f), static_cast<uint8_t>(c >> 8)},
                {10, 0, static_cast<uint8_t>(c % 7), static_cast<uint8_t>(80 + c % 5)},
                1024 + (c & 0xff) * 200 + (c >> 22),
                c % 3 ? 443u : 80u};
    }
    return v;
}

void BM_conversations_add_and_find(benchmark::State &state)
{
    std::vector<ends> v = make_ends(static_cast<size_t>(state.range(0)));
    size_t found = 0;
    for (auto _ : state) {
        conversation_table_reset();
        for (const ends &e : v) {
            net_address a, b;
            net_address_set(&a, ADDR_IPV4, 4, e.client);
            net_address_set(&b, ADDR_IPV4, 4, e.server);
            conversation_add(&a, &b, PORT_TCP, e.client_port, e.server_port, nullptr);
        }
        for (const ends &e : v) {
            net_address a, b;
            net_address_set(&a, ADDR_IPV4, 4, e.client);
            net_address_set(&b, ADDR_IPV4, 4, e.server);
            found += conversation_find(&b, &a, PORT_TCP, e.server_port, e.client_port) != nullptr;
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_conversations_add_and_find)
    ->RangeMultiplier(2)
    ->Range(1 << 17, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
