// Selecting a frame of the packet list: its bytes re-read, a labelled tree, the tree and byte views.
#include "dfilter.h"
#include "file-ops.h"
#include "ui-calls.h"

field_info *selected_field = nullptr;

namespace {

// Forgets the selected frame's tree; the views that show it are emptied first.
void release_selected_tree(capture_file_state *cf)
{
    file_clear_views();
    file_forget_main_selected_field(cf);
    if (cf->selected_tree) {
        proto_tree_release(cf->selected_tree);
        cf->selected_tree = nullptr;
    }
}

}  // namespace

namespace {

// Frames are mostly read again in file order (re-filtering, finding, printing, saving): through a
// window of the file, each costs a copy rather than a seek and a read.
kvn_reread_window *reread_window()
{
    static kvn_reread_window *window = kvn_reread_window_new();
    return window;
}

}  // namespace

int file_reread_frame_into(capture_file_state *cf, const frame_data *fd, uint8_t *dest, int *err)
{
    *err = 0;
    if (!cf->file_stream || fd->captured_length > PACKET_BYTES_SIZE) {
        *err = KVN_ERR_READ_FAILED;
        return FALSE;
    }
    return kvn_reread_through(reread_window(),
                              cf->file_type,
                              cf->file_stream,
                              fd->data_offset,
                              dest,
                              static_cast<int>(fd->captured_length),
                              err);
}

int file_reread_frame(capture_file_state *cf, const frame_data *fd, int *err)
{
    return file_reread_frame_into(cf, fd, cf->packet_bytes, err);
}

void file_reread_forget()
{
    kvn_reread_window_clear(reread_window());
}

void file_select_row(capture_file_state *cf, int row)
{
    // While a file is read its reader owns the stream a re-read would move.
    if (cf->reader)
        return;
    frame_data *fd = packet_list_row_frame(row);
    if (!fd) {
        // The list selects its first row while that row is being appended.
        if (row != 0 || !cf->first_displayed || cf->first_displayed != cf->last_displayed)
            return;
        fd = cf->first_displayed;
    }
    cf->current_frame = fd;
    release_selected_tree(cf);
    file_reread_forget();
    int err;
    if (!file_reread_frame(cf, fd, &err)) {
        cf->frame_selected = FALSE;
        menus_set_packet_selected(FALSE);
        message_box(MESSAGE_BOX_WARNING,
                    nullptr,
                    "Frame %u could not be read again from the file.\n%s",
                    fd->number,
                    file_read_failure_text(err));
        return;
    }
    cf->frame_selected = TRUE;
    cf->selected_tree = proto_tree_new();
    proto_labels_wanted = TRUE;
    packet_decode_frame(cf->packet_bytes, fd, cf->selected_tree);
    main_tree_view_fill(cf->selected_tree);
    main_byte_view_draw(cf->packet_bytes, fd->captured_length, -1, -1, frame_encoding(fd));
    menus_set_packet_selected(TRUE);
}

void file_row_selected(capture_file_state *cf, int row)
{
    if (cf->reader)
        return;
    decode_state_clear();
    file_select_row(cf, row);
}

void file_unselect(capture_file_state *cf)
{
    cf->frame_selected = FALSE;
    release_selected_tree(cf);
    menus_set_packet_selected(FALSE);
}

void file_clear_views()
{
    // The tree first: clearing it unselects its row, which draws the byte view again.
    main_tree_view_clear();
    main_byte_view_clear();
}

void file_forget_main_selected_field(capture_file_state *cf)
{
    if (selected_field && cf->selected_tree &&
        g_node_find(cf->selected_tree, G_PRE_ORDER, G_TRAVERSE_ALL, selected_field))
        selected_field = nullptr;
}
