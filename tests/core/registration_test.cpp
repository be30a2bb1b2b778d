// The two registration lists: the designed calls in the designed order, and the start-up they drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-entries.h"
#include "dispatch.h"
#include "packet.h"
#include "registration.h"

namespace {

std::vector<std::string> split(const std::string &text)
{
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

const std::string designed_registrations =
    "aarp afs arp ascend ddp atm bgp bootp bootparams stp cdp cgmp clip data ddtp dns esis eth ethertype fddi ftp "
    "giop gre h1 http icmpv6 icp icq imap igmp ip icmp eigrp ipp ipsec ipv6 ipx irc isakmp isis isis_hello isis_lsp "
    "isis_csnp isis_psnp isl l2tp lapb lapd ldap llc lpd mapi mount mpls msproxy nbipx nbns ncp nfs nlm nntp ntp "
    "null osi osi_options ospf pim pop portmap ppp mp pppoe pptp q2931 q931 radius raw rip ripng rlogin rpc rsvp "
    "rtcp rtp rtsp rx sdp smb sna snmp socks srvloc sscop stat tacacs tcp telnet time tftp tr trmac udp v120 vines "
    "vlan vtp wccp who x25 yhoo ypbind ypserv ypxfr frame auto_rp clnp cotp hsrp netbios sap tns vrrp";

const std::string designed_handoffs =
    "aarp arp ddp auto_rp bgp bootp bootparams stp clnp ddtp dns esis ftp giop gre h1 hsrp http icmpv6 icp icq imap "
    "igmp ip icmp eigrp ipp ipsec ipv6 ipx irc isakmp isis l2tp ldap lpd mapi mount mpls msproxy nbns ncp netbios "
    "nfs nlm nntp ntp osi ospf pim pop portmap pppoe pptp radius rip ripng rlogin rsvp rtsp rx sap sna snmp socks "
    "srvloc stat tacacs tcp telnet time tns udp vines vlan vrrp wccp who x25 yhoo ypbind ypserv ypxfr";

void expect_list(const registration_entry *list, int length, const std::string &prefix, const std::string &designed)
{
    std::vector<std::string> names = split(designed);
    ASSERT_EQ(length, static_cast<int>(names.size()));
    for (int i = 0; i < length; i++)
        EXPECT_EQ(list[i].name, prefix + names[i]) << "entry " << i;
}

TEST(RegistrationLists, DesignedCallsInDesignedOrder)
{
    expect_list(registration_list, registration_list_length, "register_", designed_registrations);
    expect_list(handoff_list, handoff_list_length, "handoff_", designed_handoffs);
    EXPECT_EQ(registration_list_length, 122);
    EXPECT_EQ(handoff_list_length, 83);
}

TEST(RegistrationLists, CoreRegistrationsAreAlwaysPresent)
{
    for (int i = 0; i < registration_list_length; i++) {
        std::string name = registration_list[i].name;
        if (name == "register_data" || name == "register_frame") {
            EXPECT_NE(registration_list[i].fn, nullptr) << name;
        }
    }
}

TEST(RegistrationLists, EveryDecoderIsBuilt)
{
    std::vector<std::string> missing;
    for (int i = 0; i < registration_list_length; i++)
        if (!registration_list[i].fn)
            missing.push_back(registration_list[i].name);
    for (int i = 0; i < handoff_list_length; i++)
        if (!handoff_list[i].fn)
            missing.push_back(handoff_list[i].name);
    EXPECT_TRUE(missing.empty()) << missing.size() << " of 205 registration calls missing, first " << missing.front();
}

// One entry point of the decoders' list, and the decoder that provides it.
struct entry_point {
    const char *provider;
    const char *name;
    const void *address;
};

const entry_point entry_points[] = {
#define DECODER_ENTRY(provider, type, name, parameters) {#provider, #name, reinterpret_cast<const void *>(&name)},
#define DECODER_TABLE(provider, type, name) {#provider, #name, static_cast<const void *>(name)},
#define DECODER_VARIABLE(provider, type, name) {#provider, #name, static_cast<const void *>(&name)},
#include "decoder-entries.def"
#undef DECODER_ENTRY
#undef DECODER_TABLE
#undef DECODER_VARIABLE
};

// Every entry point of the decoders' list has its definition.
TEST(RegistrationLists, EveryEntryPointIsDefined)
{
    for (const entry_point &entry : entry_points)
        EXPECT_NE(entry.address, nullptr) << entry.name << " of " << entry.provider;
    EXPECT_GT(std::size(entry_points), 0u);
}

TEST(RegistrationLists, StartUpFollowsTheListOrder)
{
    packet_startup();
    // Protocols appear in the registry in list order; "text" comes last of the built-in records.
    std::vector<std::string> expected;
    for (int i = 0; i < registration_list_length; i++)
        expected.push_back(std::string(registration_list[i].name).substr(9));
    int last_index = -1;
    for (int id = 0; id < proto_field_count(); id++) {
        if (!proto_field_is_protocol(id) || id == proto_text_field_id)
            continue;
        std::string abbrev = proto_field_abbrev(id);
        for (size_t i = 0; i < expected.size(); i++) {
            if (expected[i] == abbrev) {
                EXPECT_GT(static_cast<int>(i), last_index) << abbrev;
                last_index = static_cast<int>(i);
            }
        }
    }
    EXPECT_EQ(proto_text_field_id, proto_field_count() - 1);
    EXPECT_STREQ(proto_field_abbrev(proto_data), "data");
    EXPECT_STREQ(proto_field_abbrev(proto_frame), "frame");
    packet_shutdown();
}

TEST(RegistrationLists, InitRoutinesRunInRegistrationOrder)
{
    packet_startup();
    // By their decoders' places in the registration list; the frame's comes with register_frame.
    const init_routine expected[] = {
        afs_init,
        msproxy_init,
        ncp_init,
        rlogin_init,
        rpc_init,
        smb_init,
        socks_init,
        forget_tftp_ports,
        x25_reset_vcs,
        frame_reset_proto_data,
    };
    ASSERT_EQ(packet_init_routine_count(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < packet_init_routine_count(); i++)
        EXPECT_EQ(packet_init_routine_at(i), expected[i]) << "routine " << i;
    EXPECT_EQ(packet_init_routine_at(packet_init_routine_count()), nullptr);
    packet_shutdown();
}

TEST(RegistrationLists, HeuristicListsHoldTheirDecodersInHandOffOrder)
{
    packet_startup();
    heuristic_list *tcp = heuristic_list_find("tcp");
    ASSERT_NE(tcp, nullptr);
    EXPECT_EQ(heuristic_list_at(*tcp, 0), dissect_giop);
    EXPECT_EQ(heuristic_list_at(*tcp, 1), dissect_yhoo);
    EXPECT_EQ(heuristic_list_at(*tcp, 2), nullptr);
    heuristic_list *cotp_is = heuristic_list_find("cotp_is");
    ASSERT_NE(cotp_is, nullptr);
    EXPECT_EQ(heuristic_list_at(*cotp_is, 0), dissect_h1);
    EXPECT_EQ(heuristic_list_at(*cotp_is, 1), nullptr);
    packet_shutdown();
}

// The keys every table holds at start-up, before any decoding adds TFTP ports.
struct table_keys {
    const char *name;
    std::vector<uint32_t> keys;
};

std::vector<uint32_t> key_range(uint32_t first, uint32_t last)
{
    std::vector<uint32_t> keys;
    for (uint32_t key = first; key <= last; key++)
        keys.push_back(key);
    return keys;
}

std::vector<uint32_t> joined(std::vector<uint32_t> keys, const std::vector<uint32_t> &more)
{
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

TEST(RegistrationLists, DispatchTablesHoldTheirKeysAtStartUp)
{
    const table_keys tables[] = {
        {"ethertype",
         {0x0800,
          0x0805,
          0x0806,
          0x0BAD,
          0x8035,
          0x809B,
          0x80F3,
          0x8100,
          0x8137,
          0x814C,
          0x86DD,
          0x8847,
          0x8863,
          0x8864}},
        {"llc.dsap", {0x04, 0x06, 0x42, 0xE0, 0xF0, 0xFE}},
        {"ppp.protocol", {0x21, 0x29, 0x2B, 0x35, 0x57}},
        {"ip.proto", {1, 2, 4, 6, 17, 41, 46, 47, 50, 58, 59, 83, 88, 89, 103, 108, 112}},
        {"osinl", {0x00, 0x81, 0x82, 0x83}},
        {"tcp.port", {20,  21,  23,  49,  80,  110,  119,  123,  139,  143,  179,  389,  427, 445,
                      513, 515, 524, 554, 631, 1065, 1080, 1521, 1723, 3128, 3132, 6667, 8080}},
        {"udp.port",
         joined({37,  49,  53,  67,   123,  137,  138,  161,  162,  213,  427,  496,  500, 513,
                 520, 521, 524, 1645, 1646, 1701, 1745, 1812, 1813, 1985, 2048, 3130, 4000},
                joined(key_range(7000, 7009), {7021, 9875, 58800, 58801}))},
    };
    const size_t designed_counts[] = {14, 6, 5, 17, 4, 27, 41};
    packet_startup();
    for (size_t i = 0; i < std::size(tables); i++) {
        const table_keys &t = tables[i];
        EXPECT_EQ(t.keys.size(), designed_counts[i]) << t.name;
        dispatch_table *table = dispatch_table_find(t.name);
        ASSERT_NE(table, nullptr) << t.name;
        EXPECT_EQ(dispatch_table_keys(table), t.keys) << t.name;
    }
    packet_shutdown();
}

}  // namespace
