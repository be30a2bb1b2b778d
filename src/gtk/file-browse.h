// The browse selections: a small file selection that fills one file-name entry of the window its button is in.
#pragma once

#include <gtk/gtk.h>

// One member of the family: its selection's title, the key that holds the entry on the selection,
// and the member's own handlers for the selection's OK and Cancel buttons and its "destroy".
struct file_browse_member {
    const char *title;
    const char *entry_key;
    void (*ok)(GtkWidget *ok_button, gpointer selection);
    void (*cancel)(GtkWidget *cancel_button, gpointer selection);
    void (*destroy)(GtkWidget *selection, gpointer data);
};

// The "File:" button's work: raises the selection already open for the button's window, or opens
// one for the entry, hung on that window under "file_sel_dialog_ptr" and dying with it.
void file_browse_open(const file_browse_member &member, GtkWidget *button, GtkWidget *entry);
// Puts the selection's file name into the member's entry; a selection without a name leaves it as it was.
void file_browse_take_name(const file_browse_member &member, gpointer selection);
// The selection's "destroy": its window forgets it, and any grab on it is released.
void file_browse_forget(GtkWidget *selection);
