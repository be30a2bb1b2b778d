// Test helper: a shell command line run to its end, with what it wrote on its standard output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct run_result {
    int status;          // the exit status; -1 when it did not start or did not exit
    std::string output;  // its standard output (and standard error where the command line sends it there)
};

inline run_result run(const std::string &command)
{
    run_result result{-1, ""};
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return result;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        result.output.append(buf, n);
    int status = pclose(p);
    result.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
