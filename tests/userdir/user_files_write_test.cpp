// The writers of the user's own files: a save that fails part-way leaves the file as it was.
#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <signal.h>
#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

#include "color-filters.h"
#include "filters.h"
#include "home-fixture.h"
#include "prefs.h"
#include "ui-record.h"

namespace {

// Runs write with the largest file this process may write cut to a few bytes, as a full disk
// would cut it; the write's own result is returned.
int with_short_disk(const std::function<int()> &write)
{
    struct rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    struct sigaction ignore = {}, old_action;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old_action);
    struct rlimit small = old_limit;
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    int result = write();
    setrlimit(RLIMIT_FSIZE, &old_limit);
    sigaction(SIGXFSZ, &old_action, nullptr);
    return result;
}

struct writer_case {
    const char *file;
    std::function<int()> write;  // TRUE when it reports success
};

TEST(UserFiles, AFailedSaveKeepsTheOldFile)
{
    named_filter_list = g_list_append(named_filter_list, new named_filter{"web", "tcp.port == 80"});
    color_filter_set colours = {0, -1};
    color_filter_new(&colours, "dns", "udp.port == 53");
    const std::vector<writer_case> cases = {
        {"preferences",
         [] {
             char *path = nullptr;
             return prefs_write(&path) == 0;
         }},
        {"filters", [] { return filters_write(); }},
        {"colorfilters", [] { return color_filters_write(); }},
    };
    for (const writer_case &c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = test_user_dir() + "/" + c.file;
        const std::string old_text(200, '#');
        write_text_file(path, old_text + "\n");
        EXPECT_FALSE(with_short_disk(c.write));
        EXPECT_EQ(read_text_file(path), old_text + "\n");
        // Nothing of the new file is left beside it.
        GDir *dir = g_dir_open(test_user_dir().c_str(), 0, nullptr);
        ASSERT_NE(dir, nullptr);
        while (const char *name = g_dir_read_name(dir))
            EXPECT_EQ(std::string(name).rfind(std::string(c.file) + ".", 0), std::string::npos) << name;
        g_dir_close(dir);
        g_remove(path.c_str());
        ui_record_messages();
    }
    while (named_filter_list)
        named_filter_delete(static_cast<named_filter *>(named_filter_list->data));
}

}  // namespace
