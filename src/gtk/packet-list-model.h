// The packet list's model: rows of column texts, the frame and two colours, held compactly for large captures.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

struct frame_data;

// A GtkTreeModel (a flat list) with the column texts first (columns 0 .. text_columns - 1), then
// the row's frame_data pointer, its foreground and its background colour (GdkRGBA).
typedef struct _PacketListModel PacketListModel;
GType packet_list_model_get_type(void);
#define PACKET_LIST_TYPE_MODEL (packet_list_model_get_type())
#define PACKET_LIST_MODEL(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), PACKET_LIST_TYPE_MODEL, PacketListModel))

PacketListModel *packet_list_model_new(int text_columns);
int packet_list_model_text_columns(PacketListModel *model);

// While quiet the model tells no view of its changes: it must not be attached to one then (the
// packet list detaches it while it is frozen).
void packet_list_model_set_quiet(PacketListModel *model, gboolean quiet);

// Appends a row (texts copied, made valid UTF-8) and returns its number.
int packet_list_model_append(PacketListModel *model, char *const *texts, const GdkRGBA *foreground,
                             const GdkRGBA *background, frame_data *frame);
void packet_list_model_clear(PacketListModel *model);
void packet_list_model_set_text(PacketListModel *model, int row, int column, const char *text);
int packet_list_model_rows(PacketListModel *model);
frame_data *packet_list_model_frame(PacketListModel *model, int row);
// The text of a cell (valid until the row changes), null outside the list.
const char *packet_list_model_text(PacketListModel *model, int row, int column);
// The row's colours; FALSE outside the list.
gboolean packet_list_model_colors(PacketListModel *model, int row, GdkRGBA *foreground, GdkRGBA *background);
// Bytes the model holds for its rows, texts included.
size_t packet_list_model_memory(PacketListModel *model);
