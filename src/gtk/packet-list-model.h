// The packet list's model: rows of column texts, the frame and two colours, held compactly for large
// captures; a row may come without texts, made when it is shown.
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

// Appends a row (texts copied, made valid UTF-8) and returns its number. A row appended without texts
// (null) gets them from the model's text maker when they are asked for.
int packet_list_model_append(PacketListModel *model, char *const *texts, const GdkRGBA *foreground,
                             const GdkRGBA *background, frame_data *frame);

// Makes the texts of a row appended without them, one per text column into texts (valid until the
// next call): FALSE when they cannot be made now (the row shows empty texts and is asked again).
typedef gboolean (*packet_list_text_maker)(frame_data *frame, const char **texts, gpointer data);
void packet_list_model_set_text_maker(PacketListModel *model, packet_list_text_maker maker, gpointer data);
// Told when a column's longest text grows (texts made for a row, or appended), with the column.
typedef void (*packet_list_longer_text_fn)(int column, gpointer data);
void packet_list_model_on_longer_text(PacketListModel *model, packet_list_longer_text_fn fn, gpointer data);
// Whether some row has no texts of its own (they are made when shown).
gboolean packet_list_model_has_made_rows(PacketListModel *model);
// Rows without texts of their own make them anew when next asked for, and forget what was set into them.
void packet_list_model_remake_texts(PacketListModel *model);
void packet_list_model_clear(PacketListModel *model);
void packet_list_model_set_text(PacketListModel *model, int row, int column, const char *text);
int packet_list_model_rows(PacketListModel *model);
frame_data *packet_list_model_frame(PacketListModel *model, int row);
// The text of a cell (valid until the row changes), null outside the list.
const char *packet_list_model_text(PacketListModel *model, int row, int column);
// The row's colours; FALSE outside the list.
gboolean packet_list_model_colors(PacketListModel *model, int row, GdkRGBA *foreground, GdkRGBA *background);
// The longest text of a column (in bytes) of those appended or made so far, null when there is none;
// a text rewritten shorter may leave the column's longest at what it was.
const char *packet_list_model_longest_text(PacketListModel *model, int column);
// Gives back the room of texts rewritten since, when they take more than the texts in use.
void packet_list_model_compact(PacketListModel *model);
// Bytes the model holds for its rows, texts included.
size_t packet_list_model_memory(PacketListModel *model);
