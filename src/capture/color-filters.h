// Colour filters: named display filters that colour the packet-list rows they match, and their file.
#pragma once

#include <glib.h>

#include "file.h"
#include "ui-calls.h"

struct dfilter_program;

struct color_filter {
    char *name;         // owned
    char *filter_text;  // owned
    ui_color bg_color;  // allocated on the display
    ui_color fg_color;
    dfilter_program *program;  // owned; null (never compiled) matches nothing
    void *edit_dialog;         // the filter's open edit window in the colour-filter dialog, or null
};

// Every colour filter (color_filter *) in matching order: the first match colours the row.
extern GSList *color_filter_list;
// White and black, the colours of a row that no filter matches and of a new filter.
extern ui_color color_white;
extern ui_color color_black;

// Allocates white and black and reads the colour-filter file; once, after the main window exists.
color_filter_set color_filters_init();
// A new filter with a white background, a black foreground and no program, appended at the end
// of the list. The set's count is the caller's business.
color_filter *color_filter_new(color_filter_set *set, const char *name, const char *filter_text);
// Frees the filter and takes it out of the list; the set's count is the caller's business.
void color_filter_delete(color_filter *filter);
// Reads ".orvandel/colorfilters" under the home directory: FALSE when it cannot be opened (a
// missing file means no colour filters and says nothing) or read to its end (said in a warning;
// the filters before the failure are kept).
int color_filters_read(color_filter_set *set);
// Writes the list to that file: FALSE when it cannot be opened.
int color_filters_write();
// The path of the colour-filter file (g_free it).
char *color_filters_path();
