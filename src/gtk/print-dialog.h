// The print dialog (File/Print...) and the Print Packet command.
#pragma once

#include <gtk/gtk.h>

// Remembered by the dialog's OK for the next dialog of the run; not preferences.
extern int print_dialog_format;   // 0 plain text, 1 PostScript
extern int print_dialog_to_file;  // 0 a command, 1 a file

void print_menu_cb(GtkWidget *item, gpointer data, guint action);
void print_destination_toggled_cb(GtkWidget *file_radio, gpointer data);
void print_detail_toggled_cb(GtkWidget *detail_radio, gpointer data);
void print_dialog_ok_cb(GtkWidget *ok_button, gpointer window);
void print_dialog_cancel_cb(GtkWidget *cancel_button, gpointer window);
void print_dialog_destroy_cb(GtkWidget *window, gpointer data);

// The "File:" button's selection, which fills the file entry.
void print_file_browse_cb(GtkWidget *file_button, gpointer entry);
void print_file_browse_ok_cb(GtkWidget *ok_button, gpointer selection);
void print_file_browse_cancel_cb(GtkWidget *cancel_button, gpointer selection);
void print_file_browse_destroy_cb(GtkWidget *selection, gpointer data);

// Prints the selected packet's tree, fully expanded, with the destination and format of the preferences.
void print_packet_menu_cb(GtkWidget *item, gpointer data, guint action);

// The destination of the preferences ("print.destination" 0 a command, 1 a file): FALSE for any
// other value.
int print_prefs_destination(int *to_file, const char **destination);
// The warning for an output that could not be opened or did not take everything: for a file the
// write error err (0, no error known, is a missing file), for a command that it could not run.
void print_failure_message_box(int to_file, const char *destination, int err);
