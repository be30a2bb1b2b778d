// Reader of Novell LANalyzer trace files.
#include <ctime>

#include <glib.h>

#include "record-read.h"

namespace {

enum : uint16_t {
    RT_HEADER_REGULAR = 0x1001,
    RT_SUMMARY = 0x1002,
    RT_PACKET = 0x1005,
    RT_HEADER_CYCLIC = 0x1007,
};

enum : uint16_t {
    BOARD_ETHERNET = 0xE2,
    BOARD_TOKEN_RING = 0xE3,
};

constexpr size_t RECORD_HEADER_SIZE = 4;
constexpr size_t SUMMARY_SIZE = 210;
constexpr size_t DESCRIPTOR_SIZE = 32;
constexpr uint16_t FCS_SIZE = 4;

struct lanalyzer_state {
    time_t start;  // local midnight of the summary's date
};

int64_t kvn_lanalyzer_read(kvn_reader *reader, int *err)
{
    const auto *state = static_cast<const lanalyzer_state *>(reader->priv);

    std::array<uint8_t, RECORD_HEADER_SIZE> rh;
    int got = kvn_hook_read(reader->stream, rh.data(), rh.size(), err, true);
    if (got <= 0)
        return got;
    reader->data_offset += RECORD_HEADER_SIZE;

    const uint16_t type = kvn_hdr_le16<0>(rh);
    const uint16_t length = kvn_hdr_le16<2>(rh);
    if (type != RT_PACKET) {
        g_message("lanalyzer: record type %u seen after trace summary record", type);
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }
    // The body must at least hold the descriptor; a shorter one would give
    // a negative data length.
    if (length < DESCRIPTOR_SIZE) {
        g_message(
            "lanalyzer: packet record length %u is shorter than its %zu-byte descriptor", length, DESCRIPTOR_SIZE);
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }
    const uint32_t data_length = length - DESCRIPTOR_SIZE;

    std::array<uint8_t, DESCRIPTOR_SIZE> desc;
    if (kvn_hook_read(reader->stream, desc.data(), desc.size(), err, false) <= 0)
        return -1;
    reader->data_offset += DESCRIPTOR_SIZE;

    const int64_t record_offset = reader->data_offset;
    if (!kvn_read_record_data(reader, data_length, err))
        return -1;
    reader->data_offset += data_length;

    // Ticks of half a microsecond since local midnight, in integers so that
    // whole microseconds come out exactly.
    const uint64_t ticks = static_cast<uint64_t>(kvn_hdr_le16<8>(desc)) |
                           static_cast<uint64_t>(kvn_hdr_le16<10>(desc)) << 16 |
                           static_cast<uint64_t>(kvn_hdr_le16<12>(desc)) << 32;
    const uint64_t micros = ticks / 2;
    const uint16_t true_size = kvn_hdr_le16<4>(desc);

    kvn_packet_header *ph = &reader->current_header;
    ph->seconds = static_cast<int32_t>(state->start + static_cast<time_t>(micros / 1000000));
    ph->microseconds = static_cast<int32_t>(micros % 1000000);
    ph->captured_length = data_length;
    // The true size counts the frame check sequence; a size too small to
    // hold one tells nothing, so the captured bytes stand for the frame.
    ph->wire_length = true_size >= FCS_SIZE ? true_size - FCS_SIZE : data_length;
    ph->encapsulation = reader->encapsulation;
    return record_offset;
}

// Reads the trace summary body of the given length; 1 when it was usable.
int read_summary(kvn_reader *reader, uint16_t length, lanalyzer_state *state, int *encapsulation, int *snapshot_length,
                 int *err)
{
    if (length < SUMMARY_SIZE) {
        g_message("lanalyzer: trace summary record of %u bytes is shorter than %zu bytes", length, SUMMARY_SIZE);
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }
    std::array<uint8_t, SUMMARY_SIZE> sum;
    int got = kvn_probe_read(reader->stream, sum.data(), sum.size(), err);
    if (got <= 0)
        return got;
    reader->data_offset += SUMMARY_SIZE;

    struct tm tm = {};
    tm.tm_mday = kvn_hdr_u8<0>(sum);
    tm.tm_mon = kvn_hdr_u8<1>(sum) - 1;
    tm.tm_year = kvn_hdr_le16<2>(sum) - 1900;
    tm.tm_isdst = -1;
    state->start = mktime(&tm);
    *snapshot_length = kvn_hdr_le16<30>(sum);

    const uint16_t board = kvn_hdr_le16<188>(sum);
    switch (board) {
    case BOARD_ETHERNET:
        *encapsulation = KVN_ENCAP_ETHER;
        break;
    case BOARD_TOKEN_RING:
        *encapsulation = KVN_ENCAP_TR;
        break;
    default:
        g_message("lanalyzer: board type %u unknown", board);
        *err = KVN_ERR_UNSUPPORTED_DATA;
        return -1;
    }
    return 1;
}

// Walks the header records up to the first packet record.
int walk_to_first_packet(kvn_reader *reader, lanalyzer_state *state, int *encapsulation, int *snapshot_length, int *err)
{
    std::array<uint8_t, RECORD_HEADER_SIZE> rh;
    int got = kvn_probe_read(reader->stream, rh.data(), rh.size(), err);
    if (got <= 0)
        return got;
    reader->data_offset += RECORD_HEADER_SIZE;
    uint16_t type = kvn_hdr_le16<0>(rh);
    if (type != RT_HEADER_REGULAR && type != RT_HEADER_CYCLIC)
        return 0;

    bool have_summary = false;
    uint32_t skip = kvn_hdr_le16<2>(rh);
    for (;;) {
        if (!kvn_seek(reader->stream, skip, SEEK_CUR, err))
            return -1;
        reader->data_offset += skip;

        got = kvn_probe_read(reader->stream, rh.data(), rh.size(), err);
        if (got <= 0)
            return got;
        reader->data_offset += RECORD_HEADER_SIZE;
        type = kvn_hdr_le16<0>(rh);
        const uint16_t length = kvn_hdr_le16<2>(rh);

        if (type == RT_SUMMARY) {
            got = read_summary(reader, length, state, encapsulation, snapshot_length, err);
            if (got <= 0)
                return got;
            have_summary = true;
            // A longer summary is skipped to its end.
            skip = length - SUMMARY_SIZE;
        } else if (type == RT_PACKET) {
            // Without a summary there is neither a date nor a link type.
            if (!have_summary) {
                g_message("lanalyzer: packet record seen before the trace summary record");
                *err = KVN_ERR_INVALID_RECORD;
                return -1;
            }
            if (!kvn_seek(reader->stream, -static_cast<int64_t>(RECORD_HEADER_SIZE), SEEK_CUR, err))
                return -1;
            reader->data_offset -= RECORD_HEADER_SIZE;
            return 1;
        } else {
            skip = length;
        }
    }
}

}  // namespace

int kvn_lanalyzer_probe(kvn_reader *reader, int *err)
{
    if (!kvn_seek(reader->stream, 0, SEEK_SET, err))
        return -1;
    reader->data_offset = 0;

    auto *state = g_new0(lanalyzer_state, 1);
    int encapsulation = KVN_ENCAP_UNKNOWN;
    int snapshot_length = 0;
    const int result = walk_to_first_packet(reader, state, &encapsulation, &snapshot_length, err);
    if (result != 1) {
        g_free(state);
        reader->data_offset = 0;
        return result;
    }
    reader->file_type = KVN_FILE_LANALYZER;
    reader->read = kvn_lanalyzer_read;
    reader->close = kvn_close_priv;
    reader->priv = state;
    reader->snapshot_length = snapshot_length;
    reader->encapsulation = encapsulation;
    return 1;
}
