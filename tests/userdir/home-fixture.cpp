// The test program's private home directory.
#include "home-fixture.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Removed with everything in it when the test program ends; a forked child that exits leaves it.
struct private_home {
    std::string path;
    pid_t owner = getpid();

    private_home()
    {
        char *dir = g_dir_make_tmp("orvandel-home-XXXXXX", nullptr);
        path = dir ? dir : "/nonexistent";
        g_free(dir);
        setenv("HOME", path.c_str(), 1);
        g_mkdir((path + "/.orvandel").c_str(), 0700);
    }
    ~private_home()
    {
        if (getpid() == owner)
            remove_tree(path);
    }
};

}  // namespace

const std::string &test_home()
{
    static const private_home home;
    return home.path;
}

std::string test_user_dir()
{
    return test_home() + "/.orvandel";
}

namespace {
// The home directory is fixed once per process: make it before any test runs.
const bool home_made = !test_home().empty();
}  // namespace

void copy_file(const std::string &from, const std::string &to, int mode)
{
    write_text_file(to, read_text_file(from), mode);
}
