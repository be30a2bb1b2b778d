// The decode-and-print harness of the decoder tests.
#include "decoder-harness.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "attributes.h"
#include "column.h"
#include "conversation.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dfilter.h"
#include "frame-builder.h"
#include "frame-bytes.h"
#include "ipproto.h"
#include "packet.h"
#include "print.h"
#include "resolv.h"
#include "stream-text.h"
#include "test-frame.h"

namespace fb = frame_builder;

namespace {

column_table *columns;
int protocol_column, info_column, source_column, destination_column;

struct tree_release {
    void operator()(proto_node *tree) const { proto_tree_release(tree); }
};
std::unique_ptr<proto_node, tree_release> last_tree;
std::vector<uint8_t> last_bytes;

// The last tree goes before the registry its items point into.
class release_last_tree : public testing::Environment {
public:
    void TearDown() override { last_tree.reset(); }
};
testing::Environment *const release_environment = testing::AddGlobalTestEnvironment(new release_last_tree);

// The tree as Print writes it with every level expanded and the frame's hex dump asked for (so
// raw data gets no dump of its own), less the frame item and its lines.
std::string printed_tree(proto_node *tree, const uint8_t *pd, const frame_data *fd)
{
    print_options options{};
    options.to_file = TRUE;
    options.destination = "";
    options.format = PRINT_FORMAT_TEXT;
    options.print_hex = TRUE;
    options.expand_all = TRUE;
    std::string printed = stream_text([&](FILE *out) { print_tree(&options, tree, pd, fd, out); });
    if (printed.compare(0, 6, "Frame ") != 0)
        return printed;
    size_t at = printed.find('\n');
    while (at != std::string::npos && at + 1 < printed.size() && printed[at + 1] == ' ')
        at = printed.find('\n', at + 1);
    return at == std::string::npos ? "" : printed.substr(at + 1);
}

void collect_fields(proto_node *node, int id, std::vector<const field_info *> &out)
{
    for (proto_node *child = node->children; child; child = child->next) {
        const field_info *fi = proto_item_info(child);
        if (fi && fi->hfinfo->id == id)
            out.push_back(fi);
        collect_fields(child, id, out);
    }
}

frame_data make_frame(const std::vector<uint8_t> &bytes, int encapsulation, uint32_t wire_length)
{
    return test_frame(bytes.size(), encapsulation, wire_length, columns);
}

int find_column(int format)
{
    for (int i = 0; i < columns->count; i++)
        if (columns->formats[i] == format)
            return i;
    return -1;
}

// The two stations of the Ethernet and Token Ring samples, and the two hosts of the IP ones.
const fb::mac station_a = {0x00, 0xa0, 0xc9, 0x14, 0xc8, 0x29};
const fb::mac station_b = {0x08, 0x00, 0x20, 0x01, 0x02, 0x03};
const fb::ipv4 host_1 = {10, 0, 0, 1};
const fb::ipv4 host_2 = {10, 0, 0, 2};
const fb::ipv6 host6_1 = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
const fb::ipv6 host6_2 = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};

}  // namespace

void decoders_startup()
{
    if (columns)
        return;
    columns = decoding_startup();
    protocol_column = find_column(COLFMT_PROTOCOL);
    info_column = find_column(COLFMT_INFO);
    source_column = find_column(COLFMT_DEF_SRC);
    destination_column = find_column(COLFMT_DEF_DST);
}

void start_capture()
{
    decoders_startup();
    conversation_table_reset();
    packet_run_init_routines();
}

std::vector<uint8_t> hex(const char *digits)
{
    std::vector<uint8_t> bytes;
    int high = -1;
    for (const char *p = digits; *p; p++) {
        if (std::isspace(static_cast<unsigned char>(*p)))
            continue;
        int v = g_ascii_xdigit_value(*p);
        EXPECT_GE(v, 0) << "not a hex digit: " << *p;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    EXPECT_LT(high, 0) << "odd number of hex digits";
    return bytes;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> bytes, const std::vector<uint8_t> &more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

std::vector<uint8_t> filler(size_t count, uint8_t value)
{
    return std::vector<uint8_t>(count, value);
}

namespace {

// The two decodes of decode_frame; the first fills the columns only when with_columns.
decoded_frame decode_twice(const std::vector<uint8_t> &bytes, int encapsulation, uint32_t wire_length,
                           const kvn_pseudo_header *pseudo_header, bool with_columns)
{
    decoders_startup();
    std::unique_ptr<uint8_t[]> exact = exact_copy(bytes.data(), bytes.size());

    auto column_texts = [](decoded_frame &out) {
        out.protocol = columns->texts[protocol_column];
        out.info = columns->texts[info_column];
        out.source = columns->texts[source_column];
        out.destination = columns->texts[destination_column];
    };

    auto frame = [&] {
        frame_data fd = make_frame(bytes, encapsulation, wire_length);
        if (pseudo_header)
            frame_set_pseudo_header(&fd, pseudo_header);
        return fd;
    };
    decoded_frame without_tree;
    frame_data fd = frame();
    column_table_clear_texts(columns);
    proto_labels_wanted = FALSE;
    if (!with_columns)
        fd.columns = nullptr;
    packet_decode_frame(exact.get(), &fd, nullptr);
    fd.columns = columns;
    packet_fill_columns(&fd);
    column_texts(without_tree);

    // The same frame record again, as selecting a row decodes the frame that reading decoded: what a
    // decoder keeps from a frame's first decode shows again.
    decoded_frame out;
    column_table_clear_texts(columns);
    proto_labels_wanted = TRUE;
    last_tree.reset(proto_tree_new());
    packet_decode_frame(exact.get(), &fd, last_tree.get());
    packet_fill_columns(&fd);
    column_texts(out);
    out.tree = printed_tree(last_tree.get(), exact.get(), &fd);
    last_bytes = bytes;

    if (with_columns) {
        EXPECT_EQ(out.protocol, without_tree.protocol) << "the Protocol column depends on the tree";
        EXPECT_EQ(out.info, without_tree.info) << "the Info column depends on the tree";
    }
    return out;
}

}  // namespace

decoded_frame decode_frame(const std::vector<uint8_t> &bytes, int encapsulation, uint32_t wire_length,
                           const kvn_pseudo_header *pseudo_header)
{
    return decode_twice(bytes, encapsulation, wire_length, pseudo_header, true);
}

decoded_frame decode_frame_headless_first(const std::vector<uint8_t> &bytes, int encapsulation,
                                          uint32_t wire_length, const kvn_pseudo_header *pseudo_header)
{
    return decode_twice(bytes, encapsulation, wire_length, pseudo_header, false);
}

decoded_frame decode_with(const std::vector<uint8_t> &bytes,
                          const std::function<void(const uint8_t *pd, frame_data *fd, proto_node *tree)> &decode)
{
    decoders_startup();
    std::unique_ptr<uint8_t[]> exact = exact_copy(bytes.data(), bytes.size());
    frame_data fd = make_frame(bytes, KVN_ENCAP_UNKNOWN, 0);
    column_table_clear_texts(columns);
    proto_labels_wanted = TRUE;
    last_tree.reset(proto_tree_new());
    frame_bytes_set_current(exact.get(), static_cast<int>(bytes.size()));
    decode_state_clear();
    decode_state_set_lengths(static_cast<int>(bytes.size()), static_cast<int>(bytes.size()));
    decode(exact.get(), &fd, last_tree.get());
    frame_bytes_set_current(nullptr, 0);
    decoded_frame out;
    out.protocol = columns->texts[protocol_column];
    out.info = columns->texts[info_column];
    out.tree = printed_tree(last_tree.get(), exact.get(), &fd);
    return out;
}

int count_frame(const std::vector<uint8_t> &bytes, int encapsulation, capture_tally *tally, uint32_t wire_length)
{
    decoders_startup();
    std::unique_ptr<uint8_t[]> exact = exact_copy(bytes.data(), bytes.size());
    int captured = static_cast<int>(bytes.size());
    decode_state_set_lengths(wire_length ? static_cast<int>(wire_length) : captured, captured);
    capture_tally counted{};
    if (!packet_count_frame(encapsulation, exact.get(), &counted))
        return FALSE;
    *tally = counted;
    return TRUE;
}

capture_tally count_ether_frame(const std::vector<uint8_t> &bytes, uint32_t wire_length)
{
    capture_tally tally{};
    count_frame(bytes, KVN_ENCAP_ETHER, &tally, wire_length);
    return tally;
}

std::vector<const field_info *> last_fields(const char *abbrev)
{
    std::vector<const field_info *> out;
    int id = field_id(abbrev);
    EXPECT_GE(id, 0) << "no field " << abbrev;
    if (id >= 0 && last_tree)
        collect_fields(last_tree.get(), id, out);
    return out;
}

int last_frame_matches(const char *filter)
{
    dfilter_setup();
    dfilter_program *program = nullptr;
    EXPECT_EQ(dfilter_build(filter, &program), 0) << filter;
    int matches = dfilter_matches(
        program, last_tree.get(), last_bytes.data(), static_cast<uint32_t>(last_bytes.size()));
    dfilter_release(program);
    return matches;
}

void collect_protocols(proto_node *tree, std::set<std::string> &seen)
{
    for (proto_node *child = tree->children; child; child = child->next) {
        const field_info *fi = proto_item_info(child);
        if (fi && proto_field_is_protocol(fi->hfinfo->id))
            seen.insert(fi->hfinfo->abbrev);
        else if (fi && std::strcmp(fi->hfinfo->abbrev, "ascend.type") == 0)
            seen.insert("ascend");
        collect_protocols(child, seen);
    }
}

void collect_last_protocols(std::set<std::string> &seen)
{
    if (last_tree)
        collect_protocols(last_tree.get(), seen);
}

std::string protocols_missing(const std::set<std::string> &seen)
{
    decoders_startup();
    std::string missing;
    for (int id = 0; id < proto_field_count(); id++) {
        if (!proto_field_is_protocol(id) || seen.count(proto_field_abbrev(id)))
            continue;
        if (!missing.empty())
            missing += ", ";
        missing += proto_field_abbrev(id);
    }
    return missing;
}

int field_id(const char *abbrev)
{
    decoders_startup();
    for (int id = 0; id < proto_field_count(); id++)
        if (std::strcmp(proto_field_abbrev(id), abbrev) == 0)
            return id;
    return -1;
}

std::vector<sample_frame> &sample_frames()
{
    static std::vector<sample_frame> samples;
    return samples;
}

int add_sample(const std::string &name, int encapsulation, const std::vector<uint8_t> &bytes,
               const kvn_pseudo_header &pseudo_header)
{
    sample_frames().push_back(sample_frame{name, encapsulation, bytes, pseudo_header});
    return TRUE;
}

std::vector<uint8_t> ether2_header(uint16_t type)
{
    return fb::ethernet_header(station_a, station_b, type);
}

// The same bytes: only the value after the addresses tells the two kinds apart.
std::vector<uint8_t> ieee8023_header(uint16_t length)
{
    return ether2_header(length);
}

std::vector<uint8_t> ipv4_header(uint8_t protocol, size_t payload_length, const std::vector<uint8_t> &options)
{
    EXPECT_EQ(options.size() % 4, 0u);
    return fb::ipv4_header(host_1, host_2, protocol, payload_length, 0x1234, 64, 0, options);
}

std::vector<uint8_t> ipv4_datagram(uint8_t protocol, size_t payload_length)
{
    return ipv4_header(protocol, payload_length) + filler(payload_length);
}

std::string ipv4_header_lines(uint8_t protocol, size_t payload_length)
{
    std::vector<uint8_t> h = ipv4_header(protocol, payload_length);
    char protocol_line[80], checksum_line[64], total_line[32];
    g_snprintf(protocol_line, sizeof protocol_line, "    Protocol: %s (0x%02x)", ipproto_name(protocol), protocol);
    g_snprintf(checksum_line, sizeof checksum_line, "    Header checksum: 0x%02x%02x (correct)", h[10], h[11]);
    g_snprintf(total_line, sizeof total_line, "    Total Length: %zu", 20 + payload_length);
    return lines({
        "Internet Protocol",
        "    Version: 4",
        "    Header length: 20 bytes",
        "    Differentiated Services Field: 0x00 (DSCP 0x00: Default)",
        "        0000 00.. = Differentiated Services Codepoint: Default (0x00)",
        "        .... ..00 = Currently Unused: 0",
        total_line,
        "    Identification: 0x1234",
        "    Flags: 0x04",
        "        .1.. = Don't fragment: Set",
        "        ..0. = More fragments: Not set",
        "    Fragment offset: 0",
        "    Time to live: 64",
        protocol_line,
        checksum_line,
        "    Source: 10.0.0.1 (10.0.0.1)",
        "    Destination: 10.0.0.2 (10.0.0.2)",
    });
}

const char *const experimental_ipv4_info = "Unknown (0xfd)";

std::vector<uint8_t> experimental_ipv4_packet()
{
    return ipv4_header(253, 4) + hex("01020304");
}

std::string experimental_ipv4_lines()
{
    return ipv4_header_lines(253, 4) + raw_data_line(4) + "\n";
}

std::vector<uint8_t> ipv4_frame(uint8_t protocol, const std::vector<uint8_t> &payload,
                                const std::vector<uint8_t> &options)
{
    return ether2_header(0x0800) + ipv4_header(protocol, payload.size(), options) + payload;
}

std::string tree_from(const std::string &tree, const char *first_line)
{
    std::string wanted = std::string(first_line) + "\n";
    size_t at = tree.find("\n" + wanted);
    if (tree.compare(0, wanted.size(), wanted) == 0)
        return tree;
    return at == std::string::npos ? "(no line " + wanted + ")" : tree.substr(at + 1);
}

std::string raw_data_line(int bytes)
{
    return "Data (" + std::to_string(bytes) + (bytes == 1 ? " byte)" : " bytes)");
}

std::string lines(std::initializer_list<std::string_view> texts)
{
    std::string out;
    for (std::string_view text : texts) {
        out += text;
        out += '\n';
    }
    return out;
}

int add_long_sample(const std::string &name, int encapsulation, const std::vector<uint8_t> &bytes)
{
    sample_frames().push_back(sample_frame{name, encapsulation, bytes, {}, TRUE});
    return TRUE;
}

int add_samples(const char *group, const std::vector<tree_case> &cases)
{
    for (const tree_case &c : cases)
        add_sample(std::string(group) + "." + c.name, c.encapsulation, c.frame, c.pseudo_header);
    return TRUE;
}

int add_exchange_samples(const char *group, const std::vector<tree_case> &cases)
{
    for (const tree_case &c : cases) {
        std::string name = std::string(group) + "." + c.name;
        if (c.earlier_frames.empty()) {
            add_sample(name, c.encapsulation, c.frame, c.pseudo_header);
            continue;
        }
        size_t number = 1;
        for (const std::vector<uint8_t> &earlier : c.earlier_frames)
            add_sample(name + "." + std::to_string(number++), c.encapsulation, earlier, c.pseudo_header);
        add_sample(name + "." + std::to_string(number), c.encapsulation, c.frame, c.pseudo_header);
    }
    return TRUE;
}

void PrintTo(const tree_case &c, std::ostream *out)
{
    *out << c.name;
}

std::vector<tree_case> link_cases(int encapsulation, std::vector<tree_case> cases)
{
    for (tree_case &c : cases) {
        c.whole_tree = TRUE;
        if (c.encapsulation == KVN_ENCAP_ETHER)
            c.encapsulation = encapsulation;
    }
    return cases;
}

TEST_P(DecodedFrames, PrintsTreeAndColumns)
{
    expect_tree_case(GetParam());
}

void expect_tree_case(const tree_case &c)
{
    start_capture();
    for (const std::vector<uint8_t> &earlier : c.earlier_frames)
        decode_frame(earlier, c.encapsulation, 0, &c.pseudo_header);
    decoded_frame out = decode_frame(c.frame, c.encapsulation, c.wire_length, &c.pseudo_header);
    if (c.whole_tree) {
        EXPECT_EQ(out.tree, c.tree);
    } else if (!c.tree.empty()) {
        EXPECT_EQ(tree_from(out.tree, first_line(c.tree).c_str()), c.tree);
    }
    EXPECT_EQ(out.protocol, c.protocol);
    EXPECT_EQ(out.info, c.info);
}

void expect_nesting_ends_in_data(const decoded_frame &out, const char *layer_line)
{
    std::string wanted = "\n" + std::string(layer_line) + "\n";
    size_t layers = 0;
    for (size_t at = out.tree.find(wanted); at != std::string::npos; at = out.tree.find(wanted, at + 1))
        layers++;
    EXPECT_GT(layers, 0u) << layer_line;
    EXPECT_LE(layers, static_cast<size_t>(nesting_guard::max_depth)) << layer_line;
    size_t last = out.tree.size() > 1 ? out.tree.rfind('\n', out.tree.size() - 2) : std::string::npos;
    std::string last_line = out.tree.substr(last == std::string::npos ? 0 : last + 1);
    EXPECT_EQ(last_line.rfind("Data (", 0), 0u) << last_line;
}

void PrintTo(const count_case &c, std::ostream *out)
{
    *out << c.name;
}

TEST_P(CountedFrames, CountsOnceInItsFamily)
{
    const count_case &c = GetParam();
    capture_tally tally{};
    ASSERT_TRUE(count_frame(c.frame, c.encapsulation, &tally));
    EXPECT_EQ(tally.*c.counter, 1u);
    EXPECT_EQ(capture_tally_total(tally), 1u);
}

std::vector<uint8_t> ipv6_header(uint8_t next_header, size_t payload_length)
{
    return fb::ipv6_header(host6_1, host6_2, next_header, payload_length);
}

std::vector<uint8_t> ipv6_frame(uint8_t next_header, const std::vector<uint8_t> &payload)
{
    return ether2_header(0x86DD) + ipv6_header(next_header, payload.size()) + payload;
}

std::vector<uint8_t> tcp_header(const tcp_segment_fields &fields)
{
    EXPECT_EQ(fields.options.size() % 4, 0u);
    return fb::tcp_header(fields.src_port,
                          fields.dst_port,
                          fields.seq,
                          fields.ack,
                          fields.flags,
                          fields.window,
                          fields.options,
                          fields.urgent_pointer);
}

std::vector<uint8_t> udp_header(uint16_t src_port, uint16_t dst_port, size_t payload_length)
{
    return fb::udp_header(src_port, dst_port, payload_length);
}

namespace {

std::vector<uint8_t> push_segment(uint16_t src_port, uint16_t dst_port, const std::vector<uint8_t> &payload,
                                  uint16_t urgent_pointer)
{
    tcp_segment_fields fields;
    fields.src_port = src_port;
    fields.dst_port = dst_port;
    fields.flags = 0x18;
    fields.urgent_pointer = urgent_pointer;
    return tcp_header(fields) + payload;
}

}  // namespace

std::vector<uint8_t> tcp_segment_frame(uint16_t src_port, uint16_t dst_port, const std::vector<uint8_t> &payload,
                                       uint16_t urgent_pointer)
{
    return ipv4_frame(6, push_segment(src_port, dst_port, payload, urgent_pointer));
}

std::vector<uint8_t> tcp_answer_frame(uint16_t src_port, uint16_t dst_port, const std::vector<uint8_t> &payload,
                                      uint16_t urgent_pointer)
{
    std::vector<uint8_t> segment = push_segment(src_port, dst_port, payload, urgent_pointer);
    return ether2_header(0x0800) + fb::ipv4_header(host_2, host_1, 6, segment.size(), 0x1234, 64, 0, {}) + segment;
}

std::vector<uint8_t> udp_datagram_frame(uint16_t src_port, uint16_t dst_port, const std::vector<uint8_t> &payload)
{
    return ipv4_frame(17, udp_header(src_port, dst_port, payload.size()) + payload);
}

std::vector<uint8_t> text_bytes(std::string_view text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string first_line(const std::string &tree)
{
    return tree.substr(0, tree.find('\n'));
}

std::vector<uint8_t> tr_header(uint8_t fc, bool routed)
{
    fb::mac source = station_b;
    if (routed)
        source[0] |= 0x80;
    std::vector<uint8_t> header = {0x10, fc};
    fb::append(header, station_a);
    fb::append(header, source);
    return header;
}

std::string tr_header_lines(uint8_t fc, bool routed, bool route_bit)
{
    route_bit = route_bit && routed;
    static const char *const type_lines[4] = {
        "        00.. .... = Frame Type: MAC (0)",
        "        01.. .... = Frame Type: LLC (1)",
        "        10.. .... = Frame Type: Reserved (2)",
        "        11.. .... = Frame Type: Unknown (3)",
    };
    static const char *const pcf_lines[2] = {
        "        .... 0000 = Frame PCF: Normal buffer (0)",
        "        .... 0001 = Frame PCF: Express buffer (1)",
    };
    char fc_line[40];
    std::snprintf(fc_line, sizeof fc_line, "    Frame Control: 0x%02x", fc);
    return lines({"Token-Ring",
                  "    Access Control: 0x10",
                  "        000. .... = Priority: 0",
                  "        ...1 .... = Frame: Frame",
                  "        .... 0... = Monitor Count: 0",
                  "        .... .000 = Priority Reservation: 0",
                  fc_line,
                  type_lines[fc >> 6],
                  pcf_lines[fc & 1],
                  ether_dst_line,
                  route_bit ? "    Source: 88:00:20:01:02:03 (88:00:20:01:02:03)" : ether_src_line,
                  routed ? "    Source Routed: True" : "    Source Routed: False"});
}

const char *const ether_dst_line = "    Destination: 00:a0:c9:14:c8:29 (00:a0:c9:14:c8:29)";
const char *const ether_src_line = "    Source: 08:00:20:01:02:03 (08:00:20:01:02:03)";
std::vector<uint8_t> xns_ui()
{
    return {0x80, 0x80, 0x03};
}

const char *const xns_llc_info = "DSAP XNS Individual, SSAP XNS Command";

std::string ui_control_lines()
{
    return lines({
        "    Control field: U, func = UI (0x03)",
        "        000. 00.. = Unnumbered Information",
        "        .... ..11 = Unnumbered frame",
    });
}

std::string xns_llc_lines()
{
    return lines({
               "Logical-Link Control",
               "    DSAP: XNS (0x80)",
               "    IG Bit: Individual",
               "    SSAP: XNS (0x80)",
               "    CR Bit: Command",
           }) +
           ui_control_lines();
}

std::vector<uint8_t> nested_frame(std::vector<uint8_t> head, const std::vector<uint8_t> &unit)
{
    while (head.size() + unit.size() <= 65535)
        head.insert(head.end(), unit.begin(), unit.end());
    return head + filler(65535 - head.size());
}

void expect_nesting_ended(const std::vector<uint8_t> &frame, const decoded_frame &out, int data_at)
{
    std::string last_line = out.tree.substr(out.tree.rfind('\n', out.tree.size() - 2) + 1);
    EXPECT_EQ(last_line, raw_data_line(static_cast<int>(frame.size()) - data_at) + "\n");
    capture_tally tally = count_ether_frame(frame);
    EXPECT_EQ(tally.other, 1u);
    EXPECT_EQ(capture_tally_total(tally), 1u);
}

std::string ether_text(const uint8_t *bytes)
{
    char text[18];
    std::snprintf(
        text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]);
    return text;
}
