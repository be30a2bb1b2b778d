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
#include "decoder-entries.h"
#include "frame-bytes.h"
#include "packet.h"
#include "print.h"
#include "resolv.h"
#include "stream-text.h"
#include "test-frame.h"

// The counters of link layers that may not be built.

namespace {

column_table *columns;
int protocol_column, info_column, source_column, destination_column;

struct tree_release {
    void operator()(proto_node *tree) const { proto_tree_release(tree); }
};
std::unique_ptr<proto_node, tree_release> last_tree;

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

std::vector<uint8_t> be16(uint32_t v)
{
    return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

std::vector<uint8_t> be32(uint32_t v)
{
    return be16(v >> 16) + be16(v & 0xFFFF);
}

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

decoded_frame decode_frame(const std::vector<uint8_t> &bytes, int encapsulation, uint32_t wire_length,
                           const kvn_pseudo_header *pseudo_header)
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
    packet_decode_frame(exact.get(), &fd, nullptr);
    packet_fill_columns(&fd);
    column_texts(without_tree);

    decoded_frame out;
    fd = frame();
    column_table_clear_texts(columns);
    proto_labels_wanted = TRUE;
    last_tree.reset(proto_tree_new());
    packet_decode_frame(exact.get(), &fd, last_tree.get());
    packet_fill_columns(&fd);
    column_texts(out);
    out.tree = printed_tree(last_tree.get(), exact.get(), &fd);

    EXPECT_EQ(out.protocol, without_tree.protocol) << "the Protocol column depends on the tree";
    EXPECT_EQ(out.info, without_tree.info) << "the Info column depends on the tree";
    return out;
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
    return hex("00a0c914c829 080020010203") + be16(type);
}

// The same bytes: only the value after the addresses tells the two kinds apart.
std::vector<uint8_t> ieee8023_header(uint16_t length)
{
    return ether2_header(length);
}

std::vector<uint8_t> ipv4_header(uint8_t protocol, size_t payload_length, const std::vector<uint8_t> &options)
{
    EXPECT_EQ(options.size() % 4, 0u);
    size_t header_length = 20 + options.size();
    size_t total = header_length + payload_length;
    std::vector<uint8_t> h = {static_cast<uint8_t>(0x40 | header_length / 4),
                              0,
                              static_cast<uint8_t>(total >> 8),
                              static_cast<uint8_t>(total),
                              0x12,
                              0x34,
                              0x40,
                              0x00,
                              64,
                              protocol,
                              0,
                              0,
                              10,
                              0,
                              0,
                              1,
                              10,
                              0,
                              0,
                              2};
    h = h + options;
    uint32_t sum = 0;
    for (size_t i = 0; i < h.size(); i += 2)
        sum += static_cast<uint32_t>(h[i] << 8 | h[i + 1]);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    h[10] = static_cast<uint8_t>(~sum >> 8);
    h[11] = static_cast<uint8_t>(~sum);
    return h;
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

int add_samples(const char *group, const std::vector<tree_case> &cases)
{
    for (const tree_case &c : cases)
        add_sample(std::string(group) + "." + c.name, c.encapsulation, c.frame, c.pseudo_header);
    return TRUE;
}

void PrintTo(const tree_case &c, std::ostream *out)
{
    *out << c.name;
}

TEST_P(DecodedFrames, PrintsTreeAndColumns)
{
    const tree_case &c = GetParam();
    decoded_frame out = decode_frame(c.frame, c.encapsulation, c.wire_length, &c.pseudo_header);
    if (!c.tree.empty()) {
        EXPECT_EQ(tree_from(out.tree, first_line(c.tree).c_str()), c.tree);
    }
    EXPECT_EQ(out.protocol, c.protocol);
    EXPECT_EQ(out.info, c.info);
}

std::vector<uint8_t> ipv6_header(uint8_t next_header, size_t payload_length)
{
    return hex("60000000") + be16(static_cast<uint32_t>(payload_length)) + std::vector<uint8_t>{next_header, 64} +
           hex("20010db8000000000000000000000001 20010db8000000000000000000000002");
}

std::vector<uint8_t> ipv6_frame(uint8_t next_header, const std::vector<uint8_t> &payload)
{
    return ether2_header(0x86DD) + ipv6_header(next_header, payload.size()) + payload;
}

std::vector<uint8_t> tcp_header(const tcp_segment_fields &fields)
{
    EXPECT_EQ(fields.options.size() % 4, 0u);
    auto words = static_cast<uint8_t>((20 + fields.options.size()) / 4);
    return be16(fields.src_port) + be16(fields.dst_port) + be32(fields.seq) + be32(fields.ack) +
           std::vector<uint8_t>{static_cast<uint8_t>(words << 4), fields.flags} + be16(fields.window) + be16(0) +
           be16(fields.urgent_pointer) + fields.options;
}

std::vector<uint8_t> udp_header(uint16_t src_port, uint16_t dst_port, size_t payload_length)
{
    return be16(src_port) + be16(dst_port) + be16(static_cast<uint32_t>(8 + payload_length)) + be16(0);
}

std::string first_line(const std::string &tree)
{
    return tree.substr(0, tree.find('\n'));
}
