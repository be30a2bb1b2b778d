// The user's preferences: the record user_prefs and the file ~/.orvandel/preferences it is read from and written to.
#pragma once

#include <glib.h>

#include <cstdint>

#include "attributes.h"

// A colour: 16-bit channels, and the toolkit's pixel value.
struct pref_color {
    uint32_t pixel;
    uint16_t red, green, blue;
};

struct column_format_entry;

struct preferences {
    int print_format;       // PRINT_FORMAT_TEXT or PRINT_FORMAT_POSTSCRIPT
    int print_destination;  // 0 a command, 1 a file
    char *print_file;       // owned
    char *print_command;    // owned
    GList *column_list;     // of column_format_entry*, each owned with its texts
    int column_count;       // entries of column_list
    pref_color stream_client_fg;
    pref_color stream_client_bg;
    pref_color stream_server_fg;
    pref_color stream_server_bg;
    int gui_scrollbar_on_right;
    int gui_packet_list_sel_browse;
    int gui_protocol_tree_sel_browse;
    int gui_protocol_tree_line_style;      // 0..3: NONE, SOLID, DOTTED, TABBED
    int gui_protocol_tree_expander_style;  // 0..3: NONE, SQUARE, TRIANGLE, CIRCULAR
};

extern preferences user_prefs;

// Fills user_prefs with its defaults on the first call, then reads the preferences file over them.
// A missing file is no error. When the file exists but cannot be read, *pf_path_return is set to
// its path and errno says why; otherwise it is set to null.
preferences *prefs_read(char **pf_path_return);

// Writes user_prefs to the preferences file, creating ~/.orvandel when needed: 0, or an errno value
// with *pf_path_return set to the path.
int prefs_write(char **pf_path_return);

// Applies one "name: value" pair; FALSE for an unknown name or a value it does not take.
int prefs_set_pref(const char *name, const char *value);

// Quoted, comma-separated texts ("a", "b\"c") as a list of owned texts; null for a malformed text.
GList *prefs_parse_string_list(const char *text);
void prefs_free_string_list(GList *list);

// The index of the first text of the null-ended table equal to text, else def.
int prefs_find_index(const char *text, const char *const *table, int def);

void prefs_warning(const char *format, ...) ORV_PRINTF(1, 2);

// One entry of the column list, owning copies of the texts; and its release with them.
column_format_entry *prefs_column_entry_new(const char *title, const char *format);
void prefs_column_entry_free(column_format_entry *entry);

// Puts every preference back to its default (the preference dialog's starting point, and tests).
void prefs_set_defaults();
