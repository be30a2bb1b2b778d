// The main window's packet list as capture and file handling drives it through the UI calls.
#pragma once

#include <gtk/gtk.h>

#include "packet-list-model.h"

// The packet list's model, made once with the main window (the list holds a reference).
PacketListModel *packet_list_model_create(int text_columns);
// The model while the list is detached from it too; null before the main window exists.
PacketListModel *packet_list_model();
// The width a column of the list (the widget given) needs to show a text of this pixel width whole:
// the cell's padding on both sides and the tree view's separator between columns, as cells are drawn.
int packet_list_column_width_for(GtkWidget *list, int text_width);
// Converts a colour of the UI calls for GTK.
GdkRGBA packet_list_rgba(const struct ui_color *color);
