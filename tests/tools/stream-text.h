// Test helper: what a writer puts on a stream, as a string.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

inline std::string stream_text(const std::function<void(FILE *)> &write)
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    write(out);
    std::fclose(out);
    std::string written(text, size);
    std::free(text);
    return written;
}
