// The GUI preference page: scrollbar side, selection behaviour and tree styles, applied live.
#pragma once

#include <gtk/gtk.h>

GtkWidget *gui_prefs_page_new();
// Each item's value comes as data (GINT_TO_POINTER).
void gui_prefs_scrollbar_activate_cb(GtkWidget *item, gpointer value);
void gui_prefs_plist_sel_activate_cb(GtkWidget *item, gpointer value);
void gui_prefs_ptree_sel_activate_cb(GtkWidget *item, gpointer value);
void gui_prefs_line_style_activate_cb(GtkWidget *item, gpointer value);
void gui_prefs_expander_activate_cb(GtkWidget *item, gpointer value);
// OK and Save commit the working copies to user_prefs; Cancel puts the views back as user_prefs says.
void gui_prefs_ok(GtkWidget *page);
void gui_prefs_save(GtkWidget *page);
void gui_prefs_cancel(GtkWidget *page);
void gui_prefs_destroy(GtkWidget *page);
