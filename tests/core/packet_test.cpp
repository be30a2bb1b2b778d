// The frame decoder: the frame item and its fields, dstate, per-frame data, init routines, raw data.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame-bytes.h"
#include "packet.h"
#include "tree-text.h"

namespace {

class Packet : public ::testing::Test {
protected:
    void SetUp() override
    {
        packet_startup();
        proto_labels_wanted = 1;
    }
    void TearDown() override { packet_shutdown(); }
};

TEST_F(Packet, UndecodedEncapsulationShowsOnlyTheFrame)
{
    std::vector<uint8_t> bytes(60, 0x55);
    frame_data fd = test_frame(bytes.size(), KVN_ENCAP_SLIP);
    fd.number = 7;
    fd.wire_length = 64;
    fd.abs_secs = 86400;
    fd.abs_usecs = 250000;
    fd.delta_secs = 2;
    fd.delta_usecs = 5;
    proto_node *tree = proto_tree_new();
    packet_decode_frame(bytes.data(), &fd, tree);
    EXPECT_EQ(tree_text(tree),
              "Frame 7 (64 on wire, 60 captured)\n"
              "    Arrival Time: Jan  2, 1970 00:00:00.2500\n"
              "    Time delta from previous packet: 2.000005 seconds\n"
              "    Frame Number: 7\n"
              "    Packet Length: 64 bytes\n"
              "    Capture Length: 60 bytes\n");
    const field_info *frame_item = proto_item_info(tree->children);
    EXPECT_EQ(frame_item->start, 0);
    EXPECT_EQ(frame_item->length, 60);  // the captured bytes only
    EXPECT_EQ(g_node_n_children(tree), 1u);
    for (const net_address *a :
         {&dstate.dl_src, &dstate.dl_dst, &dstate.net_src, &dstate.net_dst, &dstate.src, &dstate.dst})
        EXPECT_EQ(a->kind, ADDR_NONE);
    EXPECT_EQ(dstate.wire_length, 64);
    EXPECT_EQ(dstate.captured_length, 60);
    proto_tree_release(tree);
}

TEST_F(Packet, EveryUndecodedOrUnknownEncapsulationDecodesNothingMore)
{
    std::vector<uint8_t> bytes(20, 0);
    for (int encapsulation : std::initializer_list<int>{
             KVN_ENCAP_UNKNOWN, KVN_ENCAP_SLIP, KVN_ENCAP_ARCNET, KVN_ENCAP_ATM_RFC1483, 99, -5}) {
        std::string text = decode_to_text(bytes, encapsulation);
        EXPECT_EQ(text.rfind("Frame 1 (20 on wire, 20 captured)\n", 0), 0u) << encapsulation;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << encapsulation;
    }
}

TEST_F(Packet, LengthItemsSingularAndPlural)
{
    EXPECT_NE(decode_to_text({0x01}, KVN_ENCAP_UNKNOWN).find("Packet Length: 1 byte\n    Capture Length: 1 byte\n"),
              std::string::npos);
    EXPECT_NE(decode_to_text(std::vector<uint8_t>(60), KVN_ENCAP_UNKNOWN).find("Packet Length: 60 bytes\n"),
              std::string::npos);
}

TEST_F(Packet, FrameFieldsAreFoundByAbbreviation)
{
    std::vector<uint8_t> bytes(10);
    frame_data fd = test_frame(bytes.size(), KVN_ENCAP_UNKNOWN);
    fd.number = 42;
    proto_labels_wanted = 0;
    proto_node *tree = proto_tree_new();
    packet_decode_frame(bytes.data(), &fd, tree);
    int number_id = -1;
    for (int id = 0; id < proto_field_count(); id++)
        if (std::string(proto_field_abbrev(id)) == "frame.number")
            number_id = id;
    ASSERT_GE(number_id, 0);
    EXPECT_TRUE(proto_tree_has_field(tree, number_id));
    EXPECT_EQ(proto_item_info(tree->children->children->next->next)->value.uinteger, 42u);
    EXPECT_EQ(tree_text(tree), "");  // nothing visible without labels
    proto_tree_release(tree);
}

TEST_F(Packet, VisitedAfterEveryDecodeAndNoTreeIsFine)
{
    std::vector<uint8_t> bytes(4);
    frame_data fd = test_frame(bytes.size(), KVN_ENCAP_UNKNOWN);
    EXPECT_FALSE(frame_visited(&fd));
    packet_decode_frame(bytes.data(), &fd, nullptr);
    EXPECT_TRUE(frame_visited(&fd));
    packet_decode_frame(bytes.data(), &fd, nullptr);
    EXPECT_TRUE(frame_visited(&fd));
    EXPECT_EQ(fd.flags, static_cast<uint32_t>(FRAME_VISITED));
}

TEST_F(Packet, EachFrameStartsWithClearedPortsAndKey)
{
    std::vector<uint8_t> bytes(4);
    frame_data fd = test_frame(bytes.size(), KVN_ENCAP_UNKNOWN);
    dstate.port_kind = PORT_TCP;
    dstate.src_port = 80;
    dstate.matched_key = 80;
    dstate.ip_protocol = 6;
    packet_decode_frame(bytes.data(), &fd, nullptr);
    EXPECT_EQ(dstate.port_kind, PORT_NONE);
    EXPECT_EQ(dstate.src_port, 0u);
    EXPECT_EQ(dstate.matched_key, 0u);
    EXPECT_EQ(dstate.ip_protocol, 0);
}

TEST_F(Packet, ClearKeepsLengthsAndKey)
{
    dstate.wire_length = 100;
    dstate.captured_length = 90;
    dstate.matched_key = 53;
    dstate.port_kind = PORT_UDP;
    net_address_set(&dstate.src, ADDR_IPV4, 4, nullptr);
    decode_state_clear();
    EXPECT_EQ(dstate.wire_length, 100);
    EXPECT_EQ(dstate.captured_length, 90);
    EXPECT_EQ(dstate.matched_key, 53u);
    EXPECT_EQ(dstate.port_kind, PORT_NONE);
    EXPECT_EQ(dstate.src.kind, ADDR_NONE);
}

TEST_F(Packet, NarrowingOnlyLowers)
{
    const struct {
        int wire, captured, end;
        int wire_after, captured_after;
    } cases[] = {
        {100, 60, 50, 50, 50},    // a header's length below both
        {100, 60, 80, 80, 60},    // the capture stays the smaller
        {100, 60, 200, 100, 60},  // never raised
        {100, 60, -4, 0, 0},
    };
    for (const auto &c : cases) {
        decode_state_set_lengths(c.wire, c.captured);
        decode_state_narrow(c.end);
        EXPECT_EQ(dstate.wire_length, c.wire_after) << c.end;
        EXPECT_EQ(dstate.captured_length, c.captured_after) << c.end;
    }
}

TEST_F(Packet, BoundedReadsStopAtTheCapturedLength)
{
    const uint8_t bytes[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    decode_state_set_lengths(8, 6);
    EXPECT_EQ(frame_u8(bytes, 5), 0xBC);
    EXPECT_EQ(frame_u8(bytes, 6), 0);
    EXPECT_EQ(frame_be16(bytes, 0), 0x1234);
    EXPECT_EQ(frame_le16(bytes, 0), 0x3412);
    EXPECT_EQ(frame_be24(bytes, 1), 0x345678u);
    EXPECT_EQ(frame_be32(bytes, 2), 0x56789ABCu);
    EXPECT_EQ(frame_be32(bytes, 3), 0u);  // one byte short
    EXPECT_EQ(frame_le32(bytes, 0), 0x78563412u);
    EXPECT_EQ(frame_le24(bytes, 0), 0x563412u);
    EXPECT_EQ(frame_bytes_left(4), 2);
    EXPECT_EQ(frame_bytes_left(6), 0);
    EXPECT_EQ(frame_bytes_left(-1), 0);
    EXPECT_TRUE(frame_has_bytes(6, 0));
    EXPECT_FALSE(frame_has_bytes(7, 0));
    EXPECT_FALSE(frame_has_bytes(-1, 1));
    EXPECT_FALSE(frame_has_bytes(2, -1));
    EXPECT_FALSE(frame_has_bytes(1, 0x7FFFFFFF));
    EXPECT_EQ(frame_ptr(bytes, 4, 2), bytes + 4);
    EXPECT_EQ(frame_ptr(bytes, 4, 3), nullptr);
    uint8_t out[3] = {0xEE, 0xEE, 0xEE};
    EXPECT_FALSE(frame_copy(bytes, 4, 3, out));
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_TRUE(frame_copy(bytes, 3, 3, out));
    EXPECT_EQ(out[2], 0xBC);
}

TEST_F(Packet, PerFrameDataInProtocolOrderAndResetEmptiesLists)
{
    frame_data fd{};
    int a = 1, b = 2, c = 3, d = 4;
    EXPECT_EQ(frame_get_proto_data(&fd, 5), nullptr);
    frame_add_proto_data(&fd, 5, &a);
    frame_add_proto_data(&fd, 2, &b);
    frame_add_proto_data(&fd, 9, &c);
    frame_add_proto_data(&fd, 5, &d);  // before the earlier record of the same protocol
    std::vector<int> order;
    for (frame_proto_data *p = fd.per_frame_data.head; p; p = p->next)
        order.push_back(*static_cast<int *>(p->proto_data));
    EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3}));
    EXPECT_EQ(frame_get_proto_data(&fd, 5)->proto_data, &d);
    EXPECT_EQ(frame_get_proto_data(&fd, 7), nullptr);

    packet_run_init_routines();  // the frame's own init routine recreates the pool
    EXPECT_EQ(frame_get_proto_data(&fd, 5), nullptr);
    frame_add_proto_data(&fd, 1, &a);
    EXPECT_EQ(frame_get_proto_data(&fd, 1)->proto_data, &a);
    EXPECT_EQ(frame_get_proto_data(&fd, 2), nullptr);
}

std::vector<int> init_calls;
void init_one()
{
    init_calls.push_back(1);
}
void init_two()
{
    init_calls.push_back(2);
}

TEST_F(Packet, InitRoutinesRunInRegistrationOrder)
{
    init_calls.clear();
    packet_add_init_routine(init_two);
    packet_add_init_routine(init_one);
    packet_add_init_routine(init_two);
    packet_run_init_routines();
    EXPECT_EQ(init_calls, (std::vector<int>{2, 1, 2}));
}

TEST_F(Packet, RawDataCoversTheRestOfTheCapture)
{
    const struct {
        int offset;
        const char *text;
    } cases[] = {
        {14, "Data (46 bytes)\n"},
        {59, "Data (1 byte)\n"},
        {60, ""},
        {200, ""},
        {-3, ""},
    };
    std::vector<uint8_t> bytes(60);
    for (const auto &c : cases) {
        decode_state_set_lengths(60, 60);
        proto_node *tree = proto_tree_new();
        dissect_data(bytes.data(), c.offset, nullptr, tree);
        EXPECT_EQ(tree_text(tree), c.text) << c.offset;
        if (tree->children) {
            EXPECT_EQ(proto_item_info(tree->children)->start, c.offset);
            EXPECT_EQ(proto_item_info(tree->children)->length, 60 - c.offset);
        }
        proto_tree_release(tree);
    }
    dissect_data(bytes.data(), 0, nullptr, nullptr);
}

TEST_F(Packet, NoDecoderChosenShowsData)
{
    std::vector<uint8_t> bytes(10);
    decode_state_set_lengths(10, 10);
    proto_node *tree = proto_tree_new();
    packet_call_or_data(nullptr, bytes.data(), 4, nullptr, tree);
    EXPECT_EQ(tree_text(tree), "Data (6 bytes)\n");
    proto_tree_release(tree);
}

}  // namespace
