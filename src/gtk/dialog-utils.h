// What every dialog shares: its end-aligned button row; Enter presses OK, Escape presses Cancel; mnemonic buttons.
#pragma once

#include <gtk/gtk.h>

// Enter in the widget (a text entry's "activate") presses the button.
void dialog_enter_activates(GtkWidget *widget, GtkWidget *button);
// Escape anywhere in the window presses the button.
void dialog_escape_activates(GtkWidget *window, GtkWidget *button);
// The window's key handler: Escape activates the button and is consumed; other keys go on.
gboolean dialog_escape_key_cb(GtkWidget *widget, GdkEventKey *event, gpointer button);

// The row of dialog buttons, end-aligned 5 apart, packed at the end of parent (a vertical box).
GtkWidget *dialog_end_button_box(GtkWidget *parent);
// A button with this label in that row, which may be the default, calling clicked with the window.
GtkWidget *dialog_add_button(GtkWidget *bbox, const char *label, GCallback clicked, GtkWidget *window);

// A radio button in the group (null for the first of a group) labelled with the text, whose "_x"
// makes x its mnemonic: x and Alt+x press it through the accelerator group. Not yet shown.
GtkWidget *dialog_radio_button_mnemonic(GSList *group, const char *label_text, GtkAccelGroup *accel_group);
// The same for a check button.
GtkWidget *dialog_check_button_mnemonic(const char *label_text, GtkAccelGroup *accel_group);

// Every toplevel window shown from now on that is not transient for another becomes transient for
// the window it was opened from (the active one, else the main window), so that the window manager
// places it over that window; main_window itself and the windows that stand alone are left as they are.
void dialogs_follow_their_openers(GtkWidget *main_window);
// A window of its own (a packet window, a stream window), not a dialog of the one it came from.
void window_stands_alone(GtkWidget *window);
