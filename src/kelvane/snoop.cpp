// Sun snoop capture files, version 2, with ATM snoop: the reader and the writer.
#include <cerrno>
#include <cstring>
#include <glib.h>

#include "kelvane-int.h"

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

uint32_t be32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint16_t be16(const uint8_t *p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

void put_be32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// A probe's read: 1 read, 0 too short to be ours, -1 the stream failed.
int probe_read(FILE *stream, void *dest, size_t size, int *err)
{
    if (kvn_read_exact(stream, dest, size, err, false))
        return 1;
    if (*err == KVN_ERR_TRUNCATED || *err == 0) {
        *err = 0;
        return 0;
    }
    return -1;
}

int datalink_of_encapsulation(int encapsulation, uint32_t *datalink)
{
    for (const datalink_row &row : datalinks_written)
        if (row.encapsulation == encapsulation) {
            *datalink = row.datalink;
            return TRUE;
        }
    return FALSE;
}

// Reads over the padding, so that padding cut short is noticed.
bool skip_padding(kvn_reader *reader, uint32_t length, int *err)
{
    uint8_t scratch[512];
    while (length > 0) {
        size_t chunk = length < sizeof scratch ? length : sizeof scratch;
        if (!kvn_read_exact(reader->stream, scratch, chunk, err, false))
            return false;
        reader->data_offset += int64_t(chunk);
        length -= uint32_t(chunk);
    }
    return true;
}

int64_t snoop_read(kvn_reader *reader, int *err)
{
    uint8_t record[record_header_size];
    *err = 0;
    if (!kvn_read_exact(reader->stream, record, sizeof record, err, true))
        return *err == 0 ? 0 : -1;
    reader->data_offset += int64_t(sizeof record);

    uint32_t wire_length = be32(record);
    uint32_t included_length = be32(record + 4);
    uint32_t record_length = be32(record + 8);
    uint32_t seconds = be32(record + 16);
    uint32_t microseconds = be32(record + 20);

    if (included_length > KVN_MAX_PACKET_SIZE) {
        g_message("snoop: File has %u-byte packet, bigger than maximum of %u", included_length,
                  unsigned(KVN_MAX_PACKET_SIZE));
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }
    if (record_length < record_header_size + included_length) {
        g_message("snoop: record length %u is shorter than its %zu-byte header and %u data bytes", record_length,
                  record_header_size, included_length);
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
        uint8_t atm_header[atm_header_size];
        if (!kvn_read_exact(reader->stream, atm_header, sizeof atm_header, err, false))
            return -1;
        kvn_atm_pseudo *atm = &header->pseudo_header.atm;
        atm->channel = (atm_header[0] & 0x80) ? 1 : 0;
        atm->vpi = atm_header[1];
        atm->vci = be16(atm_header + 2);
        atm->traffic = 3; // AAL5, traffic type unknown
        atm->subtype = 0;
        atm->cells = 0;
        atm->aal5_uu = 0;
        atm->aal5_length = 0;
        atm->aal5_checksum = 0;
        wire_length -= atm_header_size;
        included_length -= atm_header_size;
        record_length -= atm_header_size;
        reader->data_offset += atm_header_size;
    }

    int64_t data_offset = reader->data_offset;
    if (!kvn_read_record_data(reader, included_length, err))
        return -1;
    reader->data_offset += included_length;

    // Whole seconds in the microseconds field carry over.
    header->seconds = int32_t(seconds + microseconds / 1000000);
    header->microseconds = int32_t(microseconds % 1000000);
    header->captured_length = included_length;
    header->wire_length = wire_length;
    header->encapsulation = reader->encapsulation;

    if (!skip_padding(reader, record_length - included_length - uint32_t(record_header_size), err))
        return -1;
    return data_offset;
}

int snoop_write(kvn_writer *writer, const kvn_packet_header *header, const uint8_t *data, int *err)
{
    uint32_t captured_length = header->captured_length; // at most 65,535: the core passes no more
    uint32_t record_length = (captured_length + uint32_t(record_header_size) + 3) & ~uint32_t(3);
    uint32_t padding = record_length - captured_length - uint32_t(record_header_size);

    uint8_t record[record_header_size];
    put_be32(record, header->wire_length);
    put_be32(record + 4, captured_length);
    put_be32(record + 8, record_length);
    put_be32(record + 12, 0);
    put_be32(record + 16, uint32_t(header->seconds));
    put_be32(record + 20, uint32_t(header->microseconds));
    static const uint8_t zeros[3] = {};
    return kvn_write_exact(writer->stream, record, sizeof record, err) &&
                   kvn_write_exact(writer->stream, data, captured_length, err) &&
                   kvn_write_exact(writer->stream, zeros, padding, err)
               ? TRUE
               : FALSE;
}

} // namespace

int kvn_snoop_probe(kvn_reader *reader, int *err)
{
    errno = 0;
    if (fseeko(reader->stream, 0, SEEK_SET) != 0) {
        *err = errno != 0 ? errno : KVN_ERR_READ_FAILED;
        return -1;
    }
    char magic[sizeof snoop_magic];
    int got = probe_read(reader->stream, magic, sizeof magic, err);
    if (got <= 0)
        return got;
    if (std::memcmp(magic, snoop_magic, sizeof magic) != 0)
        return 0;

    uint8_t h[8];
    got = probe_read(reader->stream, h, sizeof h, err);
    if (got <= 0)
        return got;

    uint32_t version = be32(h);
    if (version != snoop_version) {
        g_message("snoop: version %u unsupported", version);
        *err = KVN_ERR_UNSUPPORTED_DATA;
        return -1;
    }
    uint32_t datalink = be32(h + 4);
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
    reader->read = snoop_read;
    reader->encapsulation = encapsulation;
    reader->snapshot_length = snoop_snapshot_length;
    reader->data_offset = int64_t(sizeof magic + sizeof h);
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
    uint8_t file_header[16];
    std::memcpy(file_header, snoop_magic, sizeof snoop_magic);
    put_be32(file_header + 8, snoop_version);
    put_be32(file_header + 12, datalink);
    if (!kvn_write_exact(writer->stream, file_header, sizeof file_header, err))
        return FALSE;
    writer->write = snoop_write;
    return TRUE;
}
