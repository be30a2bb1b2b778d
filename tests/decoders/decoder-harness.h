// Decoding test frames the way the program does, and the sample frames every decoder test shares.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <set>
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
// The same, but the first decode fills no columns either, as a headless read and a frame a filter
// rejects decode it.
decoded_frame decode_frame_headless_first(const std::vector<uint8_t> &bytes, int encapsulation = KVN_ENCAP_ETHER,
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
// TRUE when the display filter matches the last decode_frame's tree and bytes.
int last_frame_matches(const char *filter);

// Adds the abbreviation of every protocol that has an item anywhere in the tree (hidden ones too). The
// Lucent/Ascend decoder heads its lines with a text line by design, so its protocol counts by the
// link-type item that each of its decodes adds.
void collect_protocols(proto_node *tree, std::set<std::string> &seen);
// The same for the tree of the last decode_frame.
void collect_last_protocols(std::set<std::string> &seen);
// Every registered protocol missing from seen, in registry order, as "aarp, afs, ..." ("" when none).
std::string protocols_missing(const std::set<std::string> &seen);

// A frame that every decoder test decodes; the every-prefix test decodes each of its prefixes, or
// only the whole frame when it is too long for that (frames of nested layers up to 65,535 bytes).
struct sample_frame {
    std::string name;
    int encapsulation;
    std::vector<uint8_t> bytes;
    kvn_pseudo_header pseudo_header{};
    int whole_only = FALSE;
};
std::vector<sample_frame> &sample_frames();
// Adds a sample; returns TRUE, so that a test file can register its frames in a static initialiser.
int add_sample(const std::string &name, int encapsulation, const std::vector<uint8_t> &bytes,
               const kvn_pseudo_header &pseudo_header = {});
// Adds a long sample that is decoded whole only.
int add_long_sample(const std::string &name, int encapsulation, const std::vector<uint8_t> &bytes);

// Sets up the registry and the columns once, as the program does at start-up.
void decoders_startup();
// Starts a capture of its own: conversations and what the decoders remember start empty.
void start_capture();

// Ethernet II from 08:00:20:01:02:03 to 00:a0:c9:14:c8:29 with the given type.
std::vector<uint8_t> ether2_header(uint16_t type);
// IEEE 802.3 between the same two with the given length field.
std::vector<uint8_t> ieee8023_header(uint16_t length);
// An IPv4 header from 10.0.0.1 to 10.0.0.2 (TTL 64, id 0x1234, DF) with a correct checksum, for a
// payload of payload_length bytes; options must be a multiple of 4 bytes long.
std::vector<uint8_t> ipv4_header(uint8_t protocol, size_t payload_length, const std::vector<uint8_t> &options = {});
// The tree lines of an ipv4_header without options, as the IPv4 decoder prints them at the top level
// (the payload's lines not included).
std::string ipv4_header_lines(uint8_t protocol, size_t payload_length);
// An IPv4 datagram of the protocol: that header and payload_length zero bytes.
std::vector<uint8_t> ipv4_datagram(uint8_t protocol, size_t payload_length);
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
    // Frames of the same capture decoded before this one, in order (the calls a reply answers).
    std::vector<std::vector<uint8_t>> earlier_frames = {};
    int whole_tree = FALSE;  // the printed tree is the case's tree, from the link layer on
};
// A link layer's case table: frames of the encapsulation (unless a case names another one) whose
// printed trees are compared whole, so that a line above the case's first one is a fault too.
std::vector<tree_case> link_cases(int encapsulation, std::vector<tree_case> cases);
// The raw-data line that stands for n bytes a decoder could not decode: what is left after a
// field cut short or an impossible length.
std::string raw_data_line(int bytes);
// Adds the frames of a case table to the samples as "group.name"; returns TRUE.
int add_samples(const char *group, const std::vector<tree_case> &cases);
// The same with each case's earlier frames before its own, numbered in order ("group.name.1",
// "group.name.2", ...), so that the fuzz seeds, run in name order, reach the replies after their
// calls; a case without earlier frames is "group.name". Returns TRUE.
int add_exchange_samples(const char *group, const std::vector<tree_case> &cases);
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
// Each case is a capture of its own: conversations and what the decoders remember start empty, and
// its earlier frames are decoded first.
class DecodedFrames : public testing::TestWithParam<tree_case> {};
// What DecodedFrames checks of one case, for a suite that sets something up around its cases.
void expect_tree_case(const tree_case &c);

// For a frame of one layer nested in itself without end: the layer's top-level line (layer_line)
// stands at least once and at most as deep as nesting may go, and the tree ends in raw data.
void expect_nesting_ends_in_data(const decoded_frame &out, const char *layer_line);

// One frame of a counter's case table: counted as captured, it adds one to the counter named and
// to no other.
struct count_case {
    std::string name;
    std::vector<uint8_t> frame;
    uint32_t capture_tally::*counter;
    int encapsulation = KVN_ENCAP_ETHER;
};
void PrintTo(const count_case &c, std::ostream *out);
// The test of a counter's case table, which its test file instantiates.
class CountedFrames : public testing::TestWithParam<count_case> {};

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
// An Ethernet frame of one IPv4 TCP segment (PSH, ACK) between the ports, carrying the payload.
std::vector<uint8_t> tcp_segment_frame(uint16_t src_port, uint16_t dst_port, const std::vector<uint8_t> &payload,
                                       uint16_t urgent_pointer = 0);
// The same from 10.0.0.2 to 10.0.0.1: the other way along the connection of a tcp_segment_frame
// with the ports swapped.
std::vector<uint8_t> tcp_answer_frame(uint16_t src_port, uint16_t dst_port, const std::vector<uint8_t> &payload,
                                      uint16_t urgent_pointer = 0);
// The same for one UDP datagram.
std::vector<uint8_t> udp_datagram_frame(uint16_t src_port, uint16_t dst_port, const std::vector<uint8_t> &payload);
// The characters of a text as bytes, with no NUL added (text protocols' payloads).
std::vector<uint8_t> text_bytes(std::string_view text);
// The first line of a printed tree, without its newline.
std::string first_line(const std::string &tree);

// ---- Frames and expected lines the link-layer tests share

// A Token Ring header: AC 0x10 (frame), the FC, to 00:a0:c9:14:c8:29 from 08:00:20:01:02:03
// (with the route bit when routed).
std::vector<uint8_t> tr_header(uint8_t fc, bool routed = false);
// Its lines: the frame-control lines by FC, the source as captured (with the route bit when
// routed and route_bit) and whether the frame counts as source routed.
std::string tr_header_lines(uint8_t fc, bool routed = false, bool route_bit = true);

// The address lines of ether2_header and ieee8023_header.
extern const char *const ether_dst_line;
extern const char *const ether_src_line;
// An XNS UI frame's LLC header (80 80 03): no decoder takes XNS, so what follows is data.
std::vector<uint8_t> xns_ui();
// Its LLC lines and the Info text they leave.
std::string xns_llc_lines();
extern const char *const xns_llc_info;
// The control field lines of a UI command.
std::string ui_control_lines();
// An IPv4 datagram of protocol 253 (experimental, so without a decoder) with four bytes of
// payload, and its printed tree: right only when the datagram was found at its offset.
std::vector<uint8_t> experimental_ipv4_packet();
std::string experimental_ipv4_lines();
extern const char *const experimental_ipv4_info;
// A frame of 65,535 bytes: head, then unit again and again, then zeros.
std::vector<uint8_t> nested_frame(std::vector<uint8_t> head, const std::vector<uint8_t> &unit);
// The frame's layers nested past the nesting guard: its tree ends with the rest from data_at on as
// raw data, and it counts once, as other.
void expect_nesting_ended(const std::vector<uint8_t> &frame, const decoded_frame &out, int data_at);
// Six address bytes as "00:a0:c9:14:c8:29".
std::string ether_text(const uint8_t *bytes);
