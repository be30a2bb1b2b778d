// Shared set-up of the capture tests.
#include "capture-fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <glib.h>
#include <glib/gstdio.h>

#include "capture.h"
#include "color-filters.h"
#include "column.h"
#include "file-ops.h"
#include "file.h"
#include "kelvane.h"
#include "packet.h"
#include "ui-record.h"

namespace {

void keep_record(void *user_data, const kvn_packet_header *header, int64_t, const uint8_t *data)
{
    auto *capture = static_cast<saved_capture *>(user_data);
    capture->records.push_back(
        {header->captured_length, header->wire_length, std::vector<uint8_t>(data, data + header->captured_length)});
}

void remove_tree(const std::string &dir)
{
    GDir *d = g_dir_open(dir.c_str(), 0, nullptr);
    if (d == nullptr)
        return;
    while (const char *name = g_dir_read_name(d))
        g_unlink((dir + "/" + name).c_str());
    g_dir_close(d);
    g_rmdir(dir.c_str());
}

}  // namespace

saved_capture read_saved_capture(const std::string &path)
{
    saved_capture capture;
    int err = 0;
    kvn_reader *reader = kvn_reader_open(path.c_str(), &err);
    EXPECT_NE(reader, nullptr) << path << ": " << kvn_error_text(err);
    if (reader == nullptr)
        return capture;
    EXPECT_TRUE(kvn_reader_for_each(reader, 0, keep_record, &capture, &err)) << kvn_error_text(err);
    capture.file_type = kvn_reader_file_type(reader);
    capture.encapsulation = kvn_reader_encapsulation(reader);
    capture.snapshot_length = kvn_reader_snapshot_length(reader);
    kvn_reader_close(reader);
    return capture;
}

std::string read_whole_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_whole_file(const std::string &path, const std::string &contents)
{
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

bool file_exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void CaptureTest::SetUpTestSuite()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    static const char *const columns[][2] = {
        {"No.", "%m"},
        {"Time", "%t"},
        {"Source", "%s"},
        {"Destination", "%d"},
        {"Protocol", "%p"},
        {"Info", "%i"},
    };
    static GList *list = nullptr;
    for (const auto &c : columns) {
        auto *entry = g_new0(column_format_entry, 1);
        entry->title = g_strdup(c[0]);
        entry->format = g_strdup(c[1]);
        list = g_list_append(list, entry);
    }
    column_attach_pref_list(&list);
    packet_startup();
    capture_file_reset(&cf);
    column_table_build(&cf.columns);
}

void CaptureTest::SetUp()
{
    file_close(&cf);
    g_free(cf.capture_filter_text);
    g_free(cf.interface);
    capture_file_reset(&cf);
    cf.color_filters = color_filters_init();
    capture_child_mode = capture_quit_after = capture_sync_mode = FALSE;
    ui_record_reset();
    char *dir = g_dir_make_tmp("orvcapture-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    scratch_ = dir;
    g_free(dir);
}

void CaptureTest::open_some_file(const std::string &path)
{
    int err = 0;
    kvn_writer *writer = kvn_writer_open(path.c_str(), KVN_FILE_LIBPCAP, KVN_ENCAP_ETHER, 65535, &err);
    ASSERT_NE(writer, nullptr) << kvn_error_text(err);
    const uint8_t frame[60] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0x08, 0x06};
    kvn_packet_header header{};
    header.seconds = 100;
    header.captured_length = header.wire_length = sizeof frame;
    header.encapsulation = KVN_ENCAP_ETHER;
    ASSERT_TRUE(kvn_write_record(writer, &header, frame, &err));
    ASSERT_TRUE(kvn_writer_close(writer, &err));
    ASSERT_EQ(file_open(path.c_str(), FALSE, &cf), 0);
    ASSERT_EQ(file_read_all(&cf), 0);
    ASSERT_EQ(ui_record_rows().size(), 1u);
}

void CaptureTest::TearDown()
{
    file_close(&cf);
    capture_child_mode = capture_quit_after = capture_sync_mode = FALSE;
    ui_record_reset();
    remove_tree(scratch_);
}
