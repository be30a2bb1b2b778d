// The GUI preference page: five choices applied to every view at once, committed on OK or Save.
#include "gui-prefs.h"

#include "prefs-dialog.h"
#include "prefs.h"
#include "view.h"

namespace {

int scrollbar_on_right;
int plist_sel_browse;
int ptree_sel_browse;
int ptree_line_style;
int ptree_expander_style;

struct gui_row {
    const char *label;
    int *working;
    void (*activate)(GtkWidget *, gpointer);
    const char *items[5];  // null-ended
};

const gui_row rows[] = {
    {"Vertical Scrollbar Placement:", &scrollbar_on_right, gui_prefs_scrollbar_activate_cb, {"Left", "Right", nullptr}},
    {"Packet-list selection bar movement:",
     &plist_sel_browse,
     gui_prefs_plist_sel_activate_cb,
     {"Selects", "Browses", nullptr}},
    {"Protocol-tree selection bar movement:",
     &ptree_sel_browse,
     gui_prefs_ptree_sel_activate_cb,
     {"Selects", "Browses", nullptr}},
    {"Protocol-tree line style:",
     &ptree_line_style,
     gui_prefs_line_style_activate_cb,
     {"None", "Solid", "Dotted", "Tabbed", nullptr}},
    {"Protocol-tree expander style:",
     &ptree_expander_style,
     gui_prefs_expander_activate_cb,
     {"None", "Square", "Triangle", "Circular", nullptr}},
};

void load_working_copies()
{
    scrollbar_on_right = user_prefs.gui_scrollbar_on_right;
    plist_sel_browse = user_prefs.gui_packet_list_sel_browse;
    ptree_sel_browse = user_prefs.gui_protocol_tree_sel_browse;
    ptree_line_style = user_prefs.gui_protocol_tree_line_style;
    ptree_expander_style = user_prefs.gui_protocol_tree_expander_style;
}

// The option menu: choosing an item hands its value to the row's handler.
void option_changed_cb(GtkComboBox *combo, gpointer row)
{
    int value = gtk_combo_box_get_active(combo);
    if (value >= 0)
        static_cast<const gui_row *>(row)->activate(GTK_WIDGET(combo), GINT_TO_POINTER(value));
}

}  // namespace

GtkWidget *gui_prefs_page_new()
{
    load_working_copies();
    GtkWidget *main_vb = prefs_page_box();
    GtkWidget *grid = prefs_page_table(main_vb);
    int top = 0;
    for (const gui_row &row : rows) {
        gtk_grid_attach(GTK_GRID(grid), prefs_page_label(row.label), 0, top, 1, 1);
        GtkWidget *combo = gtk_combo_box_text_new();
        int count = 0;
        for (; row.items[count]; count++)
            gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), row.items[count]);
        // A value outside the items (a hand-edited file) shows the first item.
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), *row.working >= 0 && *row.working < count ? *row.working : 0);
        g_signal_connect(combo, "changed", G_CALLBACK(option_changed_cb), const_cast<gui_row *>(&row));
        gtk_grid_attach(GTK_GRID(grid), combo, 1, top, 1, 1);
        top++;
    }
    gtk_widget_show_all(main_vb);
    return main_vb;
}

void gui_prefs_scrollbar_activate_cb(GtkWidget *, gpointer value)
{
    scrollbar_on_right = GPOINTER_TO_INT(value);
    scrolled_windows_place_all(scrollbar_on_right);
}

void gui_prefs_plist_sel_activate_cb(GtkWidget *, gpointer value)
{
    plist_sel_browse = GPOINTER_TO_INT(value);
    packet_list_set_browse(plist_sel_browse);
}

void gui_prefs_ptree_sel_activate_cb(GtkWidget *, gpointer value)
{
    ptree_sel_browse = GPOINTER_TO_INT(value);
    tree_views_set_browse_all(ptree_sel_browse);
}

void gui_prefs_line_style_activate_cb(GtkWidget *, gpointer value)
{
    ptree_line_style = GPOINTER_TO_INT(value);
    tree_views_set_line_style_all(ptree_line_style);
}

void gui_prefs_expander_activate_cb(GtkWidget *, gpointer value)
{
    ptree_expander_style = GPOINTER_TO_INT(value);
    tree_views_set_expander_style_all(ptree_expander_style);
}

void gui_prefs_ok(GtkWidget *)
{
    user_prefs.gui_scrollbar_on_right = scrollbar_on_right;
    user_prefs.gui_packet_list_sel_browse = plist_sel_browse;
    user_prefs.gui_protocol_tree_sel_browse = ptree_sel_browse;
    user_prefs.gui_protocol_tree_line_style = ptree_line_style;
    user_prefs.gui_protocol_tree_expander_style = ptree_expander_style;
}

void gui_prefs_save(GtkWidget *page)
{
    gui_prefs_ok(page);
}

void gui_prefs_cancel(GtkWidget *)
{
    load_working_copies();
    scrolled_windows_place_all(scrollbar_on_right);
    packet_list_set_browse(plist_sel_browse);
    tree_views_set_browse_all(ptree_sel_browse);
    tree_views_set_line_style_all(ptree_line_style);
    tree_views_set_expander_style_all(ptree_expander_style);
}

void gui_prefs_destroy(GtkWidget *) {}
