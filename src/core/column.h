// Packet-list columns: the 32 formats, the column record and the texts decoders write into it.
#pragma once

#include <glib.h>

#include "attributes.h"
#include "packet.h"

// Column formats, in the order of their codes.
enum {
    COLFMT_NUMBER = 0,
    COLFMT_TIME,  // by time_display
    COLFMT_REL_TIME,
    COLFMT_ABS_TIME,
    COLFMT_DELTA_TIME,
    COLFMT_DEF_SRC,  // 5
    COLFMT_RES_SRC,
    COLFMT_UNRES_SRC,
    COLFMT_DEF_DL_SRC,
    COLFMT_RES_DL_SRC,
    COLFMT_UNRES_DL_SRC,
    COLFMT_DEF_NET_SRC,
    COLFMT_RES_NET_SRC,
    COLFMT_UNRES_NET_SRC,
    COLFMT_DEF_DST,  // 14
    COLFMT_RES_DST,
    COLFMT_UNRES_DST,
    COLFMT_DEF_DL_DST,
    COLFMT_RES_DL_DST,
    COLFMT_UNRES_DL_DST,
    COLFMT_DEF_NET_DST,
    COLFMT_RES_NET_DST,
    COLFMT_UNRES_NET_DST,
    COLFMT_DEF_SRC_PORT,  // 23
    COLFMT_RES_SRC_PORT,
    COLFMT_UNRES_SRC_PORT,
    COLFMT_DEF_DST_PORT,
    COLFMT_RES_DST_PORT,
    COLFMT_UNRES_DST_PORT,
    COLFMT_PROTOCOL,  // 29
    COLFMT_INFO,
    COLFMT_LENGTH,
    NUM_COL_FMTS
};

// What a COLFMT_TIME column shows.
enum {
    TIME_RELATIVE = 0,  // since the first frame
    TIME_ABSOLUTE = 1,  // time of day
    TIME_DELTA = 2      // since the previous displayed frame
};
extern int time_display;

// Text buffer sizes: the Info column's and every other's.
#define COL_MAX_INFO_LEN 4096
#define COL_MAX_LEN 256

// The packet-list column record (the one inside cf).
struct column_table {
    int count;
    int *formats;   // COLFMT_* of each column
    int **implied;  // per column NUM_COL_FMTS flags: its own format and the formats it implies
    int *widths;    // kept for the packet list and printing
    char **titles;
    char **texts;  // COL_MAX_INFO_LEN bytes for a COLFMT_INFO column, COL_MAX_LEN for the others
};

// One column of the preferences: a title and a format text such as "%m".
struct column_format_entry {
    char *title;
    char *format;
};

// The preferences' column list (a GList of column_format_entry*) that column_format_at,
// column_title_at, column_list_pref_text and column_table_build read. The preferences module
// attaches the address of its list; until then the list is empty.
void column_attach_pref_list(GList *const *list);

// The format table.
const char *column_format_string(int code);        // "%m" ...; null outside 0..31
const char *column_format_title(int code);         // "Number" ...; null outside 0..31
void column_format_implied(int *flags, int code);  // sets the code's flag and those of the formats it implies
const char *column_widest_sample(int code);
int column_widest_sample_length(int code);
int column_resize_class(int code);  // 0 fixed content, 1 Info, 2 addresses
int column_format_parse(const char *text);
int column_format_at(int i);
const char *column_title_at(int i);
// The column list as the preferences file writes it, in one static buffer of 1,024 bytes.
const char *column_list_pref_text();

// Builds the record from the preferences' column list; frees it again.
void column_table_build(column_table *ct);
// Builds a record of the same columns as another, with text buffers of its own.
void column_table_build_like(column_table *ct, const column_table *from);
void column_table_free(column_table *ct);
int column_text_size(const column_table *ct, int column);
void column_table_clear_texts(column_table *ct);

// Setters for decoders; every column whose implied flags include the code gets the text, cut to
// fit (4,095 characters for COLFMT_INFO, 255 for the others).
// The setters are called on every frame, most of which fill no columns (a headless read, a frame a
// filter rejects): that test is made before any call.
int column_table_wants(const column_table *ct, int code);
void column_table_write(column_table *ct, int code, const char *text, int append);
inline int packet_column_wanted(const frame_data *fd, int code)
{
    return fd && fd->columns && column_table_wants(fd->columns, code);
}
inline void packet_column_set_text(frame_data *fd, int code, const char *text)
{
    if (fd && fd->columns)
        column_table_write(fd->columns, code, text, FALSE);
}
void packet_column_set_format(frame_data *fd, int code, const char *format, ...) ORV_PRINTF(3, 4);
inline void packet_column_append_text(frame_data *fd, int code, const char *text)
{
    if (fd && fd->columns)
        column_table_write(fd->columns, code, text, TRUE);
}
void packet_column_append_format(frame_data *fd, int code, const char *format, ...) ORV_PRINTF(3, 4);

// After a decode: number, times, addresses and ports from dstate, and length.
void packet_fill_columns(frame_data *fd);
// Writes one column's time text from the frame's times (a COLFMT_TIME column by time_display).
void packet_fill_time_column(frame_data *fd, int column);
