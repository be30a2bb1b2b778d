// The TCP and UDP payload hand-offs: who takes a payload, in which order, and decoders that re-enter them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversation.h"
#include "decoder-entries.h"
#include "decoder-harness.h"
#include "dfilter.h"
#include "dispatch.h"
#include "plugins.h"

namespace {

// Who took each payload, in the order of the decodes (decode_frame decodes without a tree, then with one).
std::vector<std::string> takers;

void take(const char *name, int offset, proto_node *tree)
{
    takers.push_back(name);
    proto_tree_add_text(tree, offset, 0, "taken by %s", name);
}

void conversation_decoder(const uint8_t *, int offset, frame_data *, proto_node *tree)
{
    take("conversation", offset, tree);
}
void plugin_decoder(const uint8_t *, int offset, frame_data *, proto_node *tree)
{
    take("plug-in", offset, tree);
}
void other_plugin_decoder(const uint8_t *, int offset, frame_data *, proto_node *tree)
{
    take("other plug-in", offset, tree);
}
void source_port_decoder(const uint8_t *, int offset, frame_data *, proto_node *tree)
{
    take(dstate.matched_key == 40001 ? "source port" : "source port, wrong key", offset, tree);
}
void destination_port_decoder(const uint8_t *, int offset, frame_data *, proto_node *tree)
{
    take(dstate.matched_key == 40002 ? "destination port" : "destination port, wrong key", offset, tree);
}

bool heuristic_takes;
int tcp_heuristic(const uint8_t *, int offset, frame_data *, proto_node *tree)
{
    if (!heuristic_takes)
        return FALSE;
    take("heuristic", offset, tree);
    return TRUE;
}

struct transport {
    const char *name;  // also the plug-ins' protocol text
    uint8_t ip_protocol;
    int port_kind;
    const char *table;
};

void PrintTo(const transport &t, std::ostream *out)
{
    *out << t.name;
}

const transport tcp = {"tcp", 6, PORT_TCP, "tcp.port"};
const transport udp = {"udp", 17, PORT_UDP, "udp.port"};

std::vector<uint8_t> payload_frame(const transport &t, uint16_t src_port, uint16_t dst_port,
                                   const std::vector<uint8_t> &payload = hex("61626364"))
{
    if (t.port_kind == PORT_TCP) {
        tcp_segment_fields fields;
        fields.src_port = src_port;
        fields.dst_port = dst_port;
        fields.flags = 0x18;
        return ipv4_frame(t.ip_protocol, tcp_header(fields) + payload);
    }
    return ipv4_frame(t.ip_protocol, udp_header(src_port, dst_port, payload.size()) + payload);
}

// A portmap NULL call of the given RPC version (only 2 is RPC), with the record mark on TCP.
std::vector<uint8_t> rpc_frame(const transport &t, uint8_t rpc_version)
{
    std::vector<uint8_t> call = hex("00000001 00000000 000000") + std::vector<uint8_t>{rpc_version} +
                                hex("000186a0 00000002 00000000 00000000 00000000 00000000 00000000");
    return payload_frame(t, 40001, 40002, t.port_kind == PORT_TCP ? hex("80000028") + call : call);
}

// The same frame from 10.0.0.2 back to 10.0.0.1 (swapping the addresses keeps the checksum).
std::vector<uint8_t> reply_frame(const transport &t)
{
    std::vector<uint8_t> frame = payload_frame(t, 40002, 40001);
    for (int i = 0; i < 4; i++)
        std::swap(frame[26 + i], frame[30 + i]);
    return frame;
}

std::vector<std::string> takers_of(const std::vector<uint8_t> &frame, std::string *tree = nullptr)
{
    takers.clear();
    decoded_frame out = decode_frame(frame);
    if (tree)
        *tree = out.tree;
    return takers;
}

const uint8_t address_1[4] = {10, 0, 0, 1};
const uint8_t address_2[4] = {10, 0, 0, 2};

dfilter_program *compiled(const std::string &text)
{
    dfilter_program *program = nullptr;
    EXPECT_EQ(dfilter_build(text.c_str(), &program), 0) << text;
    return program;
}

class TransportHandoff : public testing::TestWithParam<transport> {
protected:
    void SetUp() override
    {
        decoders_startup();
        dfilter_setup();
        const transport &t = GetParam();
        static bool heuristic_added = false;
        if (!heuristic_added) {
            heuristic_list_add("tcp", tcp_heuristic);
            heuristic_added = true;
        }
        heuristic_takes = true;
        net_address src, dst;
        net_address_set(&src, ADDR_IPV4, 4, address_1);
        net_address_set(&dst, ADDR_IPV4, 4, address_2);
        conversation_table_reset();
        conversation_add(&src, &dst, t.port_kind, 40001, 40002, nullptr)->decoder = conversation_decoder;
        // A disabled plug-in and one whose filter does not match come first; neither is ever called.
        std::string prefix = std::string("handoff-") + t.name;
        std::string port_filter = std::string(t.name) + ".port == 40002";
        add_plugin(prefix + "-disabled.so", port_filter, other_plugin_decoder, false);
        add_plugin(prefix + "-other.so", std::string(t.name) + ".port == 9", other_plugin_decoder, true);
        add_plugin(prefix + ".so", port_filter, plugin_decoder, true);
        dispatch_table_add(t.table, 40001, source_port_decoder);
        dispatch_table_add(t.table, 40002, destination_port_decoder);
    }

    void TearDown() override
    {
        const transport &t = GetParam();
        conversation_table_reset();
        for (const std::string &file : plugin_files)
            plugins_disable(file.c_str(), "1.0");
        dispatch_table_remove(t.table, 40001);
        dispatch_table_remove(t.table, 40002);
        heuristic_takes = false;
    }

    void add_plugin(const std::string &file, const std::string &filter, decoder_fn decoder, bool enabled)
    {
        const transport &t = GetParam();
        if (!plugins_find(file.c_str(), "1.0"))
            plugins_add(nullptr, g_strdup(file.c_str()), "1.0", t.name, filter.c_str(), compiled(filter), decoder);
        if (enabled) {
            plugins_enable(file.c_str(), "1.0");
            plugin_files.push_back(file);
        }
    }

    std::vector<std::string> plugin_files;
};

using list = std::vector<std::string>;

// Each step removes the taker of the step before it.
TEST_P(TransportHandoff, FirstTakerInOrder)
{
    const transport &t = GetParam();
    std::vector<uint8_t> frame = payload_frame(t, 40001, 40002);

    EXPECT_EQ(takers_of(frame), (list{"conversation", "conversation"}));
    EXPECT_EQ(takers_of(reply_frame(t)), (list{"conversation", "conversation"})) << "the other direction";

    conversation_table_reset();
    // An ONC RPC call to a registered program comes next, on any port; a payload that is not RPC
    // (this one, or a call of RPC version 3) goes on unchanged.
    std::string tree;
    EXPECT_EQ(takers_of(rpc_frame(t, 2), &tree), list{});
    EXPECT_NE(tree.find("\nRemote Procedure Call\n"), std::string::npos) << tree;
    EXPECT_EQ(takers_of(rpc_frame(t, 3)), (list{"source port", "plug-in"}));

    // A plug-in is tried only while a tree is built; without one the port table decides.
    EXPECT_EQ(takers_of(frame), (list{"source port", "plug-in"}));

    plugins_disable((std::string("handoff-") + t.name + ".so").c_str(), "1.0");
    EXPECT_EQ(takers_of(frame), (list{"source port", "source port"}));

    dispatch_table_remove(t.table, 40001);
    EXPECT_EQ(takers_of(frame), (list{"destination port", "destination port"}));

    dispatch_table_remove(t.table, 40002);
    if (t.port_kind == PORT_TCP) {
        EXPECT_EQ(takers_of(frame), (list{"heuristic", "heuristic"}));
        heuristic_takes = false;
    }
    EXPECT_EQ(takers_of(frame, &tree), list{});
    EXPECT_EQ(tree.substr(tree.rfind('\n', tree.size() - 2) + 1), "Data (4 bytes)\n");
}

// A decoder that hands its payload on again with the same ports is not found again.
bool reentered;
void reentering_decoder(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    take("re-entering", offset, tree);
    if (dstate.port_kind == PORT_TCP)
        tcp_dispatch_payload(pd, offset, fd, tree, dstate.src_port, dstate.dst_port);
    else
        udp_dispatch_payload(pd, offset, fd, tree, dstate.src_port, dstate.dst_port);
    reentered = true;
}

TEST_P(TransportHandoff, PortDecoderReenteringWithTheSamePortsEnds)
{
    const transport &t = GetParam();
    conversation_table_reset();
    heuristic_takes = false;
    dispatch_table_add(t.table, 40001, reentering_decoder);
    reentered = false;
    // Without a tree the port table has it; with one the plug-in comes first.
    EXPECT_EQ(takers_of(payload_frame(t, 40001, 40002)), (list{"re-entering", "destination port", "plug-in"}));
    EXPECT_TRUE(reentered);
}

TEST_P(TransportHandoff, ConversationDecoderReenteringWithTheSamePortsEnds)
{
    const transport &t = GetParam();
    conversation_table_reset();
    net_address src, dst;
    net_address_set(&src, ADDR_IPV4, 4, address_1);
    net_address_set(&dst, ADDR_IPV4, 4, address_2);
    conversation_add(&src, &dst, t.port_kind, 40001, 40002, nullptr)->decoder = reentering_decoder;
    EXPECT_EQ(takers_of(payload_frame(t, 40001, 40002)),
              (list{"re-entering", "source port", "re-entering", "plug-in"}));
}

INSTANTIATE_TEST_SUITE_P(Transports, TransportHandoff, testing::Values(tcp, udp), case_name());

// A heuristic that always hands the payload on again: the nesting ends, and the payload shows as data.
bool reentering_heuristic_on;
int heuristic_calls;
int reentering_heuristic(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!reentering_heuristic_on)
        return FALSE;
    heuristic_calls++;
    tcp_dispatch_payload(pd, offset, fd, tree, dstate.src_port, dstate.dst_port);
    return TRUE;
}

TEST(TcpHandoff, EndlessHeuristicNestingEnds)
{
    decoders_startup();
    static bool added = false;
    if (!added) {
        heuristic_list_add("tcp", reentering_heuristic);
        added = true;
    }
    reentering_heuristic_on = true;
    heuristic_calls = 0;
    tcp_segment_fields fields;
    fields.src_port = 40005;
    fields.dst_port = 40006;
    decoded_frame out = decode_frame(ipv4_frame(6, tcp_header(fields) + hex("61626364")));
    reentering_heuristic_on = false;
    EXPECT_GT(heuristic_calls, 2);
    EXPECT_LE(heuristic_calls, 2 * 16);
    EXPECT_NE(out.tree.find("Data (4 bytes)"), std::string::npos);
}

}  // namespace
