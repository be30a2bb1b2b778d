// Paths, temporary files, EBCDIC conversion, the capture interface list and the home directory.
#include "util.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include <glib/gstdio.h>

#include "platform.h"

const char *util_last_separator(const char *path)
{
    return std::strrchr(path, '/');
}

const char *util_base_name(const char *path)
{
    const char *sep = util_last_separator(path);
    return sep ? sep + 1 : path;
}

char *util_dir_name(char *path)
{
    char *sep = std::strrchr(path, '/');
    if (!sep)
        return nullptr;
    // A file in the root directory has "/" as its directory, not the empty text.
    if (sep == path)
        sep[1] = '\0';
    else
        *sep = '\0';
    return path;
}

char *util_join_args(int count, char *const *args, int first)
{
    std::string joined;
    for (int i = first; i < count; i++) {
        if (i > first)
            joined += ' ';
        joined += args[i];
    }
    return g_strdup(joined.c_str());
}

int util_try_temp_dir(char *buf, size_t size, const char *dir, const char *prefix)
{
    static const char unique[] = "XXXXXX";  // what mkstemp replaces
    if (size < std::strlen(dir) + std::strlen(prefix) + sizeof unique) {
        if (size > 0)
            g_snprintf(buf, size, "%s%s%s", dir, prefix, unique);
        errno = ENAMETOOLONG;
        return -1;
    }
    g_snprintf(buf, size, "%s%s%s", dir, prefix, unique);
    mode_t old_mask = umask(077);
    int fd = mkstemp(buf);
    int saved = errno;
    umask(old_mask);
    errno = saved;
    return fd;
}

int util_make_temp_file(char *buf, size_t size, const char *prefix)
{
    int fd = -1;
    for (const std::string &dir : platform_temp_dirs()) {
        fd = util_try_temp_dir(buf, size, dir.c_str(), prefix);
        if (fd != -1)
            break;
    }
    return fd;
}

namespace {

using byte_table = std::array<uint8_t, 256>;

constexpr void set_run(byte_table &t, int from, const char *chars)
{
    for (int i = 0; chars[i]; i++)
        t[from + i] = static_cast<uint8_t>(chars[i]);
}

constexpr byte_table make_ebcdic_to_ascii()
{
    byte_table t{};
    for (int i = 0; i < 256; i++)
        t[i] = '.';
    for (int i = 0x00; i <= 0x3f; i++)
        t[i] = static_cast<uint8_t>(i);
    t[0x30] = t[0x31] = t[0x3e] = '.';
    t[0x40] = ' ';
    set_run(t, 0x4c, "<(+|");
    t[0x50] = '&';
    set_run(t, 0x5a, "!$*);^");
    set_run(t, 0x60, "-/");
    set_run(t, 0x6a, "|,%_>?");
    set_run(t, 0x7a, ":#@'=\"");
    set_run(t, 0x81, "abcdefghi");
    set_run(t, 0x91, "jklmnopqr");
    set_run(t, 0xa1, "~stuvwxyz");
    t[0xad] = '[';
    t[0xbd] = ']';
    set_run(t, 0xc0, "{ABCDEFGHI");
    set_run(t, 0xd0, "}JKLMNOPQR");
    t[0xe0] = '\\';
    set_run(t, 0xe2, "STUVWXYZ");
    set_run(t, 0xf0, "0123456789");
    return t;
}

constexpr byte_table make_ascii_to_ebcdic()
{
    byte_table t{};
    for (int i = 0; i < 256; i++)
        t[i] = 0x4b;
    for (int i = 0x00; i <= 0x1f; i++)
        t[i] = static_cast<uint8_t>(i);
    // Every printable character goes to the code that the other table maps back to it.
    const byte_table back = make_ebcdic_to_ascii();
    for (int e = 0x40; e < 256; e++) {
        uint8_t a = back[e];
        if (a >= 0x20 && a < 0x7f && a != '.' && t[a] == 0x4b)
            t[a] = static_cast<uint8_t>(e);
    }
    t['|'] = 0x6a;
    t['`'] = 0x7d;
    return t;
}

constexpr byte_table ebcdic_to_ascii = make_ebcdic_to_ascii();
constexpr byte_table ascii_to_ebcdic = make_ascii_to_ebcdic();

}  // namespace

uint8_t util_ebcdic_to_ascii_char(uint8_t c)
{
    return ebcdic_to_ascii[c];
}

void util_ebcdic_to_ascii(uint8_t *buf, size_t count)
{
    for (size_t i = 0; i < count; i++)
        buf[i] = ebcdic_to_ascii[buf[i]];
}

uint8_t util_ascii_to_ebcdic_char(uint8_t c)
{
    return ascii_to_ebcdic[c];
}

size_t util_ascii_to_ebcdic(uint8_t *buf, size_t count)
{
    for (size_t i = 0; i < count; i++)
        buf[i] = ascii_to_ebcdic[buf[i]];
    return count;
}

GList *util_interface_list(int *err_kind, char *errbuf)
{
    GList *list = nullptr;
    for (const std::string &name : platform_interface_names(err_kind, errbuf))
        list = g_list_append(list, g_strdup(name.c_str()));
    return list;
}

void util_interface_list_free(GList *list)
{
    g_list_free_full(list, g_free);
}

const char *util_home_dir()
{
    static const std::string home = platform_home_dir();
    return home.c_str();
}

char *util_user_file_path(const char *name)
{
    return g_strdup_printf("%s/.orvandel/%s", util_home_dir(), name);
}

int util_make_user_dir()
{
    char *dir = g_strdup_printf("%s/.orvandel", util_home_dir());
    int result = 0;
    if (mkdir(dir, 0700) != 0 && errno != EEXIST)
        result = errno;
    g_free(dir);
    return result;
}

bool util_read_line(FILE *stream, std::string &line)
{
    line.clear();
    int c;
    bool any = false;
    while ((c = getc(stream)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line += static_cast<char>(c);
    }
    return any;
}

int util_replacement_begin(util_replacement *r, const char *path)
{
    struct stat st;
    bool exists = stat(path, &st) == 0;
    char *resolved = exists ? realpath(path, nullptr) : nullptr;
    r->target = resolved ? resolved : path;
    free(resolved);
    r->temp = r->target + ".XXXXXX";
    int fd = g_mkstemp(r->temp.data());
    if (fd < 0) {
        r->temp.clear();
        return -1;
    }
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, exists ? st.st_mode & 07777 : 0644 & ~mask);
    return fd;
}

int util_replacement_end(util_replacement *r, int written)
{
    int err = 0;
    if (r->temp.empty())
        return EINVAL;
    if (written && rename(r->temp.c_str(), r->target.c_str()) != 0)
        err = errno;
    if (!written || err != 0)
        g_remove(r->temp.c_str());
    r->temp.clear();
    return err;
}

FILE *util_replacement_open(util_replacement *r, const char *path)
{
    // What exists and is no plain file (a device, a FIFO, a directory, a link that leads nowhere)
    // cannot be replaced: it is opened itself, and fails to open as it always did.
    struct stat st;
    bool unresolved_link = lstat(path, &st) == 0 && S_ISLNK(st.st_mode) && stat(path, &st) != 0;
    if (unresolved_link || (stat(path, &st) == 0 && !S_ISREG(st.st_mode))) {
        r->target = path;
        r->temp.clear();
        return fopen(path, "w");
    }
    int fd = util_replacement_begin(r, path);
    if (fd < 0)
        return nullptr;
    FILE *stream = fdopen(fd, "w");
    if (!stream) {
        int err = errno;
        close(fd);
        util_replacement_end(r, FALSE);
        errno = err;
    }
    return stream;
}

int util_replacement_close(util_replacement *r, FILE *stream)
{
    int err = fflush(stream) != 0 || ferror(stream) ? (errno ? errno : EIO) : 0;
    if (fclose(stream) != 0 && err == 0)
        err = errno ? errno : EIO;
    if (r->temp.empty())
        return err;  // written in place
    int renamed = util_replacement_end(r, err == 0);
    return err ? err : renamed;
}
