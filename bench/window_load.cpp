// orvandel-window-load: starts the program with its window as the user would, then opens a file into it as
// File/Open does and, with -d, applies a display filter as the filter bar does; prints what each took.
//
// One line: "load SECONDS refilter SECONDS frames N displayed M rss-before KIB rss-after KIB peak KIB"
// (refilter 0 without -d). The times are the operations' own, each until the window has drawn what
// it left; the program's start-up is not counted.
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "file.h"
#include "main.h"
#include "ui-calls.h"

namespace {

long status_kib(const char *key)
{
    FILE *f = fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    size_t n = strlen(key);
    while (fgets(line, sizeof line, f))
        if (strncmp(line, key, n) == 0)
            sscanf(line + n, "%ld", &value);
    fclose(f);
    return value;
}

double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Until the window has drawn what the last operation left it.
void settle()
{
    for (int i = 0; i < 3; i++)
        ui_run_pending_events();
}

}  // namespace

int main(int argc, char **argv)
{
    const char *filter = nullptr;
    int opt;
    while ((opt = getopt(argc, argv, "d:")) != -1) {
        if (opt != 'd') {
            fprintf(stderr, "usage: orvandel-window-load [-d FILTER] FILE\n");
            return 2;
        }
        filter = optarg;
    }
    if (optind != argc - 1) {
        fprintf(stderr, "usage: orvandel-window-load [-d FILTER] FILE\n");
        return 2;
    }
    const char *file_name = argv[optind];
    char program[] = "orvandel", no_names[] = "-n";
    char *args[] = {program, no_names, nullptr};
    orvandel_start(2, args);
    settle();
    long before = status_kib("VmRSS:");

    auto start = std::chrono::steady_clock::now();
    if (int err = file_open(file_name, FALSE, &cf); err != 0) {
        fprintf(stderr, "orvandel-window-load: %s cannot be opened (%d)\n", file_name, err);
        return 1;
    }
    file_read_all(&cf);
    settle();
    double load = since(start);
    long after = status_kib("VmRSS:");

    double refilter = 0;
    if (filter) {
        start = std::chrono::steady_clock::now();
        file_set_display_filter(&cf, g_strdup(filter));
        settle();
        refilter = since(start);
    }
    printf("load %.3f refilter %.3f frames %u displayed %d rss-before %ld rss-after %ld peak %ld\n",
           load,
           refilter,
           cf.count,
           packet_list_row_count(),
           before,
           after,
           status_kib("VmHWM:"));
    fflush(stdout);
    _exit(0);
}
