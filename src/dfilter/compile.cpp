// Compiling filter text into a program, the compile's error message, and releasing programs.
#include <cstdarg>
#include <cstdio>

#include "dfilter-int.h"

const char *dfilter_error_text = nullptr;

namespace {
char error_buffer[1024];
}  // namespace

void dfilter_set_error(const char *format, ...)
{
    if (dfilter_error_text)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(error_buffer, sizeof error_buffer, format, args);
    va_end(args);
    dfilter_error_text = error_buffer;
}

bool dfilter_error_recorded()
{
    return dfilter_error_text != nullptr;
}

int dfilter_build(const char *text, dfilter_program **program)
{
    ORV_ASSERT(text != NULL);
    static uint64_t programs_built = 0;
    auto *built = new dfilter_program;
    built->serial = ++programs_built;
    dfilter_scanner scanner;
    dfilter_scanner_start(&scanner, text);
    dfilter_error_text = nullptr;

    int result = dfilter_parse(&scanner, built);
    dfilter_scanner_end(&scanner);

    // A refused field ends the input early, which the parser may still accept.
    if (dfilter_error_recorded() && result == 0)
        result = 1;
    if (result != 0 && !dfilter_error_recorded())
        dfilter_set_error("Unable to parse filter string \"%s\".", text);

    if (result != 0) {
        dfilter_release(built);
        return result;
    }
    if (!built->root) {
        dfilter_release(built);
        built = nullptr;
    }
    if (built)
        dfilter_compile_precheck(built);
    *program = built;
    return 0;
}

void dfilter_release(dfilter_program *program)
{
    delete program;
}
