// Decoder plug-ins end to end: loaded from the home directory, enabled by the status file,
// registering through the entry table, decoding a payload and listed by the registry dump.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "column.h"
#include "dfilter.h"
#include "home-fixture.h"
#include "packet.h"
#include "plugins.h"
#include "print.h"
#include "resolv.h"
#include "stream-text.h"
#include "test-frame.h"

namespace {

// The status lines: a version that merely begins with ours comes first and must not be taken.
const char status_text[] = "other.so 1.0 1\n"
                           "frame\n"
                           "orvtest.so 0.1.1 1\n"
                           "frame.cap_len > 1\n"
                           "orvtest.so 0.1 1\n"
                           "frame.pkt_len > 10\n";

std::string plugin_dir()
{
    return test_user_dir() + "/plugins";
}

class LoadedPlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static bool started = false;
        if (started)
            return;
        started = true;
        g_mkdir(plugin_dir().c_str(), 0700);
        copy_file(ORVANDEL_TEST_PLUGIN, plugin_dir() + "/orvtest.so");
        copy_file(ORVANDEL_TEST_PLUGIN_NODECODER, plugin_dir() + "/nodecoder.so");
        copy_file(ORVANDEL_TEST_PLUGIN, plugin_dir() + "/backup.so.bak");
        copy_file(ORVANDEL_TEST_PLUGIN, plugin_dir() + "/upper.SO");
        write_text_file(test_user_dir() + "/plugins.status", status_text);
        packet_startup();
    }
    void SetUp() override { name_resolution = 0; }
    void TearDown() override { name_resolution = 1; }

    static plugin_entry *entry() { return plugins_find("orvtest.so", "0.1"); }
    static int count_entries()
    {
        int n = 0;
        for (plugin_entry *e = plugin_entries; e; e = e->next)
            n++;
        return n;
    }
};

TEST_F(LoadedPlugin, LoadedFromTheHomeDirectoryAndEnabledByItsOwnStatusLine)
{
    ASSERT_NE(entry(), nullptr);
    EXPECT_EQ(count_entries(), 1);  // not the one without a decoder, nor ".so.bak" or ".SO"
    EXPECT_STREQ(entry()->protocol, "udp");
    EXPECT_TRUE(entry()->enabled);
    EXPECT_TRUE(plugins_is_enabled("orvtest.so", "0.1"));
    EXPECT_FALSE(plugins_is_enabled("orvtest.so", "0.1.1"));
    EXPECT_EQ(plugins_enabled_count, 1u);
    EXPECT_STREQ(entry()->filter_text, "frame.pkt_len > 10");
    EXPECT_NE(entry()->filter, nullptr);
}

TEST_F(LoadedPlugin, ItsFieldsComeAfterTheBuiltInOnesAndFiltersKnowThem)
{
    int id = dfilter_lookup_abbrev("orvtest.type");
    ASSERT_GE(id, 0);
    EXPECT_GT(id, proto_text_field_id);
    EXPECT_GT(dfilter_lookup_abbrev("orvtest"), proto_text_field_id);
    EXPECT_STREQ(proto_field_name(id), "Message Type");
}

TEST_F(LoadedPlugin, TheRegistryDumpListsItAfterTheBuiltInOnes)
{
    std::string program = ORVANDEL_BUILD_DIR "/orvandel";
    gchar *argv[] = {const_cast<gchar *>(program.c_str()), const_cast<gchar *>("-G"), nullptr};
    gchar **envp = g_environ_setenv(g_get_environ(), "HOME", test_home().c_str(), TRUE);
    gchar *out = nullptr, *err = nullptr;
    gint status = -1;
    ASSERT_TRUE(g_spawn_sync(nullptr, argv, envp, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &status, nullptr));
    std::string dump = out ? out : "";
    g_free(out);
    g_free(err);
    g_strfreev(envp);
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr));
    const std::string tail = "P\tText\ttext\n"
                             "P\tOrvandel Test Protocol\torvtest\n"
                             "F\tMessage Type\torvtest.type\tFT_UINT8\torvtest\n"
                             "F\tLength\torvtest.length\tFT_UINT16\torvtest\n"
                             "F\tUrgent\torvtest.urgent\tFT_BOOLEAN\torvtest\n"
                             "F\tText\torvtest.text\tFT_STRING\torvtest\n";
    EXPECT_THAT(dump, testing::EndsWith(tail));
}

// The tree as Print writes it with every level expanded.
std::string printed_tree(proto_node *tree, const std::vector<uint8_t> &bytes, const frame_data *fd)
{
    print_options options = {TRUE, "", PRINT_FORMAT_TEXT, FALSE, FALSE, TRUE};
    return stream_text([&](FILE *f) { print_tree(&options, tree, bytes.data(), fd, f); });
}

// What the plug-in shows for its message {1, 0, 6, 0x80, 'h', 'i'}.
const std::string hello_tree = "Orvandel Test Protocol, 6 bytes\n"
                               "    Message Type: Hello (1)\n"
                               "    Length: 6\n"
                               "    1... .... = Urgent: True\n"
                               "    Text: hi\n"
                               "    Text\n"
                               "    Payload: 6 bytes\n";

// A frame whose payload starts at offset 8, decoded as far as the transport by hand.
struct udp_like_frame {
    explicit udp_like_frame(std::vector<uint8_t> payload)
    {
        bytes.assign(8, 0xee);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        fd = test_frame(bytes.size(), KVN_ENCAP_UNKNOWN, 0, &columns.table);
        proto_labels_wanted = TRUE;
        tree = proto_tree_new();
        packet_decode_frame(bytes.data(), &fd, tree);
    }
    ~udp_like_frame() { proto_tree_release(tree); }
    std::string printed() { return printed_tree(tree, bytes, &fd); }
    test_columns columns{{{"Protocol", "%p"}, {"Info", "%i"}}};
    std::vector<uint8_t> bytes;
    frame_data fd{};
    proto_node *tree = nullptr;
};

TEST_F(LoadedPlugin, DecodesAPayloadThatMatchesItsFilter)
{
    udp_like_frame frame({1, 0, 6, 0x80, 'h', 'i'});
    EXPECT_EQ(plugins_payload_decoder("tcp", frame.tree, frame.bytes.data()), nullptr);
    EXPECT_EQ(plugins_payload_decoder("udp", nullptr, frame.bytes.data()), nullptr);  // only with a tree
    decoder_fn decoder = plugins_payload_decoder("udp", frame.tree, frame.bytes.data());
    ASSERT_NE(decoder, nullptr);
    decoder(frame.bytes.data(), 8, &frame.fd, frame.tree);
    std::string text = frame.printed();
    EXPECT_THAT(text, testing::EndsWith(hello_tree));
    EXPECT_EQ(text.rfind("Frame 1 (14 on wire, 14 captured)\n", 0), 0u);
    EXPECT_STREQ(frame.columns.table.texts[0], "ORVTEST");
    EXPECT_STREQ(frame.columns.table.texts[1], "Type 1, 6 bytes");

    // The filters see the plug-in's items.
    dfilter_program *program = nullptr;
    ASSERT_EQ(dfilter_build("orvtest.type == 1 and orvtest.urgent", &program), 0);
    EXPECT_TRUE(dfilter_matches(program, frame.tree, frame.bytes.data(), frame.fd.captured_length));
    dfilter_release(program);
}

// A UDP datagram decoded from its Ethernet frame reaches the plug-in through the UDP decoder's
// plug-in step, which is tried only while a tree is built; without one the payload is data.
TEST_F(LoadedPlugin, DecodesAUdpPayloadThroughTheUdpHandOff)
{
    const std::vector<uint8_t> bytes = {
        0x00, 0xa0, 0xc9, 0x14, 0xc8, 0x29, 0x08, 0x00, 0x20, 0x01, 0x02, 0x03, 0x08, 0x00,  // Ethernet II, IPv4
        0x45, 0x00, 0x00, 0x22, 0x12, 0x34, 0x40, 0x00, 0x40, 0x11, 0x00, 0x00,              // IPv4, UDP
        10,   0,    0,    1,    10,   0,    0,    2,                                         // 10.0.0.1 -> 10.0.0.2
        0x04, 0x00, 0x9c, 0x40, 0x00, 0x0e, 0x00, 0x00,                                      // UDP 1024 -> 40000
        0x01, 0x00, 0x06, 0x80, 'h',  'i'};                                                  // the test protocol
    test_columns columns({{"Protocol", "%p"}, {"Info", "%i"}});
    frame_data fd = test_frame(bytes.size(), KVN_ENCAP_ETHER, 0, &columns.table);

    proto_labels_wanted = FALSE;
    packet_decode_frame(bytes.data(), &fd, nullptr);
    EXPECT_STREQ(columns.table.texts[0], "UDP");
    EXPECT_STREQ(columns.table.texts[1], "Source port: 1024  Destination port: 40000");

    column_table_clear_texts(&columns.table);
    proto_labels_wanted = TRUE;
    proto_node *tree = proto_tree_new();
    packet_decode_frame(bytes.data(), &fd, tree);
    EXPECT_STREQ(columns.table.texts[0], "ORVTEST");
    EXPECT_STREQ(columns.table.texts[1], "Type 1, 6 bytes");
    std::string text = printed_tree(tree, bytes, &fd);
    const std::string expected = "User Datagram Protocol\n"
                                 "    Source port: 1024 (1024)\n"
                                 "    Destination port: 40000 (40000)\n"
                                 "    Length: 14\n"
                                 "    Checksum: 0x0000\n" +
                                 hello_tree;
    EXPECT_THAT(text, testing::EndsWith(expected));

    proto_tree_release(tree);
}

// The plug-in's filter sees the whole frame, Ethernet padding past the IP datagram included.
TEST_F(LoadedPlugin, ItsFilterSeesTheWholeFrame)
{
    std::vector<uint8_t> bytes = {
        0x00, 0xa0, 0xc9, 0x14, 0xc8, 0x29, 0x08, 0x00, 0x20, 0x01, 0x02, 0x03, 0x08, 0x00,  // Ethernet II, IPv4
        0x45, 0x00, 0x00, 0x20, 0x12, 0x34, 0x40, 0x00, 0x40, 0x11, 0x00, 0x00,              // IPv4 of 32 bytes, UDP
        10,   0,    0,    1,    10,   0,    0,    2,                                         // 10.0.0.1 -> 10.0.0.2
        0x04, 0x00, 0x9c, 0x40, 0x00, 0x0c, 0x00, 0x00,                                      // UDP 1024 -> 40000
        0x01, 0x00, 0x04, 0x00};                                                             // the test protocol
    bytes.resize(60, 0xab);                                                                  // padding
    dfilter_program *program = nullptr;
    ASSERT_EQ(dfilter_build("frame[59] == 0xab", &program), 0);
    plugins_set_filter("orvtest.so", "0.1", "frame[59] == 0xab", program);
    test_columns columns({{"Protocol", "%p"}, {"Info", "%i"}});
    frame_data fd = test_frame(bytes.size(), KVN_ENCAP_ETHER, 0, &columns.table);
    proto_labels_wanted = TRUE;
    proto_node *tree = proto_tree_new();
    packet_decode_frame(bytes.data(), &fd, tree);
    proto_tree_release(tree);
    EXPECT_STREQ(columns.table.texts[0], "ORVTEST");
    dfilter_program *previous = nullptr;
    ASSERT_EQ(dfilter_build("frame.pkt_len > 10", &previous), 0);
    plugins_set_filter("orvtest.so", "0.1", "frame.pkt_len > 10", previous);
}

TEST_F(LoadedPlugin, APayloadThatFailsItsFilterIsNotOffered)
{
    udp_like_frame frame({1, 0});
    EXPECT_EQ(plugins_payload_decoder("udp", frame.tree, frame.bytes.data()), nullptr);  // 10 bytes on the wire
    // Called anyway on a payload too short for its header, it reads nothing past the capture.
    entry()->decoder(frame.bytes.data(), 8, &frame.fd, frame.tree);
    EXPECT_STREQ(frame.columns.table.texts[1], "Short message");
}

TEST_F(LoadedPlugin, EnablingAndDisablingAreIdempotent)
{
    int fields = proto_field_count();
    EXPECT_EQ(plugins_enable("orvtest.so", "0.1"), entry());
    EXPECT_EQ(plugins_enabled_count, 1u);
    // Its plugin_init ran once; running it again would register every field a second time.
    EXPECT_TRUE(plugins_run_init(entry()));
    EXPECT_EQ(proto_field_count(), fields);
    EXPECT_EQ(plugins_disable("orvtest.so", "0.1"), entry());
    EXPECT_EQ(plugins_disable("orvtest.so", "0.1"), entry());
    EXPECT_EQ(plugins_enabled_count, 0u);
    EXPECT_FALSE(entry()->enabled);
    udp_like_frame frame({1, 0, 6, 0x80, 'h', 'i'});
    EXPECT_EQ(plugins_payload_decoder("udp", frame.tree, frame.bytes.data()), nullptr);
    plugins_enable("orvtest.so", "0.1");
    EXPECT_EQ(plugins_enabled_count, 1u);
    EXPECT_EQ(plugins_enable("nothere.so", "0.1"), nullptr);
    EXPECT_EQ(plugins_enabled_count, 1u);
}

TEST_F(LoadedPlugin, TheStatusFileIsWrittenAsTwoLinesPerPlugin)
{
    std::string path = test_user_dir() + "/plugins.status";
    g_remove(path.c_str());
    ASSERT_EQ(plugins_save_status(), 0);
    EXPECT_EQ(read_text_file(path), "orvtest.so 0.1 1\nframe.pkt_len > 10\n");
    plugins_disable("orvtest.so", "0.1");
    ASSERT_EQ(plugins_save_status(), 0);
    EXPECT_EQ(read_text_file(path), "orvtest.so 0.1 0\nframe.pkt_len > 10\n");
    plugins_enable("orvtest.so", "0.1");
    write_text_file(path, status_text);
}

TEST_F(LoadedPlugin, ASavedFilterIsTakenOnlyWhenItCompiles)
{
    auto apply = [](const char *text) {
        FILE *f = tmpfile();
        fputs(text, f);
        rewind(f);
        plugins_read_status("orvtest.so", "0.1", entry()->module, entry()->filter_text, f);
        fclose(f);
    };
    apply("orvtest.so 0.1 1\n((\n");
    EXPECT_STREQ(entry()->filter_text, "frame.pkt_len > 10");
    apply("orvtest.so 0.1.1 1\nframe.cap_len > 2\n");
    EXPECT_STREQ(entry()->filter_text, "frame.pkt_len > 10");
    apply("orvtest.so 0.1 1\nframe.cap_len > 2\n");
    EXPECT_STREQ(entry()->filter_text, "frame.cap_len > 2");
    EXPECT_EQ(plugins_enabled_count, 1u);
    plugins_set_filter("orvtest.so", "0.1", "frame.pkt_len > 10", nullptr);
    dfilter_program *program = nullptr;
    ASSERT_EQ(dfilter_build("frame.pkt_len > 10", &program), 0);
    plugins_set_filter("orvtest.so", "0.1", "frame.pkt_len > 10", program);
    EXPECT_EQ(entry()->filter, program);
}

TEST_F(LoadedPlugin, DirectoriesAndFilesOthersCouldChangeAreSkipped)
{
    auto scan = [](const std::string &dir) {
        testing::internal::CaptureStderr();
        plugins_scan_dir(dir.c_str());
        return testing::internal::GetCapturedStderr();
    };
    std::string open_dir = test_home() + "/open-plugins";
    g_mkdir(open_dir.c_str(), 0700);
    copy_file(ORVANDEL_TEST_PLUGIN, open_dir + "/orvtest.so");
    g_chmod(open_dir.c_str(), 0777);
    EXPECT_NE(scan(open_dir).find("skipping plug-in directory " + open_dir + ": others may write to it"),
              std::string::npos);

    std::string loose_dir = test_home() + "/loose-plugins";
    g_mkdir(loose_dir.c_str(), 0700);
    copy_file(ORVANDEL_TEST_PLUGIN, loose_dir + "/orvtest.so", 0775);
    EXPECT_NE(scan(loose_dir).find("skipping plug-in file " + loose_dir + "/orvtest.so: others may write to it"),
              std::string::npos);

    EXPECT_NE(scan("relative/plugins").find("not an absolute path"), std::string::npos);

    std::string second_dir = test_home() + "/second-plugins";
    g_mkdir(second_dir.c_str(), 0700);
    copy_file(ORVANDEL_TEST_PLUGIN, second_dir + "/orvtest.so");
    EXPECT_EQ(scan(second_dir), "The plugin : orvtest.so, version 0.1\nwas found in multiple directories\n");
    EXPECT_EQ(count_entries(), 1);
}

TEST_F(LoadedPlugin, TheDirectoriesScannedAreAbsolute)
{
    std::vector<std::string> dirs = plugins_directories();
    ASSERT_FALSE(dirs.empty());
    EXPECT_EQ(dirs.back(), plugin_dir());
    for (const std::string &d : dirs)
        EXPECT_EQ(d[0], '/') << d;
}

TEST(PluginTable, HoldsTheCoreEntryPointsInSlotOrder)
{
    plugins_init();
    const plugin_abi::plugin_api_table &t = plugin_api_table;
    EXPECT_EQ(reinterpret_cast<void *>(t.packet_column_wanted), reinterpret_cast<void *>(packet_column_wanted));
    EXPECT_EQ(reinterpret_cast<void *>(t.packet_column_append_text),
              reinterpret_cast<void *>(packet_column_append_text));
    EXPECT_EQ(reinterpret_cast<void *>(t.dfilter_setup), reinterpret_cast<void *>(dfilter_setup));
    EXPECT_EQ(reinterpret_cast<void *>(t.dstate), reinterpret_cast<void *>(&dstate));
    EXPECT_EQ(reinterpret_cast<void *>(t.proto_declare_protocol), reinterpret_cast<void *>(proto_declare_protocol));
    EXPECT_EQ(reinterpret_cast<void *>(t.dispatch_table_add), reinterpret_cast<void *>(dispatch_table_add));
    EXPECT_EQ(reinterpret_cast<void *>(t.proto_tree_add_text), reinterpret_cast<void *>(proto_tree_add_text));
    EXPECT_EQ(reinterpret_cast<void *>(t.proto_tree_add_empty_text),
              reinterpret_cast<void *>(proto_tree_add_empty_text));
    const void *const *slots = reinterpret_cast<const void *const *>(&t);
    for (int i = 0; i < 28; i++)
        EXPECT_NE(slots[i], nullptr) << "slot " << i;
}

}  // namespace
