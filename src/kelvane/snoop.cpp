// Sun snoop capture files, version 2, with ATM snoop: the reader and the writer.
#include "record-read.h"

namespace {

const char snoop_magic[8] = {'s', 'n', 'o', 'o', 'p', '\0', '\0', '\0'};
constexpr uint32_t snoop_version = 2;
constexpr size_t record_header_size = 24;
constexpr uint32_t atm_header_size = 4;
constexpr int snoop_snapshot_length = 16384;
constexpr uint32_t datalink_atm = 18;

struct datalink_row {
    uint32_t datalink;
    int encapsulation;
};
const datalink_row datalinks_read[] = {
    {0, KVN_ENCAP_ETHER},
    {2, KVN_ENCAP_TR},
    {4, KVN_ENCAP_ETHER},
    {8, KVN_ENCAP_FDDI_SWAPPED},
    {datalink_atm, KVN_ENCAP_ATM_SNIFFER},
};
// Datalink 0 would read back as Ethernet, so null/loopback is not written.
const datalink_row datalinks_written[] = {
    {4, KVN_ENCAP_ETHER},
    {2, KVN_ENCAP_TR},
    {8, KVN_ENCAP_FDDI},
    {8, KVN_ENCAP_FDDI_SWAPPED},
};

int datalink_of_encapsulation(int encapsulation, uint32_t *datalink)
{
    for (const datalink_row &row : datalinks_written)
        if (row.encapsulation == encapsulation) {
            *datalink = row.datalink;
            return TRUE;
        }
    return FALSE;
}

int64_t kvn_snoop_read(kvn_reader *reader, int *err)
{
    std::array<uint8_t, record_header_size> record;
    int got = kvn_hook_read(reader->stream, record.data(), record.size(), err, true);
    if (got <= 0)
        return got;
    reader->data_offset += int64_t(record.size());

    uint32_t wire_length = kvn_hdr_be32<0>(record);
    uint32_t included_length = kvn_hdr_be32<4>(record);
    uint32_t record_length = kvn_hdr_be32<8>(record);
    uint32_t seconds = kvn_hdr_be32<16>(record);
    uint32_t microseconds = kvn_hdr_be32<20>(record);

    if (included_length > KVN_MAX_PACKET_SIZE) {
        g_message("snoop: File has %u-byte packet, bigger than maximum of %u",
                  included_length,
                  unsigned(KVN_MAX_PACKET_SIZE));
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }
    if (record_length < record_header_size + included_length) {
        g_message("snoop: record length %u is shorter than its %zu-byte header and %u data bytes",
                  record_length,
                  record_header_size,
                  included_length);
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }

    kvn_packet_header *header = &reader->current_header;
    if (reader->encapsulation == KVN_ENCAP_ATM_SNIFFER) {
        if (included_length < atm_header_size) {
            g_message("snoop: atmsnoop file has a %u-byte packet, too small to have even an ATM pseudo-header\n",
                      included_length);
            *err = KVN_ERR_INVALID_RECORD;
            return -1;
        }
        if (wire_length < atm_header_size) {
            g_message("snoop: atmsnoop file has a packet of %u bytes on the wire, too small to have even an ATM "
                      "pseudo-header",
                      wire_length);
            *err = KVN_ERR_INVALID_RECORD;
            return -1;
        }
        std::array<uint8_t, atm_header_size> atm_header;
        if (!kvn_read_exact(reader->stream, atm_header.data(), atm_header.size(), err, false))
            return -1;
        kvn_set_atm_circuit(&header->pseudo_header.atm,
                            kvn_hdr_u8<1>(atm_header),
                            kvn_hdr_be16<2>(atm_header),
                            (kvn_hdr_u8<0>(atm_header) & 0x80) ? 1 : 0);
        wire_length -= atm_header_size;
        included_length -= atm_header_size;
        record_length -= atm_header_size;
        reader->data_offset += atm_header_size;
    }

    int64_t data_offset = reader->data_offset;
    if (!kvn_read_record_data(reader, included_length, err))
        return -1;
    reader->data_offset += included_length;

    kvn_set_time(header, seconds, microseconds);
    header->captured_length = included_length;
    header->wire_length = wire_length;
    header->encapsulation = reader->encapsulation;

    // Read over the padding, so that padding cut short is noticed.
    const uint32_t padding = record_length - included_length - uint32_t(record_header_size);
    if (!kvn_skip(reader->stream, padding, err))
        return -1;
    reader->data_offset += padding;
    return data_offset;
}

int kvn_snoop_write(kvn_writer *writer, const kvn_packet_header *header, const uint8_t *data, int *err)
{
    uint32_t captured_length = header->captured_length;  // at most 65,535: the core passes no more
    uint32_t record_length = (captured_length + uint32_t(record_header_size) + 3) & ~uint32_t(3);
    uint32_t padding = record_length - captured_length - uint32_t(record_header_size);

    std::array<uint8_t, record_header_size> record;
    kvn_hdr_set_be32<0>(record, header->wire_length);
    kvn_hdr_set_be32<4>(record, captured_length);
    kvn_hdr_set_be32<8>(record, record_length);
    kvn_hdr_set_be32<12>(record, 0);
    kvn_hdr_set_be32<16>(record, uint32_t(header->seconds));
    kvn_hdr_set_be32<20>(record, uint32_t(header->microseconds));
    static const uint8_t zeros[3] = {};
    return kvn_write_exact(writer->stream, record.data(), record.size(), err) &&
                   kvn_write_exact(writer->stream, data, captured_length, err) &&
                   kvn_write_exact(writer->stream, zeros, padding, err)
               ? TRUE
               : FALSE;
}

}  // namespace

int kvn_snoop_probe(kvn_reader *reader, int *err)
{
    if (!kvn_seek(reader->stream, 0, SEEK_SET, err))
        return -1;
    char magic[sizeof snoop_magic];
    int got = kvn_probe_read(reader->stream, magic, sizeof magic, err);
    if (got <= 0)
        return got;
    if (std::memcmp(magic, snoop_magic, sizeof magic) != 0)
        return 0;

    std::array<uint8_t, 8> h;
    got = kvn_probe_read(reader->stream, h.data(), h.size(), err);
    if (got <= 0)
        return got;

    uint32_t version = kvn_hdr_be32<0>(h);
    if (version != snoop_version) {
        g_message("snoop: version %u unsupported", version);
        *err = KVN_ERR_UNSUPPORTED_DATA;
        return -1;
    }
    uint32_t datalink = kvn_hdr_be32<4>(h);
    int encapsulation = KVN_ENCAP_UNKNOWN;
    for (const datalink_row &row : datalinks_read)
        if (row.datalink == datalink)
            encapsulation = row.encapsulation;
    if (encapsulation == KVN_ENCAP_UNKNOWN) {
        g_message("snoop: network type %u unknown or unsupported", datalink);
        *err = KVN_ERR_NETWORK_TYPE;
        return -1;
    }

    reader->file_type = KVN_FILE_SNOOP;
    reader->read = kvn_snoop_read;
    reader->encapsulation = encapsulation;
    reader->snapshot_length = snoop_snapshot_length;
    reader->data_offset = int64_t(sizeof magic + h.size());
    return 1;
}

int kvn_snoop_can_write(int, int encapsulation)
{
    if (encapsulation == KVN_ENCAP_PER_PACKET)
        return KVN_ERR_PER_PACKET_ENCAP;
    uint32_t datalink;
    if (!datalink_of_encapsulation(encapsulation, &datalink))
        return KVN_ERR_NETWORK_TYPE;
    return 0;
}

int kvn_snoop_writer_open(kvn_writer *writer, int *err)
{
    uint32_t datalink;
    if (!datalink_of_encapsulation(writer->encapsulation, &datalink)) {
        *err = KVN_ERR_NETWORK_TYPE;
        return FALSE;
    }
    std::array<uint8_t, 16> file_header;
    std::memcpy(file_header.data(), snoop_magic, sizeof snoop_magic);
    kvn_hdr_set_be32<8>(file_header, snoop_version);
    kvn_hdr_set_be32<12>(file_header, datalink);
    if (!kvn_write_exact(writer->stream, file_header.data(), file_header.size(), err))
        return FALSE;
    writer->write = kvn_snoop_write;
    return TRUE;
}
