// Packet-list columns: the format table, the column record, the setters and the core's own columns.
#include "column.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "byte-order.h"
#include "decoder-entries.h"
#include "resolv.h"
#include "text-format.h"
#include "value-text.h"

int time_display = TIME_RELATIVE;

namespace {

const char address_sample[] = "00000000.000000000000";
const char port_sample[] = "000000";
const char info_sample[] = "Source port: kerberos-master  Destination port: kerberos-master";
const char relative_sample[] = "0000.000000";
const char absolute_sample[] = "00:00:00.000000";

struct column_format_row {
    const char *format;
    const char *title;
    int implied[2];      // further formats set with this one, -1 for none
    const char *sample;  // null for the time column, whose sample follows time_display
    int resize_class;
};

const column_format_row format_table[NUM_COL_FMTS] = {
    {"%m", "Number", {-1, -1}, "0000000", 0},
    {"%t", "Time (command line specified)", {-1, -1}, nullptr, 0},
    {"%Rt", "Relative time", {-1, -1}, relative_sample, 0},
    {"%At", "Absolute time", {-1, -1}, absolute_sample, 0},
    {"%Tt", "Delta time", {-1, -1}, relative_sample, 0},
    {"%s", "Source address", {COLFMT_RES_DL_SRC, COLFMT_RES_NET_SRC}, address_sample, 2},
    {"%rs", "Src addr (resolved)", {COLFMT_RES_DL_SRC, COLFMT_RES_NET_SRC}, address_sample, 2},
    {"%us", "Src addr (unresolved)", {COLFMT_UNRES_DL_SRC, COLFMT_UNRES_NET_SRC}, address_sample, 2},
    {"%hs", "Hardware src addr", {COLFMT_RES_DL_SRC, -1}, address_sample, 2},
    {"%rhs", "Hw src addr (resolved)", {-1, -1}, address_sample, 2},
    {"%uhs", "Hw src addr (unresolved)", {-1, -1}, address_sample, 2},
    {"%ns", "Network src addr", {COLFMT_RES_NET_SRC, -1}, address_sample, 2},
    {"%rns", "Net src addr (resolved)", {-1, -1}, address_sample, 2},
    {"%uns", "Net src addr (unresolved)", {-1, -1}, address_sample, 2},
    {"%d", "Destination address", {COLFMT_RES_DL_DST, COLFMT_RES_NET_DST}, address_sample, 2},
    {"%rd", "Dest addr (resolved)", {COLFMT_RES_DL_DST, COLFMT_RES_NET_DST}, address_sample, 2},
    {"%ud", "Dest addr (unresolved)", {COLFMT_UNRES_DL_DST, COLFMT_UNRES_NET_DST}, address_sample, 2},
    {"%hd", "Hardware dest addr", {COLFMT_RES_DL_DST, -1}, address_sample, 2},
    {"%rhd", "Hw dest addr (resolved)", {-1, -1}, address_sample, 2},
    {"%uhd", "Hw dest addr (unresolved)", {-1, -1}, address_sample, 2},
    {"%nd", "Network dest addr", {COLFMT_RES_NET_DST, -1}, address_sample, 2},
    {"%rnd", "Net dest addr (resolved)", {-1, -1}, address_sample, 2},
    {"%und", "Net dest addr (unresolved)", {-1, -1}, address_sample, 2},
    {"%S", "Source port", {COLFMT_RES_SRC_PORT, -1}, port_sample, 0},
    {"%rS", "Src port (resolved)", {-1, -1}, port_sample, 0},
    {"%uS", "Src port (unresolved)", {-1, -1}, port_sample, 0},
    {"%D", "Destination port", {COLFMT_RES_DST_PORT, -1}, port_sample, 0},
    {"%rD", "Dest port (resolved)", {-1, -1}, port_sample, 0},
    {"%uD", "Dest port (unresolved)", {-1, -1}, port_sample, 0},
    {"%p", "Protocol", {-1, -1}, "NetBIOS", 0},
    {"%i", "Information", {-1, -1}, info_sample, 1},
    {"%L", "Packet length (bytes)", {-1, -1}, port_sample, 0},
};

bool valid_code(int code)
{
    return code >= 0 && code < NUM_COL_FMTS;
}

GList *const *pref_list = nullptr;

const column_format_entry *pref_entry(int i)
{
    if (!pref_list || i < 0)
        return nullptr;
    return static_cast<const column_format_entry *>(g_list_nth_data(*pref_list, static_cast<guint>(i)));
}

size_t code_limit(int code)
{
    return code == COLFMT_INFO ? COL_MAX_INFO_LEN : COL_MAX_LEN;
}

// Room for a text of this code in one column: the smaller of the code's limit and the buffer.
size_t column_room(const column_table *ct, int column, int code)
{
    size_t size = static_cast<size_t>(column_text_size(ct, column));
    size_t limit = code_limit(code);
    return size < limit ? size : limit;
}

// As much of the text as fits the room, terminated; a byte loop like strlcpy's costs on every column of
// every frame.
void copy_text(char *buf, size_t room, const char *text)
{
    if (room == 0)
        return;
    size_t n = strnlen(text, room - 1);
    memcpy(buf, text, n);
    buf[n] = '\0';
}

// copy_text in the one pass that also tells whether a control byte came with the text (most texts
// have none, and need no second look).
bool copy_finding_controls(char *buf, size_t room, const char *text)
{
    if (room == 0)
        return false;
    unsigned char controls = 0;
    size_t i = 0;
    for (; i + 1 < room && text[i]; i++) {
        auto c = static_cast<unsigned char>(text[i]);
        controls |= static_cast<unsigned char>(c < 0x20 || c == 0x7F);
        buf[i] = static_cast<char>(c);
    }
    buf[i] = '\0';
    return controls != 0;
}

bool column_takes(const column_table *ct, int column, int code)
{
    return ct->implied[column][code] != 0;
}

// A signed {seconds, microseconds} difference as "%d.%06d", with a leading "-" for a negative one.
void relative_text(char *buf, size_t size, uint32_t secs_bits, uint32_t usecs)
{
    int32_t secs = static_cast<int32_t>(secs_bits);
    if (secs < 0 && usecs > 0 && usecs < 1000000)
        text_format(buf, size, "-%d.%06u", -(secs + 1), 1000000 - usecs);
    else
        text_format(buf, size, "%d.%06u", secs, usecs);
}

void absolute_text(char *buf, size_t size, uint32_t secs, uint32_t usecs)
{
    time_t t = static_cast<time_t>(secs);
    struct tm tm;
    if (!localtime_r(&t, &tm)) {
        buf[0] = '\0';
        return;
    }
    text_format(buf, size, "%02d:%02d:%02d.%04u", tm.tm_hour, tm.tm_min, tm.tm_sec, usecs / 100);
}

// The kind of time a column of this format shows, -1 for no time format.
int time_kind(int format)
{
    switch (format) {
    case COLFMT_TIME:
        return time_display;
    case COLFMT_REL_TIME:
        return TIME_RELATIVE;
    case COLFMT_ABS_TIME:
        return TIME_ABSOLUTE;
    case COLFMT_DELTA_TIME:
        return TIME_DELTA;
    default:
        return -1;
    }
}

void time_text(const frame_data *fd, int kind, char *buf, size_t size)
{
    switch (kind) {
    case TIME_ABSOLUTE:
        absolute_text(buf, size, fd->abs_secs, fd->abs_usecs);
        break;
    case TIME_DELTA:
        relative_text(buf, size, fd->delta_secs, fd->delta_usecs);
        break;
    default:
        relative_text(buf, size, fd->rel_secs, fd->rel_usecs);
        break;
    }
}

// The text of an address, resolved or plain; false leaves the column as it is.
bool packet_fill_address_column(const net_address *a, bool resolved, char *buf, size_t size)
{
    const uint8_t *b = a->address_bytes;
    const char *text = nullptr;
    if (!b && a->kind != ADDR_NONE)
        return false;
    switch (a->kind) {
    case ADDR_ETHER:
        if (a->length != 6)
            return false;
        text = resolved ? resolv_ether_name(b) : packet_ether_text(b);
        break;
    case ADDR_IPV4: {
        if (a->length != 4)
            return false;
        uint32_t net;
        memcpy(&net, b, 4);
        text = resolved ? resolv_host_name(net) : packet_ipv4_text(b);
        break;
    }
    case ADDR_IPV6:
        if (a->length != 16)
            return false;
        text = resolved ? resolv_ipv6_host_name(b) : packet_ipv6_text(b);
        break;
    case ADDR_IPX:
        if (a->length != 10)
            return false;
        text = ipx_address_text(read_be32(b), b + 4);
        break;
    case ADDR_SNA:
        if (a->length == 1) {
            text_format(buf, size, "%04X", b[0]);
            return true;
        }
        if (a->length == 2) {
            text_format(buf, size, "%04X", read_be16(b));
            return true;
        }
        if (a->length != 6)
            return false;
        text = sna_address_text(b);
        break;
    case ADDR_ATALK:
        if (a->length != 4)
            return false;
        text = ddp_address_text(b);
        break;
    case ADDR_VINES:
        if (a->length != 6)
            return false;
        text = vines_address_text(b);
        break;
    default:
        return false;
    }
    if (!text)
        return false;
    copy_text(buf, size, text);
    return true;
}

// The dstate address a format names, and whether it shows the resolved form.
const net_address *format_address(int format, bool *resolved)
{
    static const struct {
        int first;
        net_address decode_state::*member;
    } groups[] = {
        {COLFMT_DEF_SRC, &decode_state::src},
        {COLFMT_DEF_DL_SRC, &decode_state::dl_src},
        {COLFMT_DEF_NET_SRC, &decode_state::net_src},
        {COLFMT_DEF_DST, &decode_state::dst},
        {COLFMT_DEF_DL_DST, &decode_state::dl_dst},
        {COLFMT_DEF_NET_DST, &decode_state::net_dst},
    };
    for (const auto &g : groups) {
        if (format >= g.first && format < g.first + 3) {
            *resolved = format != g.first + 2;
            return &(dstate.*g.member);
        }
    }
    return nullptr;
}

// The text of a port column; false leaves the column as it is (a port kind other than TCP or UDP).
bool packet_fill_port_column(int format, char *buf, size_t size)
{
    if (dstate.port_kind != PORT_TCP && dstate.port_kind != PORT_UDP)
        return false;
    bool source = format <= COLFMT_UNRES_SRC_PORT;
    uint32_t port = source ? dstate.src_port : dstate.dst_port;
    bool unresolved = format == COLFMT_UNRES_SRC_PORT || format == COLFMT_UNRES_DST_PORT;
    if (unresolved) {
        text_format(buf, size, "%u", port);
        return true;
    }
    const char *name = dstate.port_kind == PORT_TCP ? resolv_tcp_port_name(port) : resolv_udp_port_name(port);
    copy_text(buf, size, name);
    return true;
}

}  // namespace

void column_attach_pref_list(GList *const *list)
{
    pref_list = list;
}

const char *column_format_string(int code)
{
    return valid_code(code) ? format_table[code].format : nullptr;
}

const char *column_format_title(int code)
{
    return valid_code(code) ? format_table[code].title : nullptr;
}

void column_format_implied(int *flags, int code)
{
    if (!valid_code(code))
        return;
    flags[code] = 1;
    for (int implied : format_table[code].implied) {
        if (implied >= 0)
            flags[implied] = 1;
    }
}

const char *column_widest_sample(int code)
{
    if (code == COLFMT_TIME)
        return time_display == TIME_ABSOLUTE ? absolute_sample : relative_sample;
    if (!valid_code(code))
        return info_sample;
    return format_table[code].sample;
}

int column_widest_sample_length(int code)
{
    return static_cast<int>(strlen(column_widest_sample(code)));
}

int column_resize_class(int code)
{
    return valid_code(code) ? format_table[code].resize_class : 1;
}

int column_format_parse(const char *text)
{
    int resolved = 0, layer = 0, time = 0;
    for (const char *p = text ? text : ""; *p; p++) {
        switch (*p) {
        case 'r':
            resolved = 1;
            break;
        case 'u':
            resolved = 2;
            break;
        case 'h':
            layer = 3;
            break;
        case 'n':
            layer = 6;
            break;
        case 'R':
            time = 1;
            break;
        case 'A':
            time = 2;
            break;
        case 'T':
            time = 3;
            break;
        case 'm':
            return COLFMT_NUMBER;
        case 't':
            return COLFMT_TIME + time;
        case 's':
            return COLFMT_DEF_SRC + resolved + layer;
        case 'd':
            return COLFMT_DEF_DST + resolved + layer;
        case 'S':
            return COLFMT_DEF_SRC_PORT + resolved;
        case 'D':
            return COLFMT_DEF_DST_PORT + resolved;
        case 'p':
            return COLFMT_PROTOCOL;
        case 'i':
            return COLFMT_INFO;
        case 'L':
            return COLFMT_LENGTH;
        default:
            break;
        }
    }
    return COLFMT_NUMBER;
}

int column_format_at(int i)
{
    const column_format_entry *e = pref_entry(i);
    return e ? column_format_parse(e->format) : COLFMT_NUMBER;
}

const char *column_title_at(int i)
{
    const column_format_entry *e = pref_entry(i);
    return e ? e->title : nullptr;
}

const char *column_list_pref_text()
{
    constexpr size_t buffer_size = 1024;
    constexpr size_t max_line = 60;
    static char buffer[buffer_size];

    std::string text;
    size_t line = 0;
    // Appends one quoted item, starting a new line first when this one would run past max_line.
    // Quotes and backslashes inside an item are escaped, so that the list reads back as written.
    auto append_item = [](std::string &out, size_t &cur, const char *item) {
        std::string quoted = "\"";
        for (const char *p = item; *p; p++) {
            if (*p == '"' || *p == '\\')
                quoted += '\\';
            quoted += *p;
        }
        quoted += "\", ";
        size_t length = quoted.size();
        if (cur > 0 && cur + length > max_line) {
            out.back() = '\n';
            out += '\t';
            cur = 0;
        }
        out += quoted;
        cur += length;
    };
    for (GList *l = pref_list ? *pref_list : nullptr; l; l = l->next) {
        auto *e = static_cast<const column_format_entry *>(l->data);
        // A title and its format go in together or not at all, so that the list reads back in pairs.
        std::string tried = text;
        size_t tried_line = line;
        append_item(tried, tried_line, e->title ? e->title : "");
        append_item(tried, tried_line, e->format ? e->format : "");
        if (tried.size() >= buffer_size - 1)
            continue;
        text = std::move(tried);
        line = tried_line;
    }
    if (text.size() > 2)
        text.resize(text.size() - 2);
    g_strlcpy(buffer, text.c_str(), buffer_size);
    return buffer;
}

// The table's arrays for count columns (at least one element each), zeroed.
void allocate_columns(column_table *ct, int count)
{
    ct->count = count;
    ct->formats = g_new0(int, count ? count : 1);
    ct->implied = g_new0(int *, count ? count : 1);
    ct->widths = g_new0(int, count ? count : 1);
    ct->titles = g_new0(char *, count ? count : 1);
    ct->texts = g_new0(char *, count ? count : 1);
}

void column_table_build(column_table *ct)
{
    int count = pref_list ? static_cast<int>(g_list_length(*pref_list)) : 0;
    allocate_columns(ct, count);
    for (int i = 0; i < count; i++) {
        ct->formats[i] = column_format_at(i);
        ct->implied[i] = g_new0(int, NUM_COL_FMTS);
        column_format_implied(ct->implied[i], ct->formats[i]);
        const char *title = column_title_at(i);
        ct->titles[i] = g_strdup(title ? title : "");
        ct->texts[i] = static_cast<char *>(g_malloc0(code_limit(ct->formats[i])));
    }
}

void column_table_build_like(column_table *ct, const column_table *from)
{
    int count = from->count;
    allocate_columns(ct, count);
    for (int i = 0; i < count; i++) {
        ct->formats[i] = from->formats[i];
        ct->implied[i] = static_cast<int *>(g_memdup2(from->implied[i], NUM_COL_FMTS * sizeof(int)));
        ct->titles[i] = g_strdup(from->titles[i] ? from->titles[i] : "");
        ct->texts[i] = static_cast<char *>(g_malloc0(code_limit(ct->formats[i])));
    }
}

void column_table_free(column_table *ct)
{
    for (int i = 0; i < ct->count; i++) {
        g_free(ct->implied[i]);
        g_free(ct->titles[i]);
        g_free(ct->texts[i]);
    }
    g_free(ct->formats);
    g_free(ct->implied);
    g_free(ct->widths);
    g_free(ct->titles);
    g_free(ct->texts);
    *ct = column_table{};
}

int column_text_size(const column_table *ct, int column)
{
    return static_cast<int>(code_limit(ct->formats[column]));
}

void column_table_clear_texts(column_table *ct)
{
    for (int i = 0; i < ct->count; i++)
        ct->texts[i][0] = '\0';
}

int column_table_wants(const column_table *ct, int code)
{
    if (!ct || !valid_code(code))
        return FALSE;
    for (int i = 0; i < ct->count; i++) {
        if (column_takes(ct, i, code))
            return TRUE;
    }
    return FALSE;
}

void column_table_write(column_table *ct, int code, const char *text, int append)
{
    if (!ct || !valid_code(code) || !text)
        return;
    for (int i = 0; i < ct->count; i++) {
        if (!column_takes(ct, i, code))
            continue;
        size_t room = column_room(ct, i, code);
        char *buf = ct->texts[i];
        size_t used = append ? strnlen(buf, room - 1) : 0;
        if (copy_finding_controls(buf + used, room - used, text))
            packet_escape_controls(buf + used, room - used);
    }
}

namespace {

// Formats only for a column that shows the code, cut to the code's limit.
void column_write_format(frame_data *fd, int code, bool append, const char *format, va_list ap) ORV_PRINTF(4, 0);
void column_write_format(frame_data *fd, int code, bool append, const char *format, va_list ap)
{
    if (!packet_column_wanted(fd, code))
        return;
    char text[COL_MAX_INFO_LEN];
    text_vformat(text, code_limit(code), format, ap);
    column_table_write(fd->columns, code, text, append);
}

}  // namespace

void packet_column_set_format(frame_data *fd, int code, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    column_write_format(fd, code, false, format, ap);
    va_end(ap);
}

void packet_column_append_format(frame_data *fd, int code, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    column_write_format(fd, code, true, format, ap);
    va_end(ap);
}

void packet_fill_time_column(frame_data *fd, int column)
{
    column_table *ct = fd ? fd->columns : nullptr;
    if (!ct || column < 0 || column >= ct->count)
        return;
    int kind = time_kind(ct->formats[column]);
    if (kind < 0)
        return;
    time_text(fd, kind, ct->texts[column], COL_MAX_LEN);
}

void packet_fill_columns(frame_data *fd)
{
    column_table *ct = fd ? fd->columns : nullptr;
    if (!ct)
        return;
    for (int i = 0; i < ct->count; i++) {
        int format = ct->formats[i];
        char *buf = ct->texts[i];
        bool resolved;
        switch (format) {
        case COLFMT_NUMBER:
            *text_put_uint(buf, fd->number) = '\0';
            break;
        case COLFMT_TIME:
        case COLFMT_REL_TIME:
        case COLFMT_ABS_TIME:
        case COLFMT_DELTA_TIME:
            packet_fill_time_column(fd, i);
            break;
        case COLFMT_DEF_SRC_PORT:
        case COLFMT_RES_SRC_PORT:
        case COLFMT_UNRES_SRC_PORT:
        case COLFMT_DEF_DST_PORT:
        case COLFMT_RES_DST_PORT:
        case COLFMT_UNRES_DST_PORT:
            packet_fill_port_column(format, buf, COL_MAX_LEN);
            break;
        case COLFMT_LENGTH:
            *text_put_uint(buf, fd->wire_length) = '\0';
            break;
        case COLFMT_PROTOCOL:
        case COLFMT_INFO:
            break;
        default:
            if (const net_address *a = format_address(format, &resolved)) {
                char text[COL_MAX_LEN];
                if (packet_fill_address_column(a, resolved, text, sizeof text))
                    copy_text(buf, COL_MAX_LEN, text);
            }
            break;
        }
    }
}
