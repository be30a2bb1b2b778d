// libpcap capture files: standard, modified (24-byte record headers) and Red Hat 6.1, both byte orders.
#include "record-read.h"

#include <sys/stat.h>

#include <utility>
#include <vector>

namespace {

constexpr uint32_t PCAP_MAGIC = 0xA1B2C3D4;
constexpr uint32_t PCAP_SWAPPED_MAGIC = 0xD4C3B2A1;
constexpr uint32_t PCAP_MODIFIED_MAGIC = 0xA1B2CD34;
constexpr uint32_t PCAP_SWAPPED_MODIFIED_MAGIC = 0x34CDB2A1;

constexpr size_t FILE_HEADER_SIZE = 24;
constexpr size_t RECORD_HEADER_SIZE = 16;
constexpr size_t LONG_RECORD_HEADER_SIZE = 24;

struct pcap_state {
    bool byte_swapped;
    bool long_records;  // 24-byte record headers
    uint16_t version_major;
    uint16_t version_minor;
};

struct pcap_record_header {
    uint32_t seconds;
    uint32_t microseconds;
    uint32_t captured_length;
    uint32_t wire_length;
};

// Link types 0..19 by the encapsulation they carry; unknown ones are unsupported.
const int link_type_encapsulations[20] = {
    KVN_ENCAP_NULL,            // 0 null/loopback
    KVN_ENCAP_ETHER,           // 1 Ethernet
    KVN_ENCAP_UNKNOWN,         // 2
    KVN_ENCAP_UNKNOWN,         // 3
    KVN_ENCAP_UNKNOWN,         // 4
    KVN_ENCAP_UNKNOWN,         // 5
    KVN_ENCAP_TR,              // 6 IEEE 802 Token Ring
    KVN_ENCAP_ARCNET,          // 7 ARCNET
    KVN_ENCAP_SLIP,            // 8 SLIP
    KVN_ENCAP_PPP,             // 9 PPP
    KVN_ENCAP_FDDI,            // 10 FDDI (libpcap stores the addresses in canonical order)
    KVN_ENCAP_ATM_RFC1483,     // 11 RFC 1483 ATM
    KVN_ENCAP_RAWIP,           // 12 raw IP
    KVN_ENCAP_UNKNOWN,         // 13
    KVN_ENCAP_UNKNOWN,         // 14
    KVN_ENCAP_UNKNOWN,         // 15
    KVN_ENCAP_UNKNOWN,         // 16
    KVN_ENCAP_UNKNOWN,         // 17
    KVN_ENCAP_UNKNOWN,         // 18
    KVN_ENCAP_LINUX_ATM_CLIP,  // 19 Linux ATM Classical IP
};

// The link type each encapsulation 0..13 is written as; -1 cannot be written.
const int encapsulation_link_types[14] = {
    -1,  // KVN_ENCAP_UNKNOWN
    1,   // KVN_ENCAP_ETHER
    6,   // KVN_ENCAP_TR
    8,   // KVN_ENCAP_SLIP
    9,   // KVN_ENCAP_PPP
    10,  // KVN_ENCAP_FDDI
    10,  // KVN_ENCAP_FDDI_SWAPPED, its addresses put in canonical order
    12,  // KVN_ENCAP_RAWIP
    7,   // KVN_ENCAP_ARCNET
    11,  // KVN_ENCAP_ATM_RFC1483
    19,  // KVN_ENCAP_LINUX_ATM_CLIP
    -1,  // KVN_ENCAP_LAPB
    -1,  // KVN_ENCAP_ATM_SNIFFER
    0,   // KVN_ENCAP_NULL
};

// libpcap files are in the byte order of the machine that wrote them.
uint32_t host32(const uint8_t *bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

uint16_t host16(const uint8_t *bytes)
{
    uint16_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

void put32(uint8_t *bytes, uint32_t value)
{
    std::memcpy(bytes, &value, sizeof value);
}
void put16(uint8_t *bytes, uint16_t value)
{
    std::memcpy(bytes, &value, sizeof value);
}

pcap_record_header parse_record_header(const uint8_t *bytes)
{
    return {host32(bytes), host32(bytes + 4), host32(bytes + 8), host32(bytes + 12)};
}

void kvn_libpcap_adjust_header(const kvn_reader *reader, pcap_record_header *header)
{
    const pcap_state *state = static_cast<const pcap_state *>(reader->priv);
    if (state->byte_swapped) {
        header->seconds = GUINT32_SWAP_LE_BE(header->seconds);
        header->microseconds = GUINT32_SWAP_LE_BE(header->microseconds);
        header->captured_length = GUINT32_SWAP_LE_BE(header->captured_length);
        header->wire_length = GUINT32_SWAP_LE_BE(header->wire_length);
    }
    // Writers before 2.3 stored the two lengths the other way round, and
    // some 2.3 writers did too; the captured length is never the larger.
    if (state->version_major == 2 &&
        (state->version_minor < 3 || (state->version_minor == 3 && header->captured_length > header->wire_length)))
        std::swap(header->captured_length, header->wire_length);
}

int64_t kvn_libpcap_read(kvn_reader *reader, int *err)
{
    const pcap_state *state = static_cast<const pcap_state *>(reader->priv);
    size_t header_size = state->long_records ? LONG_RECORD_HEADER_SIZE : RECORD_HEADER_SIZE;
    uint8_t scratch[LONG_RECORD_HEADER_SIZE];
    *err = 0;
    const uint8_t *bytes = kvn_read_in_place(reader->stream, scratch, header_size, err, true);
    if (!bytes)
        return *err == 0 ? 0 : -1;
    reader->data_offset += static_cast<int64_t>(header_size);
    pcap_record_header header = parse_record_header(bytes);
    kvn_libpcap_adjust_header(reader, &header);

    if (header.captured_length > KVN_MAX_PACKET_SIZE) {
        g_message(
            "pcap: File has %u-byte packet, bigger than maximum of %u", header.captured_length, KVN_MAX_PACKET_SIZE);
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }
    int64_t record_offset = reader->data_offset;
    // Nothing else reads the stream before the record is used, and records are re-read as they lie.
    if (!kvn_read_record_data_in_place(reader, header.captured_length, err))
        return -1;
    reader->data_offset += header.captured_length;

    kvn_packet_header *ph = &reader->current_header;
    kvn_set_time(ph, header.seconds, header.microseconds);
    ph->captured_length = header.captured_length;
    ph->wire_length = header.wire_length;
    ph->encapsulation = reader->encapsulation;
    return record_offset;
}

// Red Hat Linux 6.1 wrote 24-byte record headers under the standard magic.
// Read as 16-byte headers, the second record's "captured length" then falls
// on its time stamp, far above any real length. A file of one record tells
// by its size: it ends exactly where the first record ends in one layout or
// the other (a standard file cut 8 bytes into a second header is taken as
// Red Hat's). Returns -1 only for an input error; a file without records, or
// too short to tell, stays standard.
int detect_red_hat(kvn_reader *reader, int *err)
{
    uint8_t bytes[RECORD_HEADER_SIZE];
    int got = kvn_probe_read(reader->stream, bytes, sizeof bytes, err);
    if (got <= 0)
        return got;
    pcap_record_header first = parse_record_header(bytes);
    kvn_libpcap_adjust_header(reader, &first);
    if (first.captured_length > KVN_MAX_PACKET_SIZE)
        return 0;
    int64_t standard_end = static_cast<int64_t>(FILE_HEADER_SIZE + RECORD_HEADER_SIZE + first.captured_length);
    struct stat st;
    if (fstat(fileno(reader->stream), &st) == 0 && S_ISREG(st.st_mode)) {
        int64_t size = static_cast<int64_t>(st.st_size);
        if (size == standard_end)
            return 0;
        if (size == standard_end + static_cast<int64_t>(LONG_RECORD_HEADER_SIZE - RECORD_HEADER_SIZE)) {
            reader->file_type = KVN_FILE_RH6_1LIBPCAP;
            static_cast<pcap_state *>(reader->priv)->long_records = true;
            return 0;
        }
    }
    if (!kvn_seek(reader->stream, standard_end, SEEK_SET, err))
        return -1;
    got = kvn_probe_read(reader->stream, bytes, sizeof bytes, err);
    if (got <= 0)
        return got;
    pcap_record_header second = parse_record_header(bytes);
    kvn_libpcap_adjust_header(reader, &second);
    if (second.captured_length > KVN_MAX_PACKET_SIZE) {
        reader->file_type = KVN_FILE_RH6_1LIBPCAP;
        static_cast<pcap_state *>(reader->priv)->long_records = true;
    }
    return 0;
}

// A bit-swapped FDDI frame's two addresses (after the frame-control byte) in canonical order, as a
// libpcap file holds them.
std::vector<uint8_t> fddi_canonical_addresses(const uint8_t *data, uint32_t length)
{
    std::vector<uint8_t> frame(data, data + length);
    for (size_t i = 1; i < frame.size() && i < 13; i++) {
        uint8_t b = frame[i], r = 0;
        for (int bit = 0; bit < 8; bit++)
            r = static_cast<uint8_t>(r | ((b >> bit) & 1) << (7 - bit));
        frame[i] = r;
    }
    return frame;
}

int kvn_libpcap_write(kvn_writer *writer, const kvn_packet_header *header, const uint8_t *data, int *err)
{
    uint8_t bytes[LONG_RECORD_HEADER_SIZE] = {};
    put32(bytes, static_cast<uint32_t>(header->seconds));
    put32(bytes + 4, static_cast<uint32_t>(header->microseconds));
    put32(bytes + 8, header->captured_length);
    put32(bytes + 12, header->wire_length);
    size_t header_size = writer->file_type == KVN_FILE_LIBPCAP ? RECORD_HEADER_SIZE : LONG_RECORD_HEADER_SIZE;
    if (!kvn_write_exact(writer->stream, bytes, header_size, err))
        return FALSE;
    if (writer->encapsulation == KVN_ENCAP_FDDI_SWAPPED) {
        std::vector<uint8_t> frame = fddi_canonical_addresses(data, header->captured_length);
        return kvn_write_exact(writer->stream, frame.data(), frame.size(), err);
    }
    return kvn_write_exact(writer->stream, data, header->captured_length, err);
}

}  // namespace

int kvn_encapsulation_from_link_type(int link_type)
{
    if (link_type >= 0 && link_type < 20)
        return link_type_encapsulations[link_type];
    // The numbers today's libpcap writes into files in place of the old ones.
    switch (link_type) {
    case 100:
        return KVN_ENCAP_ATM_RFC1483;
    case 101:
        return KVN_ENCAP_RAWIP;
    case 106:
        return KVN_ENCAP_LINUX_ATM_CLIP;
    default:
        return KVN_ENCAP_UNKNOWN;
    }
}

int kvn_libpcap_probe(kvn_reader *reader, int *err)
{
    if (!kvn_seek(reader->stream, 0, SEEK_SET, err))
        return -1;
    reader->data_offset = 0;
    uint8_t bytes[FILE_HEADER_SIZE];
    int got = kvn_probe_read(reader->stream, bytes, 4, err);
    if (got <= 0)
        return got;
    reader->data_offset += 4;

    bool swapped, modified;
    switch (host32(bytes)) {
    case PCAP_MAGIC:
        swapped = false, modified = false;
        break;
    case PCAP_SWAPPED_MAGIC:
        swapped = true, modified = false;
        break;
    case PCAP_MODIFIED_MAGIC:
        swapped = false, modified = true;
        break;
    case PCAP_SWAPPED_MODIFIED_MAGIC:
        swapped = true, modified = true;
        break;
    default:
        return 0;
    }

    got = kvn_probe_read(reader->stream, bytes + 4, FILE_HEADER_SIZE - 4, err);
    if (got <= 0)
        return got;
    reader->data_offset += FILE_HEADER_SIZE - 4;
    uint16_t major = host16(bytes + 4);
    uint16_t minor = host16(bytes + 6);
    uint32_t snapshot_length = host32(bytes + 16);
    uint32_t link_type = host32(bytes + 20);
    if (swapped) {
        major = GUINT16_SWAP_LE_BE(major);
        minor = GUINT16_SWAP_LE_BE(minor);
        snapshot_length = GUINT32_SWAP_LE_BE(snapshot_length);
        link_type = GUINT32_SWAP_LE_BE(link_type);
    }
    if (major < 2) {
        g_message("pcap: major version %u unsupported", major);
        *err = KVN_ERR_UNSUPPORTED_DATA;
        return -1;
    }
    int encapsulation = link_type > 0x7fffffffu ? KVN_ENCAP_UNKNOWN
                                                : kvn_encapsulation_from_link_type(static_cast<int>(link_type));
    if (encapsulation == KVN_ENCAP_UNKNOWN) {
        g_message("pcap: network type %u unknown or unsupported", link_type);
        *err = KVN_ERR_NETWORK_TYPE;
        return -1;
    }

    pcap_state *state = g_new0(pcap_state, 1);
    state->byte_swapped = swapped;
    state->long_records = modified;
    state->version_major = major;
    state->version_minor = minor;
    reader->priv = state;
    reader->file_type = modified ? KVN_FILE_MODLIBPCAP : KVN_FILE_LIBPCAP;
    reader->read = kvn_libpcap_read;
    reader->close = kvn_close_priv;
    reader->encapsulation = encapsulation;
    reader->snapshot_length = static_cast<int>(snapshot_length > 0x7fffffffu ? 0x7fffffffu : snapshot_length);

    if (!modified && detect_red_hat(reader, err) < 0)
        return -1;
    if (!kvn_seek(reader->stream, FILE_HEADER_SIZE, SEEK_SET, err))
        return -1;
    reader->data_offset = FILE_HEADER_SIZE;
    return 1;
}

int kvn_libpcap_can_write(int, int encapsulation)
{
    if (encapsulation == KVN_ENCAP_PER_PACKET)
        return KVN_ERR_PER_PACKET_ENCAP;
    if (encapsulation < 0 || encapsulation >= static_cast<int>(G_N_ELEMENTS(encapsulation_link_types)) ||
        encapsulation_link_types[encapsulation] < 0)
        return KVN_ERR_NETWORK_TYPE;
    return 0;
}

int kvn_libpcap_writer_open(kvn_writer *writer, int *err)
{
    uint32_t magic;
    switch (writer->file_type) {
    case KVN_FILE_LIBPCAP:
    case KVN_FILE_RH6_1LIBPCAP:
        magic = PCAP_MAGIC;
        break;
    case KVN_FILE_MODLIBPCAP:
        magic = PCAP_MODIFIED_MAGIC;
        break;
    default:
        *err = KVN_ERR_CANT_SAVE_FORMAT;
        return FALSE;
    }
    // The encapsulation indexes the link-type table below.
    int refused = kvn_libpcap_can_write(writer->file_type, writer->encapsulation);
    if (refused != 0) {
        *err = refused;
        return FALSE;
    }
    writer->write = kvn_libpcap_write;
    writer->close = nullptr;

    uint8_t bytes[FILE_HEADER_SIZE] = {};
    put32(bytes, magic);
    put16(bytes + 4, 2);
    put16(bytes + 6, 4);
    // time-zone offset and time-stamp accuracy stay 0
    put32(bytes + 16, static_cast<uint32_t>(writer->snapshot_length));
    put32(bytes + 20, static_cast<uint32_t>(encapsulation_link_types[writer->encapsulation]));
    return kvn_write_exact(writer->stream, bytes, sizeof bytes, err);
}
