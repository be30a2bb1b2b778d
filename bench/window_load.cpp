// orvandel-window-load: starts the program with -r FILE as the user would, loads the file into the
// main window, and prints the seconds that took and the resident memory afterwards.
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

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: orvandel-window-load FILE\n");
        return 2;
    }
    char program[] = "orvandel", no_names[] = "-n", read[] = "-r";
    char *args[] = {program, no_names, read, argv[1], nullptr};
    auto start = std::chrono::steady_clock::now();
    orvandel_start(4, args);
    // Until the window has drawn what the load left it.
    ui_run_pending_events();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("%.3f seconds %u frames %ld KiB resident %ld KiB peak\n",
           seconds,
           cf.count,
           status_kib("VmRSS:"),
           status_kib("VmHWM:"));
    fflush(stdout);
    _exit(0);
}
