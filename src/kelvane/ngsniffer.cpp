// DOS-based Sniffer capture files: the reader and the writer.
#include <ctime>

#include "record-read.h"

namespace {

const char ngsniffer_magic[] = "TRSNIFF data    \x1a";
constexpr size_t magic_size = 17;

enum : uint16_t {
    REC_VERS = 1,
    REC_EOF = 3,
    REC_FRAME2 = 4,
    REC_FRAME4 = 8
};

constexpr size_t record_header_size = 6;
constexpr size_t version_size = 18;
constexpr size_t frame2_header_size = 14;
constexpr size_t frame4_header_size = 48;
constexpr uint64_t max_ticks = (uint64_t(1) << 48) - 1;
constexpr uint64_t usecs_per_second = 1000000;

// Microseconds per tick as an exact fraction. Ticks of 0.838096 us round to
// the nearest microsecond (and the writer rounds to the nearest tick): both
// steps then stay within half a unit, so a written stamp reads back exactly.
struct time_unit {
    uint64_t numerator, denominator;
    bool rounded;
};
const time_unit time_units[] = {
    {15, 1, false},
    {52381, 62500, true},
    {15, 1, false},
    {1, 2, false},
    {2, 1, false},
    {1, 1, false},
    {1, 10, false},
};
constexpr unsigned written_time_unit = 1;

constexpr int network_decided_by_first_frame = 7;

struct network_row {
    int network;
    int encapsulation;
};
// Read side; network type 7 carries PPP or LAPB, decided by the first frame.
const network_row networks_read[] = {
    {0, KVN_ENCAP_TR},
    {1, KVN_ENCAP_ETHER},
    {2, KVN_ENCAP_ARCNET},
    {7, KVN_ENCAP_UNKNOWN},
    {9, KVN_ENCAP_FDDI_SWAPPED},
    {10, KVN_ENCAP_ATM_SNIFFER},
};
const network_row networks_written[] = {
    {1, KVN_ENCAP_ETHER},
    {0, KVN_ENCAP_TR},
    {7, KVN_ENCAP_PPP},
    {9, KVN_ENCAP_FDDI_SWAPPED},
    {2, KVN_ENCAP_ARCNET},
    {7, KVN_ENCAP_LAPB},
};

struct ngsniffer_state {
    time_unit unit;
    int64_t start_time;  // local midnight of the capture date
    bool atm;
};

struct ngsniffer_writer_state {
    bool first_record;
    int64_t start_time;
};

// Seconds since 1970 of local midnight of an MS-DOS date.
int64_t dos_date_midnight(uint16_t date)
{
    struct tm tm = {};
    tm.tm_year = (date >> 9) + 1980 - 1900;
    tm.tm_mon = ((date >> 5) & 0x0F) - 1;
    tm.tm_mday = date & 0x1F;
    tm.tm_isdst = -1;
    return int64_t(mktime(&tm));
}

int64_t kvn_ngsniffer_read(kvn_reader *reader, int *err)
{
    auto *state = static_cast<ngsniffer_state *>(reader->priv);
    std::array<uint8_t, record_header_size> record;
    uint16_t type, length;
    for (;;) {
        int got = kvn_hook_read(reader->stream, record.data(), 2, err, true);
        if (got <= 0)
            return got;
        if (!kvn_read_exact(reader->stream, record.data() + 2, record_header_size - 2, err, false))
            return -1;
        reader->data_offset += record_header_size;
        type = kvn_hdr_le16<0>(record);
        length = kvn_hdr_le16<2>(record);
        if (type == REC_EOF)
            return 0;
        if (type == REC_FRAME2 || type == REC_FRAME4)
            break;
        if (!kvn_skip(reader->stream, length, err))
            return -1;
        reader->data_offset += length;
    }

    kvn_packet_header *header = &reader->current_header;
    std::array<uint8_t, frame4_header_size> frame;
    size_t frame_header_size;
    if (type == REC_FRAME2) {
        if (state->atm) {
            g_message("ngsniffer: REC_FRAME2 record in an ATM Sniffer file");
            *err = KVN_ERR_INVALID_RECORD;
            return -1;
        }
        frame_header_size = frame2_header_size;
    } else {
        if (!state->atm) {
            g_message("ngsniffer: REC_FRAME4 record in a non-ATM Sniffer file");
            *err = KVN_ERR_INVALID_RECORD;
            return -1;
        }
        frame_header_size = frame4_header_size;
    }
    if (length < frame_header_size) {
        g_message("ngsniffer: record length %u is shorter than its %zu-byte frame header", length, frame_header_size);
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }
    if (!kvn_read_exact(reader->stream, frame.data(), frame_header_size, err, false))
        return -1;
    reader->data_offset += frame_header_size;

    uint64_t ticks = uint64_t(kvn_hdr_le16<0>(frame)) | uint64_t(kvn_hdr_le16<2>(frame)) << 16;
    if (type == REC_FRAME2) {
        ticks |= uint64_t(kvn_hdr_le16<4>(frame)) << 32;
        kvn_pseudo_set_lapb_flags(&header->pseudo_header, (kvn_hdr_u8<8>(frame) & 0x80) ? 0 : 0x80);
    } else {
        ticks |= uint64_t(kvn_hdr_u8<4>(frame)) << 32;
        kvn_atm_pseudo *atm = &header->pseudo_header.atm;
        atm->aal5_uu = kvn_hdr_le16<20>(frame);
        atm->aal5_length = kvn_hdr_le16<22>(frame);
        atm->aal5_checksum = kvn_hdr_le32<24>(frame);
        atm->traffic = kvn_hdr_u8<28>(frame);
        atm->subtype = kvn_hdr_u8<29>(frame);
        atm->vpi = kvn_hdr_le16<32>(frame);
        atm->vci = kvn_hdr_le16<34>(frame);
        atm->channel = kvn_hdr_le16<36>(frame);
        atm->cells = kvn_hdr_le16<38>(frame);
    }

    uint32_t data_length = length - uint32_t(frame_header_size);
    uint16_t size = kvn_hdr_le16<6>(frame);
    uint16_t true_size = kvn_hdr_le16<10>(frame);
    if (size > data_length) {
        g_message("ngsniffer: frame size %u is larger than the %u data bytes of its record", size, data_length);
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }

    int64_t data_offset = reader->data_offset;
    if (!kvn_read_record_data(reader, data_length, err))
        return -1;
    reader->data_offset += data_length;
    const uint8_t *data = buffer_start_ptr(&reader->frame_buffer);

    if (reader->encapsulation == KVN_ENCAP_UNKNOWN)
        reader->encapsulation = (size > 0 && data[0] == 0xFF) ? KVN_ENCAP_PPP : KVN_ENCAP_LAPB;

    const time_unit &unit = state->unit;
    uint64_t usecs = (ticks * unit.numerator + (unit.rounded ? unit.denominator / 2 : 0)) / unit.denominator;
    header->seconds = int32_t(state->start_time + int64_t(usecs / usecs_per_second));
    header->microseconds = int32_t(usecs % usecs_per_second);
    header->captured_length = size;
    header->wire_length = true_size ? true_size : size;
    header->encapsulation = reader->encapsulation;
    return data_offset;
}

int written_network_type(int encapsulation)
{
    for (const auto &row : networks_written)
        if (row.encapsulation == encapsulation)
            return row.network;
    return -1;
}

bool write_version(kvn_writer *writer, uint16_t date, int *err)
{
    std::array<uint8_t, version_size> body = {};
    kvn_hdr_set_le16<0>(body, 4);
    kvn_hdr_set_le16<2>(body, 0);
    kvn_hdr_set_le16<6>(body, date);
    kvn_hdr_set_u8<8>(body, 4);  // record type, as the Sniffer writes it
    kvn_hdr_set_u8<9>(body, uint32_t(written_network_type(writer->encapsulation)));
    kvn_hdr_set_u8<10>(body, 1);
    kvn_hdr_set_u8<11>(body, written_time_unit);
    return kvn_write_exact(writer->stream, body.data(), body.size(), err);
}

// Date of the first record and its local midnight, computed as the reader
// will, so the two agree on the start even on a daylight-saving change day.
bool first_record_start(int32_t seconds, uint16_t *date, int64_t *start_time)
{
    time_t t = seconds;
    struct tm tm;
    if (!localtime_r(&t, &tm))
        return false;
    int year = tm.tm_year + 1900;
    if (year < 1980 || year > 1980 + 127)
        return false;
    *date = uint16_t((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    *start_time = dos_date_midnight(*date);
    return true;
}

int kvn_ngsniffer_write(kvn_writer *writer, const kvn_packet_header *header, const uint8_t *data, int *err)
{
    auto *state = static_cast<ngsniffer_writer_state *>(writer->priv);
    uint32_t captured = header->captured_length;
    if (captured > 0xFFFF - frame2_header_size || header->wire_length > 0xFFFF) {
        g_message("ngsniffer: a frame of %u bytes (%u on the wire) doesn't fit a Sniffer record",
                  captured,
                  header->wire_length);
        *err = KVN_ERR_INVALID_RECORD;
        return FALSE;
    }
    if (state->first_record) {
        uint16_t date;
        if (!first_record_start(header->seconds, &date, &state->start_time)) {
            g_message("ngsniffer: time %d lies outside the dates a Sniffer file can hold", header->seconds);
            *err = KVN_ERR_INVALID_RECORD;
            return FALSE;
        }
        if (!write_version(writer, date, err))
            return FALSE;
        state->first_record = false;
    }

    int64_t usecs = (int64_t(header->seconds) - state->start_time) * int64_t(usecs_per_second) + header->microseconds;
    // Nearest tick of 0.838096 us = 52381/62500 us; ticks of 48 bits cover
    // about 7.5 years, within which usecs * 62500 fits 64 bits.
    uint64_t ticks = max_ticks + 1;
    if (usecs >= 0 && uint64_t(usecs) <= max_ticks)
        ticks = (uint64_t(usecs) * 62500 + 52381 / 2) / 52381;
    if (ticks > max_ticks) {
        g_message(
            "ngsniffer: time %d.%06d lies outside the capture's time range", header->seconds, header->microseconds);
        *err = KVN_ERR_INVALID_RECORD;
        return FALSE;
    }

    // The record header, then the frame header from offset F.
    constexpr size_t F = record_header_size;
    std::array<uint8_t, record_header_size + frame2_header_size> record = {};
    kvn_hdr_set_le16<0>(record, REC_FRAME2);
    kvn_hdr_set_le16<2>(record, captured + frame2_header_size);
    kvn_hdr_set_le16<F>(record, uint32_t(ticks));
    kvn_hdr_set_le16<F + 2>(record, uint32_t(ticks >> 16));
    kvn_hdr_set_le16<F + 4>(record, uint32_t(ticks >> 32));
    kvn_hdr_set_le16<F + 6>(record, captured);
    if (writer->encapsulation == KVN_ENCAP_LAPB || writer->encapsulation == KVN_ENCAP_PPP)
        kvn_hdr_set_u8<F + 8>(record, (kvn_pseudo_lapb_flags(&header->pseudo_header) & 0x80) ? 0 : 0x80);
    kvn_hdr_set_le16<F + 10>(record, header->wire_length == captured ? 0 : header->wire_length);
    return kvn_write_exact(writer->stream, record.data(), record.size(), err) &&
           kvn_write_exact(writer->stream, data, captured, err);
}

int kvn_ngsniffer_writer_close(kvn_writer *writer, int *err)
{
    auto *state = static_cast<ngsniffer_writer_state *>(writer->priv);
    // Without a record there is no date to take; 1980-01-01 keeps the file readable.
    if (state->first_record) {
        const uint16_t first_dos_date = 1 << 5 | 1;
        if (!write_version(writer, first_dos_date, err))
            return FALSE;
        state->first_record = false;
    }
    std::array<uint8_t, record_header_size> record = {};
    kvn_hdr_set_le16<0>(record, REC_EOF);
    return kvn_write_exact(writer->stream, record.data(), record.size(), err);
}

}  // namespace

int kvn_ngsniffer_probe(kvn_reader *reader, int *err)
{
    if (!kvn_seek(reader->stream, 0, SEEK_SET, err))
        return -1;
    char magic[magic_size];
    int got = kvn_probe_read(reader->stream, magic, magic_size, err);
    if (got <= 0)
        return got;
    if (std::memcmp(magic, ngsniffer_magic, magic_size) != 0)
        return 0;

    std::array<uint8_t, record_header_size> record;
    if ((got = kvn_probe_read(reader->stream, record.data(), record.size(), err)) <= 0)
        return got;
    if (kvn_hdr_le16<0>(record) != REC_VERS) {
        g_message("ngsniffer: Sniffer file doesn't start with a version record");
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }
    std::array<uint8_t, version_size> version;
    if ((got = kvn_probe_read(reader->stream, version.data(), version.size(), err)) <= 0)
        return got;
    // The version body may be longer than the fields we know.
    uint16_t version_length = kvn_hdr_le16<2>(record);
    if (version_length < version_size) {
        g_message("ngsniffer: version record of %u bytes is shorter than %zu", version_length, version_size);
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }
    if (kvn_hdr_u8<10>(version) != 1) {
        g_message("ngsniffer: Compressed Sniffer files are not supported");
        *err = KVN_ERR_UNSUPPORTED_DATA;
        return -1;
    }
    unsigned network = kvn_hdr_u8<9>(version);
    const network_row *row = nullptr;
    for (const auto &candidate : networks_read)
        if (candidate.network == int(network))
            row = &candidate;
    if (!row) {
        g_message("ngsniffer: network type %u unknown or unsupported", network);
        *err = KVN_ERR_NETWORK_TYPE;
        return -1;
    }
    unsigned unit = kvn_hdr_u8<11>(version);
    if (unit >= G_N_ELEMENTS(time_units)) {
        g_message("ngsniffer: Unknown timeunit %u", unit);
        *err = KVN_ERR_UNSUPPORTED_DATA;
        return -1;
    }
    if (!kvn_skip(reader->stream, version_length - uint32_t(version_size), err)) {
        if (*err != KVN_ERR_TRUNCATED)
            return -1;
        *err = 0;
        return 0;
    }

    auto *state = g_new0(ngsniffer_state, 1);
    state->unit = time_units[unit];
    state->start_time = dos_date_midnight(kvn_hdr_le16<6>(version));
    state->atm = row->encapsulation == KVN_ENCAP_ATM_SNIFFER;
    reader->priv = state;
    reader->file_type = KVN_FILE_NGSNIFFER;
    reader->snapshot_length = 16384;
    reader->read = kvn_ngsniffer_read;
    reader->close = kvn_close_priv;
    reader->encapsulation = row->network == network_decided_by_first_frame ? KVN_ENCAP_UNKNOWN : row->encapsulation;
    reader->data_offset = int64_t(magic_size + record_header_size + version_length);
    return 1;
}

int kvn_ngsniffer_can_write(int /*file_type*/, int encapsulation)
{
    if (encapsulation == KVN_ENCAP_PER_PACKET)
        return KVN_ERR_PER_PACKET_ENCAP;
    if (encapsulation < 0 || encapsulation > KVN_ENCAP_NULL || written_network_type(encapsulation) < 0)
        return KVN_ERR_NETWORK_TYPE;
    return 0;
}

int kvn_ngsniffer_writer_open(kvn_writer *writer, int *err)
{
    std::array<uint8_t, magic_size + record_header_size> start = {};
    std::memcpy(start.data(), ngsniffer_magic, magic_size);
    kvn_hdr_set_le16<magic_size>(start, REC_VERS);
    kvn_hdr_set_le16<magic_size + 2>(start, version_size);
    if (!kvn_write_exact(writer->stream, start.data(), start.size(), err))
        return FALSE;
    // The core releases the writer's state with g_free after the close hook.
    auto *state = g_new0(ngsniffer_writer_state, 1);
    state->first_record = true;
    writer->priv = state;
    writer->write = kvn_ngsniffer_write;
    writer->close = kvn_ngsniffer_writer_close;
    return TRUE;
}
