// The main window's packet list as capture and file handling drives it through the UI calls.
#pragma once

#include <gtk/gtk.h>

#include "packet-list-model.h"

// The packet list's model, made once with the main window (the list holds a reference).
PacketListModel *packet_list_model_create(int text_columns);
// The model while the list is detached from it too; null before the main window exists.
PacketListModel *packet_list_model();
// Converts a colour of the UI calls for GTK.
GdkRGBA packet_list_rgba(const struct ui_color *color);
