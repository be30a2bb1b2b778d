// Decoding test frames the way the program does, and the sample frames every decoder test shares.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane.h"
#include "packet.h"
#include "tally.h"

// Bytes written as hex digits; blanks between them are for reading only.
std::vector<uint8_t> hex(const char *digits);
// One run of bytes after the other.
std::vector<uint8_t> operator+(std::vector<uint8_t> bytes, const std::vector<uint8_t> &more);
// count bytes of one value (padding, payloads whose contents do not matter).
std::vector<uint8_t> filler(size_t count, uint8_t value = 0);

// What one decode shows: the tree as Print writes it (every level, without the frame item and
// without hex dumps), and the columns.
struct decoded_frame {
    std::string tree;
    std::string protocol;
    std::string info;
    std::string source;
    std::string destination;
};

// Decodes the bytes as a frame of the encapsulation, with name resolution off, once without a
// tree (the columns must come out the same) and once with a labelled tree. A wire length of 0
// means the captured length.
decoded_frame decode_frame(const std::vector<uint8_t> &bytes, int encapsulation = KVN_ENCAP_ETHER,
                           uint32_t wire_length = 0, const kvn_pseudo_header *pseudo_header = nullptr);

// Counts the bytes as a captured Ethernet frame, as the capture loop does.
capture_tally count_ether_frame(const std::vector<uint8_t> &bytes, uint32_t wire_length = 0);
// Counts the bytes as a captured frame of the encapsulation through its link layer's counting
// routine; FALSE (tally untouched) when the encapsulation has none.
int count_frame(const std::vector<uint8_t> &bytes, int encapsulation, capture_tally *tally, uint32_t wire_length = 0);

// Calls decode on the bytes as the frame being decoded (a tree, labels, columns), for helpers that
// several decoders share.
decoded_frame decode_with(const std::vector<uint8_t> &bytes,
                          const std::function<void(const uint8_t *pd, frame_data *fd, proto_node *tree)> &decode);

// A registered field's id, by its abbreviation (-1 when none).
int field_id(const char *abbrev);

// The tree of the last decode_frame, valid until the next: the items of a field by abbreviation.
std::vector<const field_info *> last_fields(const char *abbrev);

// A frame that every decoder test decodes; the every-prefix test decodes each of its prefixes.
struct sample_frame {
    std::string name;
    int encapsulation;
    std::vector<uint8_t> bytes;
    kvn_pseudo_header pseudo_header{};
};
std::vector<sample_frame> &sample_frames();
// Adds a sample; returns TRUE, so that a test file can register its frames in a static initialiser.
int add_sample(const std::string &name, int encapsulation, const std::vector<uint8_t> &bytes,
               const kvn_pseudo_header &pseudo_header = {});

// Sets up the registry and the columns once, as the program does at start-up.
void decoders_startup();

// Ethernet II from 08:00:20:01:02:03 to 00:a0:c9:14:c8:29 with the given type.
std::vector<uint8_t> ether2_header(uint16_t type);
// IEEE 802.3 between the same two with the given length field.
std::vector<uint8_t> ieee8023_header(uint16_t length);
// An IPv4 header from 10.0.0.1 to 10.0.0.2 (TTL 64, id 0x1234, DF) with a correct checksum, for a
// payload of payload_length bytes; options must be a multiple of 4 bytes long.
std::vector<uint8_t> ipv4_header(uint8_t protocol, size_t payload_length, const std::vector<uint8_t> &options = {});
// The two together with the payload: an Ethernet frame carrying one IPv4 datagram.
std::vector<uint8_t> ipv4_frame(uint8_t protocol, const std::vector<uint8_t> &payload,
                                const std::vector<uint8_t> &options = {});

// The printed tree from the line that starts with first_line on (the layers below it left out).
std::string tree_from(const std::string &tree, const char *first_line);
// Lines joined as printed, each ended by a newline.
std::string lines(std::initializer_list<std::string_view> texts);

// One frame of a decoder's case table and what it must show. Frames are Ethernet unless a case
// names another encapsulation (with the pseudo-header its records carry), and as long on the wire
// as captured unless it gives a wire length.
struct tree_case {
    std::string name;
    std::vector<uint8_t> frame;
    std::string protocol;
    std::string info;
    std::string tree;
    int encapsulation = KVN_ENCAP_ETHER;
    kvn_pseudo_header pseudo_header{};
    uint32_t wire_length = 0;
};
// The raw-data line that stands for n bytes a decoder could not decode: what is left after a
// field cut short or an impossible length.
std::string raw_data_line(int bytes);
// Adds the frames of a case table to the samples as "group.name"; returns TRUE.
int add_samples(const char *group, const std::vector<tree_case> &cases);
// Test names from the cases' names.
struct case_name {
    template <class Info>
    std::string operator()(const Info &info) const
    {
        return info.param.name;
    }
};
void PrintTo(const tree_case &c, std::ostream *out);
// The test of a decoder's case table, which its test file instantiates: the printed tree from the
// case's first line on (not checked for a case without a tree), and the Protocol and Info columns.
class DecodedFrames : public testing::TestWithParam<tree_case> {};

// An IPv6 header from 2001:db8::1 to 2001:db8::2 (hop limit 64) with the next header and the
// payload length (everything after the 40 bytes).
std::vector<uint8_t> ipv6_header(uint8_t next_header, size_t payload_length);
// An Ethernet frame carrying one IPv6 packet: the header, then the payload.
std::vector<uint8_t> ipv6_frame(uint8_t next_header, const std::vector<uint8_t> &payload);
// A TCP header; options must be a multiple of 4 bytes long. The checksum is left 0.
struct tcp_segment_fields {
    uint16_t src_port = 1025;
    uint16_t dst_port = 80;
    uint32_t seq = 1000;
    uint32_t ack = 0;
    uint8_t flags = 0x02;  // SYN
    uint16_t window = 8192;
    uint16_t urgent_pointer = 0;
    std::vector<uint8_t> options;
};
std::vector<uint8_t> tcp_header(const tcp_segment_fields &fields);
// A UDP header whose length field covers the payload. The checksum is left 0.
std::vector<uint8_t> udp_header(uint16_t src_port, uint16_t dst_port, size_t payload_length);
// The first line of a printed tree, without its newline.
std::string first_line(const std::string &tree);
