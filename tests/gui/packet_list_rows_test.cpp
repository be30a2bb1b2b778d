// The packet list makes the texts of the rows it draws from their frames: wherever it is scrolled to,
// under a display filter, after the time column changed and after name resolution was switched on,
// every row drawn reads what a full decode of the file gives its frame.
#include <gtest/gtest.h>

#include <glib/gstdio.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "conversation.h"
#include "file-ops.h"
#include "gui-fixture.h"
#include "main-window.h"
#include "packet-list-model.h"
#include "packet-list.h"
#include "resolv.h"
#include "ui-calls.h"

namespace {

const bool registered = [] {
    gui_register_start({{"-n"}, {}});
    return true;
}();

using row_texts = std::vector<std::string>;

// Every displayed frame's texts, the file decoded frame after frame from its start with the column
// record filled, as a list that keeps its texts has them.
std::map<uint32_t, row_texts> full_decode()
{
    std::map<uint32_t, row_texts> texts;
    column_table ct{};
    column_table_build_like(&ct, &cf.columns);
    conversation_table_reset();
    packet_run_init_routines();
    for (frame_data *fd = cf.first_frame; fd; fd = fd->next) {
        if (!(fd->flags & FRAME_PASSED_DISPLAY_FILTER))
            continue;
        int err;
        EXPECT_TRUE(file_reread_frame(&cf, fd, &err));
        fd->columns = &ct;
        column_table_clear_texts(&ct);
        packet_decode_frame(cf.packet_bytes, fd, nullptr);
        packet_fill_columns(fd);
        fd->columns = nullptr;
        row_texts &row = texts[fd->number];
        for (int i = 0; i < ct.count; i++)
            row.emplace_back(ct.texts[i]);
    }
    column_table_free(&ct);
    return texts;
}

void settle()
{
    for (int i = 0; i < 20; i++) {
        g_usleep(10000);
        gui_process_events();
    }
}

GtkTreeModel *model()
{
    return gtk_tree_view_get_model(GTK_TREE_VIEW(pkt_list_widget));
}

// Scrolls the row to the top, lets the list draw, and compares every row in view with the full decode.
void expect_drawn_rows_as_decoded(int row, const std::map<uint32_t, row_texts> &expected, const char *what)
{
    packet_list_moveto(row, 0.0, 0.0);
    settle();
    // A loaded machine may take longer to scroll and draw: wait (a bounded time) for the row.
    int first = -1, last = -1;
    for (int tries = 0; tries < 100; tries++) {
        GtkTreePath *start = nullptr, *end = nullptr;
        ASSERT_TRUE(gtk_tree_view_get_visible_range(GTK_TREE_VIEW(pkt_list_widget), &start, &end)) << what;
        first = gtk_tree_path_get_indices(start)[0];
        last = gtk_tree_path_get_indices(end)[0];
        gtk_tree_path_free(start);
        gtk_tree_path_free(end);
        if (first <= row && row <= last)
            break;
        settle();
    }
    EXPECT_LE(first, row) << what;
    EXPECT_GE(last, row) << what;
    for (int r = first; r <= last; r++) {
        GtkTreeIter iter;
        ASSERT_TRUE(gtk_tree_model_iter_nth_child(model(), &iter, nullptr, r));
        frame_data *frame = nullptr;
        gtk_tree_model_get(model(), &iter, packet_list_frame_column(), &frame, -1);
        ASSERT_NE(frame, nullptr);
        auto want = expected.find(frame->number);
        ASSERT_NE(want, expected.end()) << what << ": row " << r << " shows frame " << frame->number;
        for (int c = 0; c < cf.columns.count; c++) {
            char *text = nullptr;
            gtk_tree_model_get(model(), &iter, c, &text, -1);
            EXPECT_EQ(std::string(text ? text : ""), want->second[static_cast<size_t>(c)])
                << what << ": row " << r << " column " << c;
            g_free(text);
        }
    }
}

TEST(PacketListRows, DrawnRowsReadWhatAFullDecodeGives)
{
    std::string path = gui_home() + "/traffic.pcap";
    ASSERT_EQ(system((ORVANDEL_BUILD_DIR "/orvandel-bench-capture 3000 " + path).c_str()), 0);
    ASSERT_EQ(file_open(path.c_str(), FALSE, &cf), 0);
    file_read_all(&cf);
    settle();
    ASSERT_EQ(packet_list_row_count(), 3000);
    // The list keeps no texts of its own.
    EXPECT_TRUE(packet_list_model_has_made_rows(packet_list_model()));

    std::map<uint32_t, row_texts> all = full_decode();
    for (int row : {0, 1500, 2990, 700, 701, 2999})
        expect_drawn_rows_as_decoded(row, all, "every frame");

    // Under a display filter the rows are those of the frames that pass, with their own times.
    ASSERT_TRUE(file_set_display_filter(&cf, g_strdup("tcp.port == 80 or udp")));
    settle();
    int rows = packet_list_row_count();
    ASSERT_GT(rows, 100);
    std::map<uint32_t, row_texts> shown = full_decode();
    EXPECT_EQ(static_cast<int>(shown.size()), rows);
    for (int row : {0, rows / 2, rows - 1})
        expect_drawn_rows_as_decoded(row, shown, "filtered");

    // The time column shown anew.
    time_display = TIME_DELTA;
    file_retime(&cf);
    settle();
    std::map<uint32_t, row_texts> delta = full_decode();
    for (int row : {3, rows / 3})
        expect_drawn_rows_as_decoded(row, delta, "delta times");
    time_display = TIME_RELATIVE;
    file_retime(&cf);
    settle();

    // Rows made after name resolution was switched on show what they showed when they were added.
    name_resolution = TRUE;
    for (int row : {rows / 4, rows - 20})
        expect_drawn_rows_as_decoded(row, shown, "names switched on later");
    name_resolution = FALSE;

    ASSERT_TRUE(file_set_display_filter(&cf, nullptr));
    file_close(&cf);
    g_remove(path.c_str());
}

}  // namespace
