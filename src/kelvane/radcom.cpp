// Reader of RADCOM WAN/LAN analyzer capture files.
#include <ctime>

#include <glib.h>

#include "record-read.h"

namespace {

constexpr uint8_t radcom_magic[8] = {0x42, 0xD2, 0x00, 0x34, 0x12, 0x66, 0x22, 0x88};
// The letters TCP, a zero byte, the letters BC and a tab: the link-type
// text follows 12 bytes after it.
constexpr uint8_t link_marker[7] = {0x54, 0x43, 0x50, 0x00, 0x42, 0x43, 0x09};

constexpr int64_t NAME_OFFSET = 139;
constexpr size_t DATE_SIZE = 12;
constexpr int64_t GAP_SIZE = 12;
constexpr int64_t ETHER_TAIL = 294;
constexpr int64_t LAPB_TAIL = 297;
constexpr size_t RECORD_HEADER_SIZE = 39;
constexpr uint16_t FCS_SIZE = 2;

int64_t kvn_radcom_read(kvn_reader *reader, int *err)
{
    std::array<uint8_t, RECORD_HEADER_SIZE> h;
    int got = kvn_hook_read(reader->stream, h.data(), h.size(), err, true);
    if (got <= 0)
        return got;
    reader->data_offset += RECORD_HEADER_SIZE;

    const uint16_t length = kvn_hdr_le16<4>(h);
    if (length == 0)
        return 0;
    const bool lapb = reader->encapsulation == KVN_ENCAP_LAPB;
    // A LAPB length counts the frame check sequence after the data.
    if (lapb && length < FCS_SIZE) {
        g_message("radcom: LAPB record length %u is shorter than its frame check sequence", length);
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }
    const uint32_t data_length = lapb ? length - FCS_SIZE : length;

    kvn_packet_header *ph = &reader->current_header;
    ph->captured_length = data_length;
    ph->wire_length = data_length;

    const uint32_t since_midnight = kvn_hdr_le32<15>(h);
    struct tm tm = {};
    tm.tm_year = kvn_hdr_le16<11>(h) - 1900;
    tm.tm_mon = kvn_hdr_u8<13>(h) - 1;
    tm.tm_mday = kvn_hdr_u8<14>(h);
    tm.tm_hour = static_cast<int>(since_midnight / 3600);
    tm.tm_min = static_cast<int>(since_midnight % 3600 / 60);
    tm.tm_sec = static_cast<int>(since_midnight % 60);
    tm.tm_isdst = -1;
    kvn_set_time(ph, mktime(&tm), kvn_hdr_le32<19>(h));
    kvn_pseudo_set_lapb_flags(&ph->pseudo_header, (kvn_hdr_u8<29>(h) & 0x01) ? 0 : 0x80);

    const int64_t record_offset = reader->data_offset;
    if (!kvn_read_record_data(reader, data_length, err))
        return -1;
    reader->data_offset += data_length;
    ph->encapsulation = reader->encapsulation;

    if (lapb) {
        uint8_t fcs[FCS_SIZE];
        if (kvn_hook_read(reader->stream, fcs, sizeof fcs, err, false) <= 0)
            return -1;
        reader->data_offset += FCS_SIZE;
    }
    return record_offset;
}

bool skip(kvn_reader *reader, int64_t count, int *err)
{
    if (!kvn_seek(reader->stream, count, SEEK_CUR, err))
        return false;
    reader->data_offset += count;
    return true;
}

// Walks the variable file header to the link type and the first record;
// leaves the file-wide encapsulation in *encapsulation.
int walk_header(kvn_reader *reader, int *encapsulation, int *err)
{
    uint8_t magic[sizeof radcom_magic];
    int got = kvn_probe_read(reader->stream, magic, sizeof magic, err);
    if (got <= 0)
        return got;
    if (std::memcmp(magic, radcom_magic, sizeof magic) != 0)
        return 0;

    if (!kvn_seek(reader->stream, NAME_OFFSET, SEEK_SET, err))
        return -1;
    reader->data_offset = NAME_OFFSET;
    for (;;) {
        uint8_t byte;
        got = kvn_probe_read(reader->stream, &byte, 1, err);
        if (got <= 0)
            return got;
        reader->data_offset++;
        if (byte == 0)
            break;
    }
    if (!skip(reader, 1, err))
        return -1;

    uint8_t date[DATE_SIZE];
    got = kvn_probe_read(reader->stream, date, sizeof date, err);
    if (got <= 0)
        return got;
    reader->data_offset += DATE_SIZE;

    if (!skip(reader, GAP_SIZE, err))
        return -1;
    // Slide a window one byte at a time until it holds the marker; every
    // step moves forward, and the end of the file ends the search.
    for (;;) {
        uint8_t window[sizeof link_marker];
        got = kvn_probe_read(reader->stream, window, sizeof window, err);
        if (got <= 0)
            return got;
        if (std::memcmp(window, link_marker, sizeof window) == 0) {
            reader->data_offset += sizeof window;
            break;
        }
        if (!kvn_seek(reader->stream, 1 - static_cast<int64_t>(sizeof window), SEEK_CUR, err))
            return -1;
        reader->data_offset++;
    }

    if (!skip(reader, GAP_SIZE, err))
        return -1;
    char link_type[4];
    got = kvn_probe_read(reader->stream, link_type, sizeof link_type, err);
    if (got <= 0)
        return got;
    reader->data_offset += sizeof link_type;

    int64_t tail;
    if (std::memcmp(link_type, "LAPB", 4) == 0) {
        *encapsulation = KVN_ENCAP_LAPB;
        tail = LAPB_TAIL;
    } else if (std::memcmp(link_type, "Ethe", 4) == 0) {
        *encapsulation = KVN_ENCAP_ETHER;
        tail = ETHER_TAIL;
    } else {
        g_message("radcom: network type \"%s\" unknown", kvn_printable(link_type, sizeof link_type).c_str());
        *err = KVN_ERR_NETWORK_TYPE;
        return -1;
    }
    return skip(reader, tail, err) ? 1 : -1;
}

}  // namespace

int kvn_radcom_probe(kvn_reader *reader, int *err)
{
    if (!kvn_seek(reader->stream, 0, SEEK_SET, err))
        return -1;
    reader->data_offset = 0;
    int encapsulation = KVN_ENCAP_UNKNOWN;
    const int result = walk_header(reader, &encapsulation, err);
    if (result != 1) {
        reader->data_offset = 0;
        return result;
    }
    reader->file_type = KVN_FILE_RADCOM;
    reader->read = kvn_radcom_read;
    reader->snapshot_length = 16384;
    reader->encapsulation = encapsulation;
    return 1;
}
