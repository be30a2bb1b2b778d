// The file tests' captures and their set-up of the registry, the columns, cf and the recording UI.
#include "file-fixture.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cstdlib>

#include "color-filters.h"
#include "column.h"
#include "dfilter.h"
#include "file-ops.h"
#include "kelvane.h"
#include "ui-record.h"
#include "util.h"

namespace {

GList *default_columns = nullptr;

void setup_process_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The home directory is computed once per process: make it ours before anything asks.
    static temp_dir home;
    setenv("HOME", home.dir.c_str(), 1);
    g_mkdir(util_user_file_path(""), 0700);
    static const char *const columns[][2] = {
        {"No.", "%m"},
        {"Time", "%t"},
        {"Source", "%s"},
        {"Destination", "%d"},
        {"Protocol", "%p"},
        {"Info", "%i"},
    };
    for (const auto &c : columns) {
        auto *entry = g_new0(column_format_entry, 1);
        entry->title = g_strdup(c[0]);
        entry->format = g_strdup(c[1]);
        default_columns = g_list_append(default_columns, entry);
    }
    column_attach_pref_list(&default_columns);
    capture_file_reset(&cf);
    column_table_build(&cf.columns);
}

void delete_color_filters()
{
    while (color_filter_list)
        color_filter_delete(static_cast<color_filter *>(color_filter_list->data));
    cf.color_filters.count = 0;
}

}  // namespace

bool write_test_capture(const std::string &path, const std::vector<test_record> &records, int encapsulation)
{
    int err = 0;
    kvn_writer *w = kvn_writer_open(path.c_str(), KVN_FILE_LIBPCAP, encapsulation, 65535, &err);
    if (!w)
        return false;
    bool ok = true;
    for (const auto &r : records) {
        kvn_packet_header h{};
        h.seconds = static_cast<int32_t>(r.secs);
        h.microseconds = static_cast<int32_t>(r.usecs);
        h.captured_length = static_cast<uint32_t>(r.bytes.size());
        h.wire_length = r.wire_length ? r.wire_length : h.captured_length;
        h.encapsulation = encapsulation;
        ok = ok && kvn_write_record(w, &h, r.bytes.data(), &err);
    }
    return kvn_writer_close(w, &err) && ok;
}

std::vector<test_record> spaced_records(size_t n, const std::vector<size_t> &lengths)
{
    std::vector<test_record> records;
    for (size_t i = 0; i < n; i++) {
        uint32_t us = static_cast<uint32_t>(i) * 100000;
        std::vector<uint8_t> bytes = counting_bytes(lengths[i % lengths.size()]);
        bytes[0] = static_cast<uint8_t>(i);  // every frame's bytes its own
        records.push_back({1000 + us / 1000000, us % 1000000, bytes});
    }
    return records;
}

std::string colorfilters_path()
{
    char *path = color_filters_path();
    std::string result = path;
    g_free(path);
    return result;
}

void FileTest::SetUp()
{
    setup_process_once();
    file_close(&cf);
    g_free(cf.display_filter_text);
    cf.display_filter_text = nullptr;
    dfilter_release(cf.display_filter);
    cf.display_filter = nullptr;
    cf.find_backward = FALSE;
    delete_color_filters();
    g_remove(colorfilters_path().c_str());
    proto_setup();
    dfilter_setup();
    time_display = TIME_RELATIVE;
    ui_record_keep_row_texts(true);
    ui_record_reset();
}

void FileTest::TearDown()
{
    file_close(&cf);
    delete_color_filters();
    ui_record_reset();
}

std::string FileTest::capture(const std::string &name, const std::vector<test_record> &records, int encapsulation)
{
    std::string path = tmp_.path(name);
    EXPECT_TRUE(write_test_capture(path, records, encapsulation));
    return path;
}

int FileTest::open_and_read(const std::string &path, const char *read_filter)
{
    dfilter_program *program = nullptr;
    if (read_filter && dfilter_build(read_filter, &program) != 0) {
        ADD_FAILURE() << "read filter does not compile: " << read_filter;
        return -100;
    }
    int err = file_open(path.c_str(), FALSE, &cf);
    if (err != 0) {
        dfilter_release(program);
        return err;
    }
    cf.read_filter = program;
    return file_read_all(&cf);
}

std::string FileTest::cell(size_t row, int column) const
{
    const auto &rows = ui_record_rows();
    if (row >= rows.size() || static_cast<size_t>(column) >= rows[row].texts.size())
        return "<none>";
    return rows[row].texts[static_cast<size_t>(column)];
}

std::vector<uint32_t> FileTest::row_numbers() const
{
    std::vector<uint32_t> numbers;
    for (const auto &row : ui_record_rows())
        numbers.push_back(row.frame->number);
    return numbers;
}

std::vector<std::vector<std::string>> FileTest::row_texts() const
{
    std::vector<std::vector<std::string>> texts;
    for (const auto &row : ui_record_rows())
        texts.push_back(row.texts);
    return texts;
}

bool FileTest::called(const std::string &call) const
{
    const auto &calls = ui_record_calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}
