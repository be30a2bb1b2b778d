// NetXRay and Windows-based Sniffer capture files: readers of the three versions, the 1.1 writer.
#include "record-read.h"

namespace {

const char netxray_magic[4] = {'X', 'C', 'P', '\0'};
constexpr size_t file_header_size = 128;
constexpr size_t probed_header_size = 60;
constexpr size_t max_record_header_size = 40;
constexpr uint64_t usecs_per_second = 1000000;

struct netxray_version {
    char text[8];
    int file_type;
    uint64_t ticks_per_second;
    size_t record_header_size;
};
const netxray_version versions[] = {
    {"001.000", KVN_FILE_NETXRAY, 1000, 28},
    {"001.100", KVN_FILE_NGWSNIFFER_1_1, 1000000, 28},
    {"002.001", KVN_FILE_NGWSNIFFER_2_001, 1000000, 40},
};
const netxray_version &written_version = versions[1];

const int network_encapsulations[] = {KVN_ENCAP_ETHER, KVN_ENCAP_TR, KVN_ENCAP_FDDI_SWAPPED, KVN_ENCAP_ETHER};

struct netxray_state {
    int64_t start_time;  // seconds since 1970 of the start time-stamp
    uint64_t start_ticks;
    uint64_t ticks_per_second;
    size_t record_header_size;
    uint32_t end_offset;
    bool ring;  // the end offset lies before the first record: the records wrap to the header's end
    bool wrapped;
};

struct netxray_writer_state {
    bool first_record;
    int32_t start_seconds;
    uint32_t frames;
    uint32_t end_offset;
};

int64_t kvn_netxray_read(kvn_reader *reader, int *err)
{
    auto *state = static_cast<netxray_state *>(reader->priv);
    std::array<uint8_t, max_record_header_size> record;
    for (;;) {
        if ((!state->ring || state->wrapped) && reader->data_offset >= state->end_offset)
            return 0;
        *err = 0;
        if (kvn_read_exact(reader->stream, record.data(), state->record_header_size, err, true))
            break;
        if (*err != 0)
            return -1;
        if (!state->ring) {
            g_message("netxray: file ends at %lld, before its last record ends at %u",
                      static_cast<long long>(reader->data_offset),
                      state->end_offset);
            *err = KVN_ERR_TRUNCATED;
            return -1;
        }
        if (state->wrapped)
            return 0;
        // The ring goes on at the start of the record area.
        state->wrapped = true;
        if (!kvn_seek(reader->stream, file_header_size, SEEK_SET, err))
            return -1;
        reader->data_offset = file_header_size;
    }
    reader->data_offset += state->record_header_size;

    uint16_t captured = kvn_hdr_le16<10>(record);
    int64_t data_offset = reader->data_offset;
    if (!kvn_read_record_data(reader, captured, err))
        return -1;
    reader->data_offset += captured;

    // Whole ticks past the start time-stamp, floored so that the
    // microseconds stay in 0..999,999 for records before it too.
    uint64_t ticks = uint64_t(kvn_hdr_le32<0>(record)) | uint64_t(kvn_hdr_le32<4>(record)) << 32;
    uint64_t tps = state->ticks_per_second;
    int64_t whole_seconds;
    uint64_t rest_ticks;
    if (ticks >= state->start_ticks) {
        whole_seconds = int64_t((ticks - state->start_ticks) / tps);
        rest_ticks = (ticks - state->start_ticks) % tps;
    } else {
        uint64_t before = state->start_ticks - ticks;
        whole_seconds = -int64_t(before / tps);
        rest_ticks = before % tps;
        if (rest_ticks) {
            whole_seconds -= 1;
            rest_ticks = tps - rest_ticks;
        }
    }
    kvn_packet_header *header = &reader->current_header;
    header->seconds = int32_t(state->start_time + whole_seconds);
    header->microseconds = int32_t(rest_ticks * usecs_per_second / tps);
    header->captured_length = captured;
    header->wire_length = kvn_hdr_le16<8>(record);
    header->encapsulation = reader->encapsulation;
    return data_offset;
}

int written_network_type(int encapsulation)
{
    switch (encapsulation) {
    case KVN_ENCAP_ETHER:
        return 0;
    case KVN_ENCAP_TR:
        return 1;
    case KVN_ENCAP_FDDI:
    case KVN_ENCAP_FDDI_SWAPPED:
        return 2;
    default:
        return -1;
    }
}

int kvn_netxray_write(kvn_writer *writer, const kvn_packet_header *header, const uint8_t *data, int *err)
{
    auto *state = static_cast<netxray_writer_state *>(writer->priv);
    uint32_t captured = header->captured_length;
    uint64_t record_size = written_version.record_header_size + captured;
    if (captured > 0xFFFF || header->wire_length > 0xFFFF || state->end_offset + record_size > UINT32_MAX) {
        g_message("netxray: a frame of %u bytes (%u on the wire) doesn't fit the file", captured, header->wire_length);
        *err = KVN_ERR_INVALID_RECORD;
        return FALSE;
    }
    if (state->first_record) {
        state->start_seconds = header->seconds;
        state->first_record = false;
    }
    // Microseconds since the first record's second; the file's start
    // time-stamp is 0, so the count cannot go below it.
    int64_t ticks = (int64_t(header->seconds) - state->start_seconds) * int64_t(usecs_per_second) +
                    header->microseconds;
    if (ticks < 0) {
        g_message("netxray: time %d.%06d lies before the first record's second %d",
                  header->seconds,
                  header->microseconds,
                  state->start_seconds);
        *err = KVN_ERR_INVALID_RECORD;
        return FALSE;
    }
    std::array<uint8_t, 28> record = {};
    kvn_hdr_set_le32<0>(record, uint32_t(uint64_t(ticks)));
    kvn_hdr_set_le32<4>(record, uint32_t(uint64_t(ticks) >> 32));
    kvn_hdr_set_le16<8>(record, header->wire_length);
    kvn_hdr_set_le16<10>(record, captured);
    if (!kvn_write_exact(writer->stream, record.data(), record.size(), err) ||
        !kvn_write_exact(writer->stream, data, captured, err))
        return FALSE;
    state->frames++;
    state->end_offset += uint32_t(record_size);
    return TRUE;
}

int kvn_netxray_writer_close(kvn_writer *writer, int *err)
{
    auto *state = static_cast<netxray_writer_state *>(writer->priv);
    std::array<uint8_t, file_header_size> header = {};
    std::memcpy(header.data(), netxray_magic, sizeof netxray_magic);
    std::memcpy(header.data() + 4, written_version.text, sizeof written_version.text);
    kvn_hdr_set_le32<12>(header, uint32_t(state->start_seconds));
    kvn_hdr_set_le32<16>(header, state->frames);
    kvn_hdr_set_le32<24>(header, file_header_size);
    kvn_hdr_set_le32<28>(header, state->end_offset);
    kvn_hdr_set_le16<44>(header, uint32_t(written_network_type(writer->encapsulation)));
    if (!kvn_seek(writer->stream, 0, SEEK_SET, err))
        return FALSE;
    return kvn_write_exact(writer->stream, header.data(), header.size(), err);
}

}  // namespace

int kvn_netxray_probe(kvn_reader *reader, int *err)
{
    if (!kvn_seek(reader->stream, 0, SEEK_SET, err))
        return -1;
    std::array<uint8_t, probed_header_size> header;
    int got = kvn_probe_read(reader->stream, header.data(), sizeof netxray_magic, err);
    if (got <= 0)
        return got;
    if (std::memcmp(header.data(), netxray_magic, sizeof netxray_magic) != 0)
        return 0;
    if ((got = kvn_probe_read(reader->stream, header.data() + 4, probed_header_size - 4, err)) <= 0)
        return got;

    const uint8_t *version_text = header.data() + 4;
    const netxray_version *version = nullptr;
    for (const auto &candidate : versions)
        if (std::memcmp(version_text, candidate.text, sizeof candidate.text) == 0)
            version = &candidate;
    if (!version) {
        g_message("netxray: version \"%s\" unsupported", kvn_printable(version_text, 8).c_str());
        *err = KVN_ERR_UNSUPPORTED_DATA;
        return -1;
    }
    unsigned network = kvn_hdr_le16<44>(header);
    if (network >= G_N_ELEMENTS(network_encapsulations)) {
        g_message("netxray: network type %u unknown or unsupported", network);
        *err = KVN_ERR_NETWORK_TYPE;
        return -1;
    }
    uint32_t first_offset = kvn_hdr_le32<24>(header);
    uint32_t end_offset = kvn_hdr_le32<28>(header);
    if (first_offset < file_header_size) {
        g_message(
            "netxray: first record at offset %u lies inside the %zu-byte file header", first_offset, file_header_size);
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }
    if (!kvn_seek(reader->stream, first_offset, SEEK_SET, err))
        return -1;

    auto *state = g_new0(netxray_state, 1);
    state->start_time = kvn_hdr_le32<12>(header);
    state->start_ticks = uint64_t(kvn_hdr_le32<52>(header)) | uint64_t(kvn_hdr_le32<56>(header)) << 32;
    state->ticks_per_second = version->ticks_per_second;
    state->record_header_size = version->record_header_size;
    state->end_offset = end_offset;
    state->ring = end_offset < first_offset;
    state->wrapped = false;
    reader->priv = state;
    reader->file_type = version->file_type;
    reader->snapshot_length = 16384;
    reader->read = kvn_netxray_read;
    reader->close = kvn_close_priv;
    reader->encapsulation = network_encapsulations[network];
    reader->data_offset = first_offset;
    return 1;
}

int kvn_netxray_can_write(int /*file_type*/, int encapsulation)
{
    if (encapsulation == KVN_ENCAP_PER_PACKET)
        return KVN_ERR_PER_PACKET_ENCAP;
    if (written_network_type(encapsulation) < 0)
        return KVN_ERR_NETWORK_TYPE;
    return 0;
}

int kvn_netxray_writer_open(kvn_writer *writer, int *err)
{
    // Room for the header, which close writes once the counts are known.
    const uint8_t zeros[file_header_size] = {};
    if (!kvn_write_exact(writer->stream, zeros, sizeof zeros, err))
        return FALSE;
    // The core releases the writer's state with g_free after the close hook.
    auto *state = g_new0(netxray_writer_state, 1);
    state->first_record = true;
    state->end_offset = file_header_size;
    writer->priv = state;
    writer->write = kvn_netxray_write;
    writer->close = kvn_netxray_writer_close;
    return TRUE;
}
