// Who: the host's status, its load averages and its user entries, at most 42 of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder-harness.h"

namespace {

std::vector<uint8_t> who_udp(const std::vector<uint8_t> &message)
{
    return ipv4_frame(17, udp_header(513, 513, message.size()) + message);
}

std::vector<uint8_t> text_field(const std::string &text, size_t size)
{
    std::vector<uint8_t> field(text.begin(), text.end());
    field.resize(size, 0);
    return field;
}

// Version 1, type 1, sent at 2000-01-01, received at 0, host "myhost", loads 1.50 0.75 0.05,
// booted at 2000-01-01.
const std::vector<uint8_t> who_header = hex("01 01 0000 386d4380 00000000") + text_field("myhost", 32) +
                                        hex("00000096 0000004b 00000005 386d4380");

std::vector<uint8_t> who_entry(const std::string &tty, const std::string &user, const char *idle)
{
    return text_field(tty, 8) + text_field(user, 8) + hex("386d4380") + hex(idle);
}

std::vector<uint8_t> entries(int n)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < n; i++)
        out = out + who_entry("tty" + std::to_string(i), "user", "00000000");
    return out;
}

std::vector<tree_case> who_cases()
{
    return {
        // A terminal name of all eight bytes has no NUL.
        {"OneUser",
         who_udp(who_header + who_entry("console1", "alice", "00000e4d")),
         "WHO",
         "myhost: 1.50 0.75 0.05",
         lines({"Who",
                "    Version: 1",
                "    Type: 1",
                "    Send Time: Jan  1, 2000 00:00:00.0000",
                "    Receive Time: Jan  1, 1970 00:00:00.0000",
                "    Hostname: myhost",
                "    Load Average Over Past  5 Minutes: 1.5",
                "    Load Average Over Past 10 Minutes: 0.75",
                "    Load Average Over Past 15 Minutes: 0.05",
                "    Boot Time: Jan  1, 2000 00:00:00.0000",
                "    Who utmp Entry",
                "        TTY Name: console1",
                "        User ID: alice",
                "        Time On: Jan  1, 2000 00:00:00.0000",
                "        Idle: 1 hour, 1 minute, 1 second"})},
        {"NoUsers",
         who_udp(who_header),
         "WHO",
         "myhost: 1.50 0.75 0.05",
         lines({"    Boot Time: Jan  1, 2000 00:00:00.0000"})},
        // A part entry is not shown.
        {"PartEntryIsLeftOut",
         who_udp(who_header + filler(23)),
         "WHO",
         "myhost: 1.50 0.75 0.05",
         lines({"    Boot Time: Jan  1, 2000 00:00:00.0000"})},
        // Shorter than the header: the protocol's name, nothing more.
        {"ShortHeader",
         who_udp(filler(59)),
         "WHO",
         "Source port: 513  Destination port: 513",
         lines({"User Datagram Protocol",
                "    Source port: 513 (513)",
                "    Destination port: 513 (513)",
                "    Length: 67",
                "    Checksum: 0x0000"})},
        {"FiftyEntries", who_udp(who_header + entries(50)), "WHO", "myhost: 1.50 0.75 0.05", ""},
    };
}

const int samples_added = add_samples("who", who_cases());

INSTANTIATE_TEST_SUITE_P(Who, DecodedFrames, testing::ValuesIn(who_cases()), case_name());

TEST(Who, AtMostFortyTwoEntries)
{
    decode_frame(who_udp(who_header + entries(50)));
    EXPECT_EQ(last_fields("who.whoent").size(), 42u);
    decode_frame(who_udp(who_header + entries(3)));
    EXPECT_EQ(last_fields("who.whoent").size(), 3u);
    ASSERT_EQ(last_fields("who.loadav_5").size(), 1u);
    EXPECT_DOUBLE_EQ(last_fields("who.loadav_5")[0]->value.floating, 1.5);
}

}  // namespace
