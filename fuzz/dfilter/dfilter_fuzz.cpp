// Fuzz target: compiles arbitrary filter text and tests what compiles against decoded test frames.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dfilter.h"
#include "filter-fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static test_packet *packets = [] {
        filter_fixture_setup();
        static test_packet frames[3] = {make_tcp_packet(), make_udp_packet(), make_all_types_packet()};
        return frames;
    }();

    // The text ends at its first NUL, as any C string would.
    std::string text(reinterpret_cast<const char *>(data), size);
    text.resize(std::char_traits<char>::length(text.c_str()));

    dfilter_program *program = nullptr;
    if (dfilter_build(text.c_str(), &program) != 0) {
        // A failed compile always says why.
        if (!dfilter_error_text || !dfilter_error_text[0]) {
            std::fprintf(stderr, "compile failed without a message\n");
            std::abort();
        }
        return 0;
    }
    for (int i = 0; i < 3; i++)
        dfilter_matches(program, packets[i].tree, packets[i].bytes.data(), packets[i].captured_length);
    dfilter_release(program);
    return 0;
}
