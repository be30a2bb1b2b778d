// The decoders' toolkit: bounded element reads, fields added from a reader, the raw-data rule for
// what is cut short, the nesting guard and the scope of a nested decode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "column.h"
#include "decode-limits.h"
#include "field-add.h"
#include "frame-reader.h"
#include "packet.h"
#include "proto.h"
#include "resolv.h"

namespace {

int proto_kit = -1;
int hf_byte = -1, hf_word = -1, hf_triple = -1, hf_long = -1, hf_addr = -1, hf_station = -1, hf_name = -1;
int hf_high = -1, hf_low = -1, hf_flag = -1;
const bool_text_pair set_clear = {"Set", "Not set"};

void register_kit()
{
    static field_reg fields[] = {
        {&hf_byte, {"Byte", "kit.byte", FT_UINT8, DISPLAY_DECIMAL}},
        {&hf_word, {"Word", "kit.word", FT_UINT16, DISPLAY_HEX}},
        {&hf_triple, {"Triple", "kit.triple", FT_UINT24, DISPLAY_HEX}},
        {&hf_long, {"Long", "kit.long", FT_UINT32, DISPLAY_DECIMAL}},
        {&hf_addr, {"Address", "kit.addr", FT_IPv4, DISPLAY_NONE}},
        {&hf_station, {"Station", "kit.station", FT_ETHER, DISPLAY_NONE}},
        {&hf_name, {"Name", "kit.name", FT_STRING, DISPLAY_NONE}},
        {&hf_high, {"High", "kit.high", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0xF000}},
        {&hf_low, {"Low", "kit.low", FT_UINT16, DISPLAY_DECIMAL, nullptr, 0x0FFF}},
        {&hf_flag, {"Flag", "kit.flag", FT_BOOLEAN, 16, &set_clear, 0x0800}},
    };
    proto_kit = proto_declare_protocol("Kit", "kit");
    proto_declare_fields(proto_kit, fields, array_length(fields));
    register_data();
}

// A frame of the given bytes, of which captured were captured, as the frame being decoded.
class Kit : public ::testing::Test {
protected:
    void SetUp() override
    {
        proto_setup_with(register_kit, nullptr);
        proto_labels_wanted = 1;
        name_resolution = 0;
        tree = proto_tree_new();
    }
    void TearDown() override
    {
        proto_tree_release(tree);
        frame_bytes_set_current(nullptr, 0);
        name_resolution = 1;
        proto_teardown();
    }
    void capture(std::vector<uint8_t> bytes, int captured = -1)
    {
        frame = std::move(bytes);
        int length = captured < 0 ? static_cast<int>(frame.size()) : captured;
        decode_state_set_lengths(static_cast<int>(frame.size()), length);
        frame_bytes_set_current(frame.data(), length);
    }
    std::vector<std::string> labels() const
    {
        std::vector<std::string> out;
        for (proto_node *n = tree->children; n; n = n->next) {
            const field_info *fi = proto_item_info(n);
            char buf[ITEM_LABEL_LENGTH];
            if (!fi->label)
                proto_item_label_text(fi, buf);
            out.push_back(fi->label ? fi->label : buf);
        }
        return out;
    }
    std::vector<uint8_t> frame;
    proto_node *tree = nullptr;
};

TEST_F(Kit, ReadsStopAtTheElementAndAtTheCapture)
{
    capture({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}, 6);
    struct read_case {
        const char *what;
        int offset, length;  // the element
        int expect_left;
    };
    for (const read_case &c : std::vector<read_case>{{"inside both", 1, 3, 3},
                                                     {"cut by the capture", 4, 4, 2},
                                                     {"to the captured end", 2, -1, 4},
                                                     {"past the capture", 7, 1, 0},
                                                     {"negative offset", -2, 4, 0},
                                                     {"empty", 3, 0, 0}}) {
        frame_reader r(frame.data(), c.offset, c.length);
        EXPECT_EQ(r.left(), c.expect_left) << c.what;
    }

    frame_reader r(frame.data(), 1, 3);
    EXPECT_EQ(r.be16(), 0x0203);
    EXPECT_EQ(r.last(), 1);
    // Two bytes asked, one left in the element: no value, no move.
    EXPECT_EQ(r.be16(), std::nullopt);
    EXPECT_EQ(r.offset(), 3);
    EXPECT_EQ(r.u8(), 0x04);
    EXPECT_TRUE(r.done());
    EXPECT_EQ(r.u8(), std::nullopt);

    // The element runs past the captured bytes: reads stop there.
    frame_reader cut(frame.data(), 4, 4);
    EXPECT_TRUE(cut.cut_by_capture());
    EXPECT_EQ(cut.be32(), std::nullopt);
    EXPECT_EQ(cut.le16(), 0x0605);
    EXPECT_EQ(cut.element_left(), 2);
    EXPECT_EQ(cut.bytes(1), nullptr);
    EXPECT_FALSE(cut.skip(1));
}

TEST_F(Kit, PeeksAndSubReaders)
{
    capture({0x10, 0x00, 0x02, 0xAA, 0xBB, 0x00, 0x05, 0xCC});
    frame_reader r(frame.data(), 0, 8);
    EXPECT_EQ(r.peek_u8(3), 0xAA);
    EXPECT_EQ(r.peek_be16(7), std::nullopt);
    EXPECT_EQ(r.offset(), 0);

    // Type-length elements: the first says 2 and holds 2, the second says 5 but only 1 is left.
    r.skip(1);
    uint16_t first = *r.be16();
    frame_reader a = r.sub(first);
    EXPECT_TRUE(a.fits());
    EXPECT_EQ(a.be16(), 0xAABB);
    EXPECT_EQ(r.offset(), 5);
    uint16_t second = *r.be16();
    frame_reader b = r.sub(second);
    EXPECT_FALSE(b.fits());
    EXPECT_EQ(b.left(), 1);
    EXPECT_TRUE(r.done());
    // A sub-reader never reads past its own end, even where the parent had more.
    frame_reader whole(frame.data(), 0, 8);
    frame_reader two = whole.sub(2);
    EXPECT_EQ(two.be24(), std::nullopt);
    EXPECT_EQ(whole.rest().left(), 6);
}

TEST_F(Kit, FieldsTakeTheirWidthAndTheReadersByteOrder)
{
    capture({0x0A, 0x12, 0x34, 0x01, 0x02, 0x03, 0x00, 0x00, 0x01, 0x00, 0xC0, 0xA8, 0x00, 0x01});
    frame_reader r(frame.data(), 0);
    EXPECT_EQ(field_add(tree, hf_byte, r).value, 10u);
    EXPECT_EQ(field_add(tree, hf_word, r).value, 0x1234u);
    EXPECT_EQ(field_add(tree, hf_triple, r).value, 0x010203u);
    field_read l = field_add(tree, hf_long, r);
    EXPECT_EQ(l.value, 256u);
    EXPECT_EQ(proto_item_info(l.item)->start, 6);
    EXPECT_EQ(proto_item_info(l.item)->length, 4);
    field_add(tree, hf_addr, r);
    EXPECT_EQ(labels(),
              (std::vector<std::string>{
                  "Byte: 10", "Word: 0x1234", "Triple: 0x010203", "Long: 256", "Address: 192.168.0.1 (192.168.0.1)"}));

    frame_reader little(frame.data(), 1, 2, READ_LITTLE_ENDIAN);
    EXPECT_EQ(field_add(nullptr, hf_word, little).value, 0x3412u);
}

TEST_F(Kit, AFieldThatDoesNotFitAddsNothing)
{
    capture({0x00, 0xA0, 0xC9, 0x14, 0xC8, 0x29, 0x61, 0x62}, 5);
    frame_reader r(frame.data(), 0, 8);
    field_read station = field_add(tree, hf_station, r);
    EXPECT_FALSE(station);
    EXPECT_EQ(station.item, nullptr);
    EXPECT_EQ(r.offset(), 0);
    EXPECT_EQ(tree->children, nullptr);
    // A string is the bytes asked for, when they are all there.
    frame_reader word(frame.data(), 0, 2);
    EXPECT_FALSE(field_add(tree, hf_long, word));
    EXPECT_FALSE(field_add_length(tree, hf_name, word, 3));
    EXPECT_TRUE(field_add_length(tree, hf_name, word, 2));
    // Without a tree the value is still read.
    frame_reader again(frame.data(), 0, 8);
    field_read b = field_add(nullptr, hf_byte, again);
    EXPECT_TRUE(b);
    EXPECT_EQ(b.item, nullptr);
    EXPECT_EQ(again.offset(), 1);
}

TEST_F(Kit, SeveralMaskedFieldsShareOneWord)
{
    capture({0xA8, 0x05, 0xFF});
    frame_reader r(frame.data(), 0, 3);
    field_read word = field_add_bits(tree, r, {hf_high, hf_flag, hf_low});
    EXPECT_EQ(word.value, 0xA805u);
    EXPECT_EQ(r.offset(), 2);
    EXPECT_EQ(labels(),
              (std::vector<std::string>{"1010 .... .... .... = High: 10",
                                        ".... 1... .... .... = Flag: Set",
                                        ".... 1000 0000 0101 = Low: 2053"}));
    EXPECT_FALSE(field_add_bits(tree, r, {hf_high, hf_low}));
    EXPECT_EQ(r.offset(), 2);
}

TEST_F(Kit, TextItemsOfNumbersTakeTheirWidthOrNothing)
{
    capture({0x05, 0x00, 0x40, 0x01, 0x02, 0x03}, 5);
    frame_reader r(frame.data(), 0, 6);
    EXPECT_EQ(field_add_text(tree, r, 1, "Count: %u").value, 5u);
    field_read word = field_add_text(tree, r, 2, "Delay: 0x%04x");
    EXPECT_EQ(proto_item_info(word.item)->start, 1);
    EXPECT_EQ(proto_item_info(word.item)->length, 2);
    // Three bytes asked where two were captured: nothing added, no move.
    EXPECT_FALSE(field_add_text(tree, r, 3, "Stamp: %u"));
    EXPECT_EQ(r.offset(), 3);
    frame_reader little(frame.data(), 1, 2, READ_LITTLE_ENDIAN);
    EXPECT_EQ(field_add_text(nullptr, little, 2, "%u").value, 0x4000u);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Count: 5", "Delay: 0x0040"}));
}

TEST_F(Kit, WhatIsCutShortIsRawData)
{
    capture({0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, 5);
    frame_data fd{};
    EXPECT_TRUE(packet_need_bytes(frame.data(), 1, 4, &fd, tree));
    EXPECT_FALSE(packet_need_bytes(frame.data(), 2, 4, &fd, tree));
    frame_reader element(frame.data(), 0, 4);
    element.skip(1);
    packet_rest_as_data(element, tree);
    frame_reader past(frame.data(), 3, 10);
    packet_rest_as_data(past, tree);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Data (3 bytes)", "Data (3 bytes)", "Data (2 bytes)"}));
}

TEST_F(Kit, NestedDecodesRestoreTheOuterPacket)
{
    capture(std::vector<uint8_t>(40, 0x45));
    const uint8_t outer_src[4] = {10, 0, 0, 1};
    net_address_set(&dstate.src, ADDR_IPV4, 4, outer_src);
    dstate.src_port = 80;
    column_table columns{};
    frame_data fd{};
    fd.columns = &columns;
    {
        nested_decode_scope inner(&fd, 28);
        EXPECT_EQ(dstate.captured_length, 28);
        EXPECT_EQ(fd.columns, nullptr);
        dstate.src_port = 53;
        dstate.src.kind = ADDR_NONE;
        EXPECT_FALSE(inner.too_deep());
    }
    EXPECT_EQ(dstate.captured_length, 40);
    EXPECT_EQ(dstate.src_port, 80u);
    EXPECT_EQ(dstate.src.kind, ADDR_IPV4);
    EXPECT_EQ(fd.columns, &columns);
}

// Hand-offs that can re-enter a decoder stop at a fixed depth, however the frame nests.
int nest(int levels)
{
    nesting_guard guard;
    if (guard.too_deep() || levels == 0)
        return 0;
    return 1 + nest(levels - 1);
}

TEST(NestingGuard, StopsAtItsDepthAndUnwinds)
{
    EXPECT_EQ(nest(10), 10);
    EXPECT_EQ(nest(100000), nesting_guard::max_depth);
    EXPECT_EQ(nest(3), 3);
}

}  // namespace
