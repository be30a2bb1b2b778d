// Following one IPv4 TCP connection: its filter, the per-direction reassembly into the follow file, and reading that file back.
#include "follow.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <glib.h>

#include "decoder-entries.h"
#include "ui-calls.h"
#include "util.h"
#include "value-text.h"

FILE *follow_stream_file = nullptr;

void follow_begin(FILE *stream)
{
    follow_stream_file = stream;
    tcp_follow_hook = reassemble_tcp;
}

void follow_end(void)
{
    tcp_follow_hook = nullptr;
    follow_stream_file = nullptr;
}
int follow_incomplete = FALSE;
int follow_write_error = 0;

namespace {

// A segment that arrived ahead of its slot's next sequence number.
struct held_segment {
    uint32_t sequence;
    uint32_t segment_length;
    uint32_t data_length;
    std::unique_ptr<uint8_t[]> data;
    held_segment *next;
};

uint8_t follow_addr[2][4];
uint32_t follow_port[2];
uint8_t follow_slot_addr[2][4];
uint32_t follow_slot_port[2];
uint32_t follow_next_seq[2];
held_segment *follow_held[2];

// Sequence numbers wrap at 2^32: a is before b when b lies less than 2^31 ahead of it.
bool seq_before(uint32_t a, uint32_t b)
{
    return static_cast<int32_t>(a - b) < 0;
}

bool slot_free(int slot)
{
    static const uint8_t none[4] = {0, 0, 0, 0};
    return memcmp(follow_slot_addr[slot], none, 4) == 0;
}

bool is_followed_address(const net_address *a)
{
    return a->kind == ADDR_IPV4 && a->length == 4 && a->address_bytes != nullptr &&
           (memcmp(a->address_bytes, follow_addr[0], 4) == 0 || memcmp(a->address_bytes, follow_addr[1], 4) == 0);
}

bool is_followed_port(uint32_t port)
{
    return port == follow_port[0] || port == follow_port[1];
}

void put_le16(uint8_t *p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put_le32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get_le32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void write_segment(const follow_record_header &base, const uint8_t *data, uint32_t data_length)
{
    follow_record_header header = base;
    header.data_length = data_length;
    follow_record(&header, data);
}

// Writes the held segments that have become due. One that starts before the next sequence number
// but reaches past it (an early retransmission overlapping a later one) gives its new bytes; one
// wholly before it has nothing new and goes.
void flush_held(int slot, const follow_record_header &base)
{
    bool progressed = true;
    while (progressed) {
        progressed = false;
        for (held_segment **link = &follow_held[slot]; *link != nullptr; link = &(*link)->next) {
            held_segment *h = *link;
            uint32_t next = follow_next_seq[slot];
            if (seq_before(next, h->sequence))
                continue;
            uint32_t end = h->sequence + h->segment_length;
            if (seq_before(next, end)) {
                uint32_t skip = next - h->sequence;
                if (h->data_length > skip)
                    write_segment(base, h->data.get() + skip, h->data_length - skip);
                else
                    follow_incomplete = TRUE;
                follow_next_seq[slot] = end;
            }
            *link = h->next;
            delete h;
            progressed = true;
            break;
        }
    }
}

void free_held(int slot)
{
    while (follow_held[slot] != nullptr) {
        held_segment *h = follow_held[slot];
        follow_held[slot] = h->next;
        delete h;
    }
}

}  // namespace

void follow_reset(void)
{
    follow_incomplete = FALSE;
    follow_write_error = 0;
    for (int i = 0; i < 2; i++) {
        memset(follow_slot_addr[i], 0, 4);
        follow_slot_port[i] = 0;
        follow_next_seq[i] = 0;
        memset(follow_addr[i], 0, 4);
        follow_port[i] = 0;
        free_held(i);
    }
}

char *follow_filter_text(const decode_state *state)
{
    const net_address &src = state->net_src;
    const net_address &dst = state->net_dst;
    if (state->ip_protocol != 6 || src.kind != ADDR_IPV4 || dst.kind != ADDR_IPV4 || src.length != 4 ||
        dst.length != 4 || src.address_bytes == nullptr || dst.address_bytes == nullptr)
        return nullptr;
    char *text = static_cast<char *>(malloc(1024));
    if (text == nullptr)
        return nullptr;
    // packet_ipv4_text rotates its buffers, so each address is copied before the next is made.
    char src_text[16], dst_text[16];
    g_strlcpy(src_text, packet_ipv4_text(src.address_bytes), sizeof src_text);
    g_strlcpy(dst_text, packet_ipv4_text(dst.address_bytes), sizeof dst_text);
    g_snprintf(text,
               1024,
               "(ip.addr eq %s and ip.addr eq %s) and (tcp.port eq %d and tcp.port eq %d)",
               src_text,
               dst_text,
               static_cast<int>(state->src_port),
               static_cast<int>(state->dst_port));
    memcpy(follow_addr[0], src.address_bytes, 4);
    memcpy(follow_addr[1], dst.address_bytes, 4);
    follow_port[0] = state->src_port;
    follow_port[1] = state->dst_port;
    return text;
}

void follow_record(const follow_record_header *header, const uint8_t *data)
{
    if (follow_stream_file == nullptr)
        return;
    uint8_t raw[FOLLOW_RECORD_HEADER_SIZE] = {};
    memcpy(raw, header->src_addr, 4);
    put_le16(raw + 4, header->src_port);
    put_le32(raw + 8, header->data_length);
    // A stream that lost bytes is shown as incomplete rather than as the whole connection.
    bool written = fwrite(raw, 1, sizeof raw, follow_stream_file) == sizeof raw;
    if (written && header->data_length > 0 && data != nullptr)
        written = fwrite(data, 1, header->data_length, follow_stream_file) == header->data_length;
    if (!written) {
        follow_incomplete = TRUE;
        if (follow_write_error == 0)
            follow_write_error = errno ? errno : EIO;
    }
}

void reassemble_tcp(uint32_t sequence, uint32_t segment_length, const uint8_t *data, uint32_t data_length, int syn,
                    const net_address *net_src, const net_address *net_dst, uint32_t src_port, uint32_t dst_port)
{
    if (!is_followed_address(net_src) || !is_followed_address(net_dst) || !is_followed_port(src_port) ||
        !is_followed_port(dst_port))
        return;
    if (data == nullptr)
        data_length = 0;
    if (data_length > segment_length)
        data_length = segment_length;

    follow_record_header base{};
    memcpy(base.src_addr, net_src->address_bytes, 4);
    base.src_port = static_cast<uint16_t>(src_port);
    base.data_length = data_length;

    int slot = -1;
    bool first = false;
    for (int i = 0; i < 2 && slot < 0; i++)
        if (!slot_free(i) && memcmp(follow_slot_addr[i], base.src_addr, 4) == 0 && follow_slot_port[i] == src_port)
            slot = i;
    for (int i = 0; i < 2 && slot < 0; i++)
        if (slot_free(i)) {
            slot = i;
            first = true;
            memcpy(follow_slot_addr[i], base.src_addr, 4);
            follow_slot_port[i] = src_port;
        }
    if (slot < 0) {
        fputs("ERROR in reassemble_tcp: Too many addresses!\n", stderr);
        return;
    }

    if (data_length < segment_length)
        follow_incomplete = TRUE;
    uint32_t advance = syn ? 1 : 0;

    if (first) {
        follow_next_seq[slot] = sequence + segment_length + advance;
        write_segment(base, data, data_length);
        return;
    }

    uint32_t &next = follow_next_seq[slot];
    bool all_cut = false;
    if (seq_before(sequence, next)) {
        uint32_t end = sequence + segment_length;
        if (!seq_before(next, end))
            return;  // nothing past what was written
        uint32_t overlap = next - sequence;
        if (data_length > overlap) {
            data += overlap;
            data_length -= overlap;
        } else {
            data_length = 0;
            all_cut = true;
            follow_incomplete = TRUE;
        }
        sequence = next;
        segment_length = end - next;
    }

    if (sequence == next) {
        next += segment_length + advance;
        if (!all_cut)
            write_segment(base, data, data_length);
        flush_held(slot, base);
        return;
    }

    auto *h = new held_segment{sequence, segment_length, data_length, nullptr, follow_held[slot]};
    if (data_length > 0) {
        h->data.reset(new uint8_t[data_length]);
        memcpy(h->data.get(), data, data_length);
    }
    follow_held[slot] = h;
}

namespace {

// One hex-dump line per 16 bytes; the server's lines are indented past the client's.
void hexdump_piece(const uint8_t *bytes, size_t count, int is_server, uint32_t *offset, follow_sink sink, void *datum)
{
    for (size_t at = 0; at < count; at += 16) {
        size_t n = count - at < 16 ? count - at : 16;
        char line[128];
        size_t len = 0;
        if (is_server) {
            memset(line, ' ', 63);
            len = 63;
        }
        len += static_cast<size_t>(g_snprintf(line + len, sizeof line - len, "%08X  ", *offset));
        for (size_t i = 0; i < n; i++) {
            len += static_cast<size_t>(g_snprintf(line + len, sizeof line - len, "%02x", bytes[at + i]));
            if (i == 7)
                len += static_cast<size_t>(g_snprintf(line + len, sizeof line - len, "  "));
            else if (i != 15)
                line[len++] = ' ';
        }
        line[len++] = '\n';
        *offset += static_cast<uint32_t>(n);
        sink(line, len, is_server, datum);
    }
}

}  // namespace

void follow_file_read(const char *filename, int mode, follow_sink sink, void *datum)
{
    FILE *in = fopen(filename, "rb");
    if (in == nullptr) {
        message_box(MESSAGE_BOX_WARNING, nullptr, "Could not open temporary file %s: %s", filename, g_strerror(errno));
        return;
    }
    bool have_client = false;
    uint8_t client_addr[4] = {};
    uint16_t client_port = 0;
    uint32_t offsets[2] = {0, 0};
    uint8_t raw[FOLLOW_RECORD_HEADER_SIZE];
    uint8_t buffer[1024];
    while (fread(raw, 1, sizeof raw, in) == sizeof raw) {
        uint16_t port = static_cast<uint16_t>(raw[4] | raw[5] << 8);
        if (!have_client) {
            memcpy(client_addr, raw, 4);
            client_port = port;
            have_client = true;
        }
        int is_server = memcmp(raw, client_addr, 4) != 0 || port != client_port;
        uint32_t remaining = get_le32(raw + 8);
        while (remaining > 0) {
            size_t want = remaining < sizeof buffer ? remaining : sizeof buffer;
            size_t got = fread(buffer, 1, want, in);
            if (got == 0)
                break;
            remaining -= static_cast<uint32_t>(want);
            switch (mode) {
            case FOLLOW_MODE_EBCDIC:
                util_ebcdic_to_ascii(buffer, got);
                sink(reinterpret_cast<const char *>(buffer), got, is_server, datum);
                break;
            case FOLLOW_MODE_HEXDUMP:
                hexdump_piece(buffer, got, is_server, &offsets[is_server], sink, datum);
                break;
            default:
                sink(reinterpret_cast<const char *>(buffer), got, is_server, datum);
                break;
            }
        }
    }
    if (ferror(in))
        message_box(MESSAGE_BOX_WARNING, nullptr, "Error reading temporary file %s: %s", filename, g_strerror(errno));
    fclose(in);
}
