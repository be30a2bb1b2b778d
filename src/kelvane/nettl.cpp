// Reader of HP-UX nettl trace files.
#include <glib.h>

#include "record-read.h"

namespace {

constexpr uint8_t magic_a[12] = {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0xD0, 0x00};
constexpr uint8_t magic_b[12] = {0x54, 0x52, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80};

constexpr int64_t RELEASE_OFFSET = 99;
constexpr int64_t FILE_HEADER_SIZE = 128;
constexpr size_t PREAMBLE_SIZE = 4;
constexpr size_t IP_HEADER_SIZE = 60;
constexpr size_t LAPB_HEADER_SIZE = 84;
// HP-UX 11 writes this many more header bytes per record.
constexpr size_t HPUX11_EXTRA = 4;

enum : uint8_t {
    KIND_IP = 0x09,
    KIND_LAPB = 0x22,
};

struct nettl_state {
    bool hpux11;
};

// Reads the rest of a record's header after its preamble, and the extra
// bytes of HP-UX 11. The preamble promised a record, so an end here is a
// truncated file.
template <size_t N>
bool read_header(kvn_reader *reader, std::array<uint8_t, N> &h, bool hpux11, int *err)
{
    if (kvn_hook_read(reader->stream, h.data() + PREAMBLE_SIZE, N - PREAMBLE_SIZE, err, false) <= 0)
        return false;
    reader->data_offset += N - PREAMBLE_SIZE;
    if (hpux11) {
        uint8_t extra[HPUX11_EXTRA];
        if (kvn_hook_read(reader->stream, extra, sizeof extra, err, false) <= 0)
            return false;
        reader->data_offset += HPUX11_EXTRA;
    }
    return true;
}

int64_t kvn_nettl_read(kvn_reader *reader, int *err)
{
    const auto *state = static_cast<const nettl_state *>(reader->priv);
    kvn_packet_header *ph = &reader->current_header;

    // The largest header; the preamble is its first four bytes.
    std::array<uint8_t, PREAMBLE_SIZE + LAPB_HEADER_SIZE> big;
    int got = kvn_hook_read(reader->stream, big.data(), PREAMBLE_SIZE, err, true);
    if (got <= 0)
        return got;
    reader->data_offset += PREAMBLE_SIZE;

    const uint8_t kind = kvn_hdr_u8<3>(big);
    uint32_t data_length;
    if (kind == KIND_IP) {
        std::array<uint8_t, PREAMBLE_SIZE + IP_HEADER_SIZE> h;
        std::memcpy(h.data(), big.data(), PREAMBLE_SIZE);
        if (!read_header(reader, h, state->hpux11, err))
            return -1;
        ph->encapsulation = KVN_ENCAP_RAWIP;
        data_length = kvn_hdr_be32<32>(h) & 0xFFFF;
        kvn_set_time(ph, kvn_hdr_be32<40>(h), kvn_hdr_be32<44>(h));
    } else if (kind == KIND_LAPB) {
        std::array<uint8_t, PREAMBLE_SIZE + LAPB_HEADER_SIZE> &h = big;
        if (!read_header(reader, h, state->hpux11, err))
            return -1;
        ph->encapsulation = KVN_ENCAP_LAPB;
        data_length = kvn_hdr_be16<68>(h);
        kvn_set_time(ph, kvn_hdr_be32<76>(h), kvn_hdr_be32<80>(h));
        kvn_pseudo_set_lapb_flags(&ph->pseudo_header, (kvn_hdr_u8<12>(h) & 0x20) ? 0x80 : 0);
    } else {
        g_message("nettl: network type %u unknown or unsupported", kind);
        *err = KVN_ERR_NETWORK_TYPE;
        return -1;
    }
    // An empty record marks the end of the trace.
    if (data_length == 0)
        return 0;

    ph->captured_length = data_length;
    ph->wire_length = data_length;
    const int64_t record_offset = reader->data_offset;
    if (!kvn_read_record_data(reader, data_length, err))
        return -1;
    reader->data_offset += data_length;
    return record_offset;
}

}  // namespace

int kvn_nettl_probe(kvn_reader *reader, int *err)
{
    if (!kvn_seek(reader->stream, 0, SEEK_SET, err))
        return -1;
    uint8_t magic[12];
    int got = kvn_probe_read(reader->stream, magic, sizeof magic, err);
    if (got <= 0)
        return got;
    if (std::memcmp(magic, magic_a, sizeof magic) != 0 && std::memcmp(magic, magic_b, sizeof magic) != 0)
        return 0;

    if (!kvn_seek(reader->stream, RELEASE_OFFSET, SEEK_SET, err))
        return -1;
    char release[2];
    got = kvn_probe_read(reader->stream, release, sizeof release, err);
    if (got <= 0)
        return got;
    if (!kvn_seek(reader->stream, FILE_HEADER_SIZE, SEEK_SET, err))
        return -1;

    reader->data_offset = FILE_HEADER_SIZE;
    reader->file_type = KVN_FILE_NETTL;
    reader->read = kvn_nettl_read;
    reader->close = kvn_close_priv;
    auto *state = g_new0(nettl_state, 1);
    state->hpux11 = release[0] == '1' && release[1] == '1';
    reader->priv = state;
    reader->snapshot_length = 16384;
    reader->encapsulation = KVN_ENCAP_PER_PACKET;
    return 1;
}
