// The preferences record and its file: defaults, the line reader, the value parsers and the writer.
#include "prefs.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "column.h"
#include "util.h"

preferences user_prefs;

namespace {

// Limits of one preference line: longer names and values are refused with a warning.
constexpr size_t max_name_length = 48;
constexpr size_t max_value_length = 1024;
// A quoted text of a string list keeps at most this many characters.
constexpr size_t max_list_text = 255;

const char *const print_format_names[] = {"text", "postscript", nullptr};
const char *const print_destination_names[] = {"command", "file", nullptr};
const char *const line_style_names[] = {"NONE", "SOLID", "DOTTED", "TABBED", nullptr};
const char *const expander_style_names[] = {"NONE", "SQUARE", "TRIANGLE", "CIRCULAR", nullptr};

const char *const default_columns[][2] = {
    {"No.", "%m"},
    {"Time", "%t"},
    {"Source", "%s"},
    {"Destination", "%d"},
    {"Protocol", "%p"},
    {"Info", "%i"},
};

bool defaults_set = false;

const char *prefs_file_path()
{
    static char *path = g_strdup_printf("%s/%s/%s", util_home_dir(), ".orvandel", "preferences");
    return path;
}

void free_column_list(GList *list)
{
    for (GList *l = list; l; l = l->next)
        prefs_column_entry_free(static_cast<column_format_entry *>(l->data));
    g_list_free(list);
}

pref_color make_color(uint32_t pixel, uint16_t red, uint16_t green, uint16_t blue)
{
    return pref_color{pixel, red, green, blue};
}

// "rrggbb" to 16-bit channels: c becomes c * 65535 / 255, so 0x7f is 0x7F7F.
void parse_color(pref_color *color, const char *value)
{
    unsigned long rgb = strtoul(value, nullptr, 16);
    color->pixel = 0;
    color->red = static_cast<uint16_t>(((rgb >> 16) & 0xff) * 65535 / 255);
    color->green = static_cast<uint16_t>(((rgb >> 8) & 0xff) * 65535 / 255);
    color->blue = static_cast<uint16_t>((rgb & 0xff) * 65535 / 255);
}

unsigned channel_byte(uint16_t channel)
{
    return static_cast<unsigned>(channel) * 255 / 65535;
}

void set_text(char **field, const char *value)
{
    g_free(*field);
    *field = g_strdup(value);
}

void set_columns(const char *value)
{
    GList *texts = prefs_parse_string_list(value);
    guint count = g_list_length(texts);
    if (count > 0 && count % 2 == 0) {
        GList *columns = nullptr;
        for (GList *l = texts; l && l->next; l = l->next->next)
            columns = g_list_append(
                columns,
                prefs_column_entry_new(static_cast<const char *>(l->data), static_cast<const char *>(l->next->data)));
        free_column_list(user_prefs.column_list);
        user_prefs.column_list = columns;
        user_prefs.column_count = static_cast<int>(count / 2);
    }
    prefs_free_string_list(texts);
}

// The line reader: one character at a time, as the file's grammar is line-based with continuation lines.
enum reader_state {
    START,
    IN_NAME,
    PRE_VALUE,
    IN_VALUE,
    SKIP
};

struct pref_reader {
    const char *path;
    reader_state state = START;
    char name[max_name_length + 1] = {};
    size_t name_length = 0;
    char value[max_value_length + 1] = {};
    size_t value_length = 0;
    bool got_colon = false;
    int line = 1;
    int name_line = 1;
    // Where a "#" is text and not a comment: inside a quoted text of the value (a column title), and
    // anywhere in the free-text values, so that every value written reads back whole.
    bool in_quote = false;
    bool escaped = false;
    bool free_text = false;

    void finish_pending()
    {
        if (name_length == 0)
            return;
        if (got_colon) {
            name[name_length] = '\0';
            value[value_length] = '\0';
            if (!prefs_set_pref(name, value))
                prefs_warning("%s line %d: Bogus preference", path, name_line);
        } else {
            prefs_warning("%s line %d: Incomplete preference", path, name_line);
        }
        name_length = 0;
    }

    void skip_line()
    {
        state = SKIP;
        name_length = 0;
        value_length = 0;
        got_colon = false;
    }

    void append_value(int c)
    {
        if (value_length >= max_value_length) {
            prefs_warning("%s line %d: Value too long", path, line);
            skip_line();
            return;
        }
        value[value_length++] = static_cast<char>(c);
        if (escaped)
            escaped = false;
        else if (c == '"')
            in_quote = !in_quote;
        else if (c == '\\' && in_quote)
            escaped = true;
    }

    bool starts_comment(int c) const { return c == '#' && !in_quote && !free_text; }

    void put(int c)
    {
        if (c == '\n') {
            state = START;
            line++;
            return;
        }
        if (name_length >= max_name_length) {
            prefs_warning("%s line %d: Variable too long", path, line);
            skip_line();
            return;
        }
        switch (state) {
        case START:
            if (g_ascii_isalnum(c)) {
                finish_pending();
                state = IN_NAME;
                got_colon = false;
                name[0] = static_cast<char>(c);
                name_length = 1;
                name_line = line;
            } else if (g_ascii_isspace(c) && name_length > 0 && got_colon) {
                state = PRE_VALUE;  // a continuation line
            } else if (c == '#') {
                state = SKIP;
            } else {
                prefs_warning("%s line %d: Malformed line", path, line);
            }
            break;
        case IN_NAME:
            if (c == ':') {
                state = PRE_VALUE;
                value_length = 0;
                got_colon = true;
                in_quote = false;
                escaped = false;
                name[name_length] = '\0';
                free_text = strcmp(name, "print.file") == 0 || strcmp(name, "print.command") == 0;
            } else {
                name[name_length++] = static_cast<char>(c);
            }
            break;
        case PRE_VALUE:
            if (!g_ascii_isspace(c)) {
                state = IN_VALUE;
                append_value(c);
            }
            break;
        case IN_VALUE:
            if (starts_comment(c)) {
                while (value_length > 0 && g_ascii_isspace(value[value_length - 1]))
                    value_length--;
                state = SKIP;
            } else {
                append_value(c);
            }
            break;
        case SKIP:
            break;
        }
    }
};

void write_column_list(FILE *f)
{
    fprintf(f,
            "# Packet list column format.  Each pair of strings consists of a column title \n# and its format.\n"
            "%s: %s\n\n",
            "column.format",
            column_list_pref_text());
}

void write_color(FILE *f, const char *name, const pref_color &color)
{
    fprintf(
        f, "%s: %02x%02x%02x\n", name, channel_byte(color.red), channel_byte(color.green), channel_byte(color.blue));
}

const char *bool_text(int value)
{
    return value == 1 ? "TRUE" : "FALSE";
}

const char *style_name(const char *const *names, int style, int def)
{
    return names[style >= 0 && style <= 3 ? style : def];
}

}  // namespace

column_format_entry *prefs_column_entry_new(const char *title, const char *format)
{
    auto *entry = g_new(column_format_entry, 1);
    entry->title = g_strdup(title);
    entry->format = g_strdup(format);
    return entry;
}

void prefs_column_entry_free(column_format_entry *entry)
{
    g_free(entry->title);
    g_free(entry->format);
    g_free(entry);
}

void prefs_set_defaults()
{
    user_prefs.print_format = 0;
    user_prefs.print_destination = 0;
    set_text(&user_prefs.print_file, "orvandel.out");
    set_text(&user_prefs.print_command, "lpr");
    free_column_list(user_prefs.column_list);
    user_prefs.column_list = nullptr;
    for (const auto &column : default_columns)
        user_prefs.column_list = g_list_append(user_prefs.column_list, prefs_column_entry_new(column[0], column[1]));
    user_prefs.column_count = static_cast<int>(G_N_ELEMENTS(default_columns));
    // Dark red and dark blue on white, in values that the file's 8-bit channels write and read back
    // unchanged (0x7F7F is 0x7f; the pixel is never written and reads back as 0).
    user_prefs.stream_client_fg = make_color(0, 0x7F7F, 0, 0);
    user_prefs.stream_client_bg = make_color(0, 0xFFFF, 0xFFFF, 0xFFFF);
    user_prefs.stream_server_fg = make_color(0, 0, 0, 0x7F7F);
    user_prefs.stream_server_bg = make_color(0, 0xFFFF, 0xFFFF, 0xFFFF);
    user_prefs.gui_scrollbar_on_right = TRUE;
    user_prefs.gui_packet_list_sel_browse = FALSE;
    user_prefs.gui_protocol_tree_sel_browse = FALSE;
    user_prefs.gui_protocol_tree_line_style = 0;
    user_prefs.gui_protocol_tree_expander_style = 1;
    column_attach_pref_list(&user_prefs.column_list);
    defaults_set = true;
}

preferences *prefs_read(char **pf_path_return)
{
    if (!defaults_set)
        prefs_set_defaults();
    *pf_path_return = nullptr;

    const char *path = prefs_file_path();
    FILE *f = fopen(path, "r");
    if (!f) {
        int err = errno;
        if (err != ENOENT)
            *pf_path_return = const_cast<char *>(path);
        errno = err;
        return &user_prefs;
    }
    pref_reader reader;
    reader.path = path;
    int c;
    while ((c = getc(f)) != EOF)
        reader.put(c);
    // A directory opens but does not read: report it like a file that cannot be opened.
    int read_error = ferror(f) ? errno : 0;
    reader.finish_pending();
    fclose(f);
    if (read_error) {
        *pf_path_return = const_cast<char *>(path);
        errno = read_error;
    }
    return &user_prefs;
}

int prefs_set_pref(const char *name, const char *value)
{
    if (strcmp(name, "print.format") == 0) {
        int index = prefs_find_index(value, print_format_names, -1);
        if (index < 0)
            return FALSE;
        user_prefs.print_format = index;
    } else if (strcmp(name, "print.destination") == 0) {
        int index = prefs_find_index(value, print_destination_names, -1);
        if (index < 0)
            return FALSE;
        user_prefs.print_destination = index;
    } else if (strcmp(name, "print.file") == 0) {
        set_text(&user_prefs.print_file, value);
    } else if (strcmp(name, "print.command") == 0) {
        set_text(&user_prefs.print_command, value);
    } else if (strcmp(name, "column.format") == 0) {
        set_columns(value);
    } else if (strcmp(name, "stream.client.fg") == 0) {
        parse_color(&user_prefs.stream_client_fg, value);
    } else if (strcmp(name, "stream.client.bg") == 0) {
        parse_color(&user_prefs.stream_client_bg, value);
    } else if (strcmp(name, "stream.server.fg") == 0) {
        parse_color(&user_prefs.stream_server_fg, value);
    } else if (strcmp(name, "stream.server.bg") == 0) {
        parse_color(&user_prefs.stream_server_bg, value);
    } else if (strcmp(name, "gui.scrollbar_on_right") == 0) {
        user_prefs.gui_scrollbar_on_right = strcmp(value, "TRUE") == 0;
    } else if (strcmp(name, "gui.packet_list_sel_browse") == 0) {
        user_prefs.gui_packet_list_sel_browse = strcmp(value, "TRUE") == 0;
    } else if (strcmp(name, "gui.protocol_tree_sel_browse") == 0) {
        user_prefs.gui_protocol_tree_sel_browse = strcmp(value, "TRUE") == 0;
    } else if (strcmp(name, "gui.protocol_tree_line_style") == 0) {
        user_prefs.gui_protocol_tree_line_style = prefs_find_index(value, line_style_names, 0);
    } else if (strcmp(name, "gui.protocol_tree_expander_style") == 0) {
        user_prefs.gui_protocol_tree_expander_style = prefs_find_index(value, expander_style_names, 1);
    } else {
        return FALSE;
    }
    return TRUE;
}

GList *prefs_parse_string_list(const char *text)
{
    enum {
        PRE_QUOTE,
        IN_QUOTE,
        POST_QUOTE
    } state = PRE_QUOTE;
    GList *result = nullptr;
    GString *current = nullptr;
    bool backslash = false;

    for (const char *p = text; *p; p++) {
        char c = *p;
        if (c == '\\' && !backslash) {
            backslash = true;
            continue;
        }
        bool literal = backslash;
        backslash = false;
        if (c == '"' && !literal) {
            if (state == PRE_QUOTE) {
                current = g_string_new(nullptr);
                state = IN_QUOTE;
            } else if (state == IN_QUOTE) {
                result = g_list_append(result, g_string_free(current, FALSE));
                current = nullptr;
                state = POST_QUOTE;
            } else {
                prefs_free_string_list(result);
                return nullptr;
            }
        } else if (c == ',' && !literal && state == POST_QUOTE) {
            state = PRE_QUOTE;
        } else if (state == IN_QUOTE) {
            if (current->len < max_list_text)
                g_string_append_c(current, c);
        }
    }
    if (current)
        g_string_free(current, TRUE);
    if (state != POST_QUOTE) {
        prefs_free_string_list(result);
        return nullptr;
    }
    return result;
}

void prefs_free_string_list(GList *list)
{
    g_list_free_full(list, g_free);
}

int prefs_find_index(const char *text, const char *const *table, int def)
{
    for (int i = 0; table[i]; i++) {
        if (strcmp(text, table[i]) == 0)
            return i;
    }
    return def;
}

void prefs_warning(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    g_logv(nullptr, G_LOG_LEVEL_WARNING, format, args);
    va_end(args);
}

int prefs_write(char **pf_path_return)
{
    if (!defaults_set)
        prefs_set_defaults();
    const char *path = prefs_file_path();
    util_make_user_dir();
    // Written beside the old file: a failed save leaves the old settings whole.
    util_replacement replacement;
    FILE *f = util_replacement_open(&replacement, path);
    if (!f) {
        *pf_path_return = const_cast<char *>(path);
        return errno;
    }
    fputs("# Configuration file for Orvandel 0.8.8.\n"
          "#\n"
          "# This file is regenerated each time preferences are saved within\n"
          "# Orvandel.  Making manual changes should be safe, however.\n"
          "\n"
          "######## Printing ########\n"
          "\n",
          f);
    fprintf(f,
            "# Can be one of \"text\" or \"postscript\".\nprint.format: %s\n\n",
            user_prefs.print_format == 1 ? "postscript" : "text");
    fprintf(f,
            "# Can be one of \"command\" or \"file\".\nprint.destination: %s\n\n",
            user_prefs.print_destination == 1 ? "file" : "command");
    fprintf(f,
            "# This is the file that gets written to when the destination is set to \"file\"\n%s: %s\n\n",
            "print.file",
            user_prefs.print_file);
    fprintf(f,
            "# Output gets piped to this command when the destination is set to \"command\"\n%s: %s\n\n",
            "print.command",
            user_prefs.print_command);
    write_column_list(f);
    fputs("# TCP stream window color preferences.  Each value is a six digit hexadecimal value in the form rrggbb.\n",
          f);
    write_color(f, "stream.client.fg", user_prefs.stream_client_fg);
    write_color(f, "stream.client.bg", user_prefs.stream_client_bg);
    write_color(f, "stream.server.fg", user_prefs.stream_server_fg);
    write_color(f, "stream.server.bg", user_prefs.stream_server_bg);
    fprintf(f,
            "\n# Vertical scrollbars should be on right side? TRUE/FALSE\ngui.scrollbar_on_right: %s\n",
            bool_text(user_prefs.gui_scrollbar_on_right));
    fprintf(f,
            "\n# Packet-list selection bar can be used to browse w/o selecting? TRUE/FALSE\n"
            "gui.packet_list_sel_browse: %s\n",
            bool_text(user_prefs.gui_packet_list_sel_browse));
    fprintf(f,
            "\n# Protocol-tree selection bar can be used to browse w/o selecting? TRUE/FALSE\n"
            "gui.protocol_tree_sel_browse: %s\n",
            bool_text(user_prefs.gui_protocol_tree_sel_browse));
    fprintf(f,
            "\n# Protocol-tree line style. One of: NONE, SOLID, DOTTED, TABBED\ngui.protocol_tree_line_style: %s\n",
            style_name(line_style_names, user_prefs.gui_protocol_tree_line_style, 0));
    fprintf(f,
            "\n# Protocol-tree expander style. One of: NONE, SQUARE, TRIANGLE, CIRCULAR\n"
            "gui.protocol_tree_expander_style: %s\n",
            style_name(expander_style_names, user_prefs.gui_protocol_tree_expander_style, 1));
    if (int err = util_replacement_close(&replacement, f)) {
        *pf_path_return = const_cast<char *>(path);
        return err;
    }
    return 0;
}
