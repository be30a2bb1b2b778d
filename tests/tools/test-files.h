// Test helpers: whole text files and temporary directories.
#pragma once

#include <glib.h>
#include <glib/gstdio.h>

#include <string>

// The whole file, or "" when it cannot be read.
inline std::string read_text_file(const std::string &path)
{
    gchar *contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr))
        return "";
    std::string text(contents, length);
    g_free(contents);
    return text;
}

// Writes the whole file and gives it the mode.
inline void write_text_file(const std::string &path, const std::string &text, int mode = 0644)
{
    g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr);
    g_chmod(path.c_str(), mode);
}

// Removes the directory with everything in it.
inline void remove_tree(const std::string &dir)
{
    GDir *d = g_dir_open(dir.c_str(), 0, nullptr);
    if (!d)
        return;
    while (const char *name = g_dir_read_name(d)) {
        std::string path = dir + "/" + name;
        if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR) && !g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK))
            remove_tree(path);
        else
            g_remove(path.c_str());
    }
    g_dir_close(d);
    g_rmdir(dir.c_str());
}

// A new temporary directory named after the prefix, removed with everything in it by the destructor.
struct temp_dir {
    explicit temp_dir(const char *prefix = "orvandel-test")
    {
        char *d = g_dir_make_tmp((std::string(prefix) + "-XXXXXX").c_str(), nullptr);
        dir = d ? d : "/nonexistent";
        g_free(d);
    }
    ~temp_dir() { remove_tree(dir); }
    temp_dir(const temp_dir &) = delete;
    temp_dir &operator=(const temp_dir &) = delete;
    std::string path(const std::string &name) const { return dir + "/" + name; }
    std::string dir;
};
