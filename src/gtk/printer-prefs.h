// The Printing preference page: print format, destination, command and file.
#pragma once

#include <gtk/gtk.h>

GtkWidget *printer_prefs_page_new();
// The "PostScript" and "File" radios write their preference at once.
void printer_prefs_format_toggled_cb(GtkWidget *postscript_radio, gpointer data);
void printer_prefs_dest_toggled_cb(GtkWidget *file_radio, gpointer data);
// OK and Save copy the command and file entries into user_prefs; Cancel drops them. All three,
// and the teardown, close the page's open file selection.
void printer_prefs_ok(GtkWidget *page);
void printer_prefs_save(GtkWidget *page);
void printer_prefs_cancel(GtkWidget *page);
void printer_prefs_destroy(GtkWidget *page);

// The "File:" button's selection "Orvandel: Print to a File", which fills the file entry.
void prefs_print_file_browse_cb(GtkWidget *file_button, gpointer entry);
void prefs_print_file_browse_ok_cb(GtkWidget *ok_button, gpointer selection);
void prefs_print_file_browse_cancel_cb(GtkWidget *cancel_button, gpointer selection);
void prefs_print_file_browse_destroy_cb(GtkWidget *selection, gpointer data);
