// Reading and writing the named-filter list of ~/.orvandel/filters: one "\"name\" text" line each.
#include "filters.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "util.h"

GList *named_filter_list = nullptr;

namespace {

const size_t max_line = 2047;

std::string filters_path()
{
    char *path = g_strdup_printf("%s/%s", util_home_dir(), ".orvandel/filters");
    std::string result = path;
    g_free(path);
    return result;
}

// What one line (without its newline) holds; a filter is stored in out.
enum class line_kind { none, filter, malformed };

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

} // namespace

void filters_read()
{
    if (named_filter_list)
        return;
    std::string path = filters_path();
    FILE *file = std::fopen(path.c_str(), "r");
    if (!file)
        return;
    char buf[max_line + 1];
    int line_number = 0;
    while (std::fgets(buf, sizeof buf, file)) {
        line_number++;
        size_t len = std::strlen(buf);
        bool complete = len > 0 && buf[len - 1] == '\n';
        if (complete)
            buf[--len] = '\0';
        // The rest of an overlong line is dropped rather than read as a line of its own.
        if (!complete && len == max_line) {
            int c;
            while ((c = std::fgetc(file)) != EOF && c != '\n') {
            }
        }
        named_filter filter;
        switch (parse_line(std::string(buf, len), &filter)) {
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

void filters_write()
{
    util_make_user_dir();
    FILE *file = std::fopen(filters_path().c_str(), "w");
    if (!file)
        return;
    for (GList *item = named_filter_list; item; item = item->next) {
        auto *filter = static_cast<named_filter *>(item->data);
        std::fprintf(file, "\"%s\" %s\n", filter->name.c_str(), filter->text.c_str());
    }
    std::fclose(file);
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
