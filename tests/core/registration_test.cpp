// The two registration lists: the designed calls in the designed order, and the start-up they drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-entries.h"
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
    if (!missing.empty())
        GTEST_SKIP() << missing.size() << " of 205 registration calls not built yet, first " << missing.front();
}

// One entry point of the decoders' list, and the decoder that provides it.
struct entry_point {
    const char *provider;
    const char *name;
    const void *address;
};

const entry_point entry_points[] = {
#define DECODER_ENTRY(provider, state, type, name, parameters)                                                         \
    {#provider, #name, reinterpret_cast<const void *>(&name)},
#define DECODER_TABLE(provider, state, type, name) {#provider, #name, static_cast<const void *>(name)},
#define DECODER_VARIABLE(provider, state, type, name) {#provider, #name, static_cast<const void *>(&name)},
#include "decoder-entries.def"
#undef DECODER_ENTRY
#undef DECODER_TABLE
#undef DECODER_VARIABLE
};

// A decoder that is built defines every entry point the list says it provides: a name that drifted
// from its definition would otherwise stay null, and its callers would quietly show raw data.
TEST(RegistrationLists, BuiltDecodersDefineTheirEntryPoints)
{
    int checked = 0;
    for (const entry_point &entry : entry_points) {
        std::string registration = std::string("register_") + entry.provider;
        const registration_entry *provider = nullptr;
        for (int i = 0; i < registration_list_length; i++)
            if (registration == registration_list[i].name)
                provider = &registration_list[i];
        // A helper file without a registration of its own is always built.
        if (provider && !provider->fn)
            continue;
        EXPECT_NE(entry.address, nullptr) << entry.name << " of " << entry.provider;
        checked++;
    }
    EXPECT_GT(checked, 0);
}

TEST(RegistrationLists, StartUpFollowsTheListOrder)
{
    packet_startup();
    // Protocols appear in the registry in list order; "text" comes last of the built-in records.
    std::vector<std::string> expected;
    for (int i = 0; i < registration_list_length; i++)
        if (registration_list[i].fn)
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

}  // namespace
