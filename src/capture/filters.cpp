// Reading and writing the named-filter list of ~/.orvandel/filters: one "\"name\" text" line each.
#include "filters.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "file-ops.h"
#include "ui-calls.h"
#include "util.h"

GList *named_filter_list = nullptr;

namespace {

std::string filters_path()
{
    char *path = g_strdup_printf("%s/%s", util_home_dir(), ".orvandel/filters");
    std::string result = path;
    g_free(path);
    return result;
}

// What one line (without its newline) holds; a filter is stored in out.
enum class line_kind {
    none,
    filter,
    malformed
};

line_kind parse_line(const std::string &line, named_filter *out)
{
    size_t open = line.find('"');
    if (open == std::string::npos)
        return line_kind::none;
    size_t close = line.find('"', open + 1);
    if (close == std::string::npos)
        return line_kind::malformed;
    size_t start = close + 1;
    while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start])))
        start++;
    if (start >= line.size())
        return line_kind::malformed;
    out->name = line.substr(open + 1, close - open - 1);
    out->text = line.substr(start);
    return line_kind::filter;
}

}  // namespace

void filters_read()
{
    if (named_filter_list)
        return;
    std::string path = filters_path();
    FILE *file = std::fopen(path.c_str(), "r");
    if (!file)
        return;
    // Lines of any length: every filter the dialog can save reads back whole.
    std::string line;
    int line_number = 0;
    while (util_read_line(file, line)) {
        line_number++;
        named_filter filter;
        switch (parse_line(line, &filter)) {
        case line_kind::none:
            break;
        case line_kind::malformed:
            g_warning("Malformed filter in '%s' line %d.", path.c_str(), line_number);
            break;
        case line_kind::filter:
            named_filter_list = g_list_append(named_filter_list, new named_filter(std::move(filter)));
            break;
        }
    }
    std::fclose(file);
}

int filters_write()
{
    util_make_user_dir();
    std::string path = filters_path();
    util_replacement replacement;
    FILE *file = util_replacement_open(&replacement, path.c_str());
    if (!file) {
        message_box(
            MESSAGE_BOX_WARNING, nullptr, "Could not open\n%s\nfor writing: %s.", path.c_str(), g_strerror(errno));
        return FALSE;
    }
    for (GList *item = named_filter_list; item; item = item->next) {
        auto *filter = static_cast<named_filter *>(item->data);
        std::fprintf(file, "\"%s\" %s\n", filter->name.c_str(), filter->text.c_str());
    }
    // A full disk must not pass for saved filters, nor cost the ones saved before.
    int err = util_replacement_close(&replacement, file);
    if (err != 0) {
        file_error_message_box(file_write_error_text(err), path.c_str());
        return FALSE;
    }
    return TRUE;
}

const char *named_filter_refusal(const char *name, const char *text)
{
    if (std::strchr(name, '"'))
        return "Filter names must not use the '\"' character.";
    if (std::strpbrk(name, "\r\n") || std::strpbrk(text, "\r\n"))
        return "Filter names and strings must not use line breaks.";
    return nullptr;
}

void named_filter_delete(named_filter *filter)
{
    named_filter_list = g_list_remove(named_filter_list, filter);
    delete filter;
}

bool named_filter_alive(const named_filter *filter)
{
    return filter && g_list_find(named_filter_list, filter) != nullptr;
}
