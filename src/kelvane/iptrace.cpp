// Reader of AIX iptrace capture files, versions 1.0 and 2.0.
#include <glib.h>

#include "record-read.h"

namespace {

constexpr size_t MAGIC_SIZE = 11;
constexpr size_t HEADER_1_0_SIZE = 30;
constexpr size_t HEADER_2_0_SIZE = 40;
// The record length counts from the header's ninth byte on.
constexpr uint32_t LENGTH_BASE = 8;

constexpr uint8_t IFT_ATM = 0x25;

// Encapsulations by interface type; KVN_ENCAP_UNKNOWN for a type we do not read.
int kvn_iptrace_encapsulation(unsigned interface_type)
{
    switch (interface_type) {
    case 0x04:
    case 0x0C:
    case 0x18:
        return KVN_ENCAP_RAWIP;
    case 0x06:
        return KVN_ENCAP_ETHER;
    case 0x09:
        return KVN_ENCAP_TR;
    case 0x0F:
        return KVN_ENCAP_FDDI_SWAPPED;
    case 0x10:
        return KVN_ENCAP_LAPB;
    case IFT_ATM:
        return KVN_ENCAP_ATM_SNIFFER;
    default:
        return KVN_ENCAP_UNKNOWN;
    }
}

// A decimal number at the start of text, stopping at the first non-digit;
// the pseudo-header keeps 16 bits of it.
uint16_t leading_decimal(const char *text)
{
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        value = value * 10 + static_cast<uint32_t>(*text - '0');
        if (value > 0xFFFFFF)
            value = 0xFFFFFF;  // keeps the sum bounded; far past 16 bits anyway
    }
    return static_cast<uint16_t>(value);
}

// The ATM pseudo-header: VPI.VCI from the interface-name text, the channel.
template <size_t N>
void kvn_iptrace_atm_header(kvn_reader *reader, const std::array<uint8_t, N> &h)
{
    static_assert(N >= HEADER_1_0_SIZE);
    char name[9];
    std::memcpy(name, h.data() + 20, 8);
    name[8] = '\0';

    const char *dot = std::strchr(name, '.');
    const uint16_t vpi = dot != nullptr ? leading_decimal(name) : 0;
    const uint16_t vci = dot != nullptr ? leading_decimal(dot + 1) : 0;
    kvn_set_atm_circuit(&reader->current_header.pseudo_header.atm, vpi, vci, kvn_hdr_u8<29>(h));
}

// Reads one record of either version; the header's size tells which.
template <size_t N>
int64_t read_record(kvn_reader *reader, int *err)
{
    std::array<uint8_t, N> h;
    int got = kvn_hook_read(reader->stream, h.data(), h.size(), err, true);
    if (got <= 0)
        return got;
    reader->data_offset += N;

    // The rest of the header after the length-counted start must fit in the
    // record, and a record cannot be larger than any frame we hand on.
    const uint32_t record_length = kvn_hdr_be32<0>(h);
    const uint32_t header_rest = N - LENGTH_BASE;
    if (record_length < header_rest || record_length - header_rest > KVN_MAX_PACKET_SIZE) {
        g_message("iptrace: record length %u is not valid for a %zu-byte record header", record_length, N);
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }
    const uint32_t data_length = record_length - header_rest;

    const int64_t record_offset = reader->data_offset;
    if (!kvn_read_record_data(reader, data_length, err))
        return -1;
    reader->data_offset += data_length;

    kvn_packet_header *ph = &reader->current_header;
    ph->captured_length = data_length;
    ph->wire_length = data_length;
    if constexpr (N == HEADER_1_0_SIZE) {
        kvn_set_time(ph, kvn_hdr_be32<4>(h), 0);
    } else {
        kvn_set_time(ph, kvn_hdr_be32<32>(h), kvn_hdr_be32<36>(h) / 1000);
    }

    const uint8_t interface_type = kvn_hdr_u8<28>(h);
    ph->encapsulation = kvn_iptrace_encapsulation(interface_type);
    if (ph->encapsulation == KVN_ENCAP_UNKNOWN) {
        g_message("iptrace: interface type IFT=0x%02x unknown or unsupported", interface_type);
        *err = KVN_ERR_NETWORK_TYPE;
        return -1;
    }
    if (ph->encapsulation == KVN_ENCAP_ATM_SNIFFER)
        kvn_iptrace_atm_header(reader, h);

    // The file-wide link type settles as records come.
    if (reader->encapsulation == KVN_ENCAP_UNKNOWN)
        reader->encapsulation = ph->encapsulation;
    else if (reader->encapsulation != ph->encapsulation)
        reader->encapsulation = KVN_ENCAP_PER_PACKET;
    return record_offset;
}

int64_t kvn_iptrace_read_1_0(kvn_reader *reader, int *err)
{
    return read_record<HEADER_1_0_SIZE>(reader, err);
}

int64_t kvn_iptrace_read_2_0(kvn_reader *reader, int *err)
{
    return read_record<HEADER_2_0_SIZE>(reader, err);
}

}  // namespace

int kvn_iptrace_probe(kvn_reader *reader, int *err)
{
    if (!kvn_seek(reader->stream, 0, SEEK_SET, err))
        return -1;
    reader->data_offset = 0;
    char magic[MAGIC_SIZE];
    int got = kvn_probe_read(reader->stream, magic, sizeof magic, err);
    if (got <= 0)
        return got;

    if (std::memcmp(magic, "iptrace 1.0", MAGIC_SIZE) == 0) {
        reader->file_type = KVN_FILE_IPTRACE_1_0;
        reader->read = kvn_iptrace_read_1_0;
    } else if (std::memcmp(magic, "iptrace 2.0", MAGIC_SIZE) == 0) {
        reader->file_type = KVN_FILE_IPTRACE_2_0;
        reader->read = kvn_iptrace_read_2_0;
    } else {
        return 0;
    }
    reader->data_offset = MAGIC_SIZE;
    return 1;
}
