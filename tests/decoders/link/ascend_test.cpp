// Lucent/Ascend trace records: the pseudo-header's lines for each record type, the PPP and Ethernet
// frames under them, and a trace read from a file and decoded end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "decoder-harness.h"
#include "kelvane.h"

namespace {

// The pseudo-header of a record; a name may fill its whole field without a NUL.
kvn_pseudo_header ascend_header(uint16_t type, const char *user, uint32_t session, const char *number, uint32_t chunk,
                                uint32_t task)
{
    kvn_pseudo_header ph;
    // Bytes between the members are not NULs either, so a name without one cannot run on by luck.
    std::memset(&ph, 'x', sizeof ph);
    kvn_ascend_pseudo &a = ph.ascend;
    a.type = type;
    std::memset(a.user, 0, sizeof a.user);
    std::memcpy(a.user, user, std::min(std::strlen(user), sizeof a.user));
    a.session = session;
    std::memset(a.called_number, 0, sizeof a.called_number);
    std::memcpy(a.called_number, number, std::min(std::strlen(number), sizeof a.called_number));
    a.chunk = chunk;
    a.task = task;
    return ph;
}

tree_case ascend(const char *name, const kvn_pseudo_header &ph, const std::vector<uint8_t> &frame, const char *protocol,
                 const char *info, const std::string &tree)
{
    return {name, frame, protocol, info, tree, KVN_ENCAP_ASCEND, ph};
}

const char *const trace_info = "Lucent/Ascend packet trace";

std::string ppp_record_lines(const char *type_line, const std::string &user, const char *session_line)
{
    return lines(
        {"Lucent/Ascend packet trace", type_line, "    User name: " + user, session_line, "    Task: 0x0040a1f0"});
}

const std::vector<uint8_t> lcp_echo = hex("ff03 c021 0901 0008 01020304");

std::string lcp_echo_lines()
{
    return lines({"Point-to-Point Protocol",
                  "    Address: ff",
                  "    Control: 03",
                  "    Protocol: Link Control Protocol (0xc021)",
                  "Link Control Protocol",
                  "    Code: Echo Request (0x09)",
                  "    Identifier: 0x01",
                  "    Length: 8",
                  "    Magic number: 0x01020304"});
}

std::string ether_ip_lines()
{
    return lines({"Ethernet II",
                  "    Destination: 00:a0:c9:14:c8:29 (00:a0:c9:14:c8:29)",
                  "    Source: 08:00:20:01:02:03 (08:00:20:01:02:03)",
                  "    Type: IP (0x0800)"}) +
           experimental_ipv4_lines();
}

std::vector<tree_case> ascend_cases()
{
    const std::string long_user(64, 'u');
    const std::string long_number(64, '5');
    return {
        ascend("PppTransmit",
               ascend_header(1, "iguana", 241, "", 0, 0x40a1f0),
               lcp_echo,
               "PPP",
               "LCP Echo Request",
               ppp_record_lines("    Link type: PPP Transmit (1)", "iguana", "    Session ID: 241") + lcp_echo_lines()),
        ascend("PppReceive",
               ascend_header(2, "iguana", 241, "", 0, 0x40a1f0),
               lcp_echo,
               "PPP",
               "LCP Echo Request",
               ppp_record_lines("    Link type: PPP Receive (2)", "iguana", "    Session ID: 241") + lcp_echo_lines()),
        ascend("Ethernet",
               ascend_header(3, "", 0, "5551212", 0x2b4c1e, 0x40b220),
               ether2_header(0x0800) + experimental_ipv4_packet(),
               "IP",
               experimental_ipv4_info,
               lines({"Lucent/Ascend packet trace",
                      "    Link type: Ethernet (3)",
                      "    Called number: 5551212",
                      "    WDD Chunk: 0x002b4c1e",
                      "    Task: 0x0040b220"}) +
                   ether_ip_lines()),
        // No link layer: the record's lines, and the bytes as data.
        ascend("TypeZero",
               ascend_header(0, "nobody", 7, "", 0, 0x1c),
               hex("0102"),
               "N/A",
               trace_info,
               lines({"Lucent/Ascend packet trace",
                      "    Link type: Unknown (0)",
                      "    User name: nobody",
                      "    Session ID: 7",
                      "    Task: 0x0000001c",
                      raw_data_line(2)})),
        ascend("TypeAboveThree",
               ascend_header(4, "", 0, "", 0, 0),
               hex("01"),
               "N/A",
               trace_info,
               lines({"Lucent/Ascend packet trace",
                      "    Link type: Unknown (4)",
                      "    User name: ",
                      "    Session ID: 0",
                      "    Task: 0x00000000",
                      raw_data_line(1)})),
        // Names that fill their 64 characters end there.
        ascend("UserNameOfSixtyFourCharacters",
               ascend_header(2, long_user.c_str(), 9, "", 0, 0x40a1f0),
               lcp_echo,
               "PPP",
               "LCP Echo Request",
               ppp_record_lines("    Link type: PPP Receive (2)", long_user, "    Session ID: 9") + lcp_echo_lines()),
        ascend("CalledNumberOfSixtyFourCharacters",
               ascend_header(3, "", 0, long_number.c_str(), 1, 2),
               ether2_header(0x0800) + experimental_ipv4_packet(),
               "IP",
               experimental_ipv4_info,
               lines({"Lucent/Ascend packet trace",
                      "    Link type: Ethernet (3)",
                      "    Called number: " + long_number,
                      "    WDD Chunk: 0x00000001",
                      "    Task: 0x00000002"}) +
                   ether_ip_lines()),
        ascend("EmptyPppFrame",
               ascend_header(1, "iguana", 241, "", 0, 0x40a1f0),
               {},
               "PPP",
               trace_info,
               ppp_record_lines("    Link type: PPP Transmit (1)", "iguana", "    Session ID: 241")),
    };
}

const int samples_added = add_samples("ascend", ascend_cases());
INSTANTIATE_TEST_SUITE_P(Ascend, DecodedFrames, testing::ValuesIn(ascend_cases()), case_name());

// Each record type hides the member it does not show, with the value 0, for filters.
TEST(Ascend, HiddenMembersHoldZero)
{
    decode_frame(lcp_echo, KVN_ENCAP_ASCEND, 0, &ascend_cases()[1].pseudo_header);
    std::vector<const field_info *> chunk = last_fields("ascend.chunk");
    ASSERT_EQ(chunk.size(), 1u);
    EXPECT_FALSE(chunk[0]->visible);
    EXPECT_EQ(chunk[0]->value.uinteger, 0u);
    ASSERT_EQ(last_fields("ascend.sess").size(), 1u);
    EXPECT_EQ(last_fields("ascend.sess")[0]->value.uinteger, 241u);

    kvn_pseudo_header ethernet = ascend_header(3, "", 99, "5551212", 0x2b4c1e, 0x40b220);
    decode_frame(ether2_header(0x0800) + experimental_ipv4_packet(), KVN_ENCAP_ASCEND, 0, &ethernet);
    std::vector<const field_info *> session = last_fields("ascend.sess");
    ASSERT_EQ(session.size(), 1u);
    EXPECT_FALSE(session[0]->visible);
    EXPECT_EQ(session[0]->value.uinteger, 0u);
}

// Without a link layer of their own the records name no sides.
TEST(Ascend, SidesAreNotApplicable)
{
    kvn_pseudo_header ph = ascend_header(0, "nobody", 7, "", 0, 0x1c);
    decoded_frame out = decode_frame(hex("0102"), KVN_ENCAP_ASCEND, 0, &ph);
    EXPECT_EQ(out.source, "N/A");
    EXPECT_EQ(out.destination, "N/A");
}

struct read_record {
    kvn_packet_header header;
    std::vector<uint8_t> data;
};

void keep_record(void *user_data, const kvn_packet_header *header, int64_t, const uint8_t *data)
{
    static_cast<std::vector<read_record> *>(user_data)->push_back(
        {*header, std::vector<uint8_t>(data, data + header->captured_length)});
}

// The trace of the capture-file tests, read by the file reader and decoded as the program does.
TEST(Ascend, TraceFileDecodesEndToEnd)
{
    std::string path = std::string(ORVANDEL_SOURCE_DIR) + "/tests/fixtures/kelvane/ascend.txt";
    int err = 0;
    kvn_reader *reader = kvn_reader_open(path.c_str(), &err);
    ASSERT_NE(reader, nullptr) << kvn_error_text(err);
    std::vector<read_record> records;
    EXPECT_TRUE(kvn_reader_for_each(reader, 0, keep_record, &records, &err)) << kvn_error_text(err);
    kvn_reader_close(reader);
    ASSERT_EQ(records.size(), 4u);

    struct expected {
        const char *protocol;
        const char *info;
        std::string record_lines;
    };
    const expected wanted[] = {
        {"PPP",
         "LCP Configuration Request",
         ppp_record_lines("    Link type: PPP Transmit (1)", "iguana", "    Session ID: 241")},
        {"PPP",
         "LCP Configuration Ack",
         ppp_record_lines("    Link type: PPP Receive (2)", "iguana", "    Session ID: 241")},
        {"N/A",
         "Lucent/Ascend packet trace",
         lines({"Lucent/Ascend packet trace",
                "    Link type: Ethernet (3)",
                "    Called number: 5551212",
                "    WDD Chunk: 0x002b4c1e",
                "    Task: 0x0040b220"})},
        {"IP",
         "",
         lines({"Lucent/Ascend packet trace",
                "    Link type: PPP Transmit (1)",
                "    User name: marmot",
                "    Session ID: 7",
                "    Task: 0x0000001c"})},
    };
    for (size_t i = 0; i < records.size(); i++) {
        SCOPED_TRACE("record " + std::to_string(i + 1));
        const read_record &r = records[i];
        EXPECT_EQ(r.header.encapsulation, KVN_ENCAP_ASCEND);
        decoded_frame out = decode_frame(r.data, r.header.encapsulation, r.header.wire_length, &r.header.pseudo_header);
        EXPECT_EQ(out.protocol, wanted[i].protocol);
        if (*wanted[i].info) {
            EXPECT_EQ(out.info, wanted[i].info);
        }
        EXPECT_EQ(out.tree.substr(0, wanted[i].record_lines.size()), wanted[i].record_lines) << out.tree;
    }
}

}  // namespace
