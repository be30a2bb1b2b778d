/* A GTK module (loaded through GTK_MODULES) that closes the program's main window as a user would, as
   soon as it is shown, and says on standard error whether the file of -r was still loading then. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

static gboolean close_main_window(gpointer data)
{
    (void)data;
    GList *windows = gtk_window_list_toplevels();
    gboolean closed = FALSE;
    for (GList *l = windows; l; l = l->next) {
        GtkWindow *window = GTK_WINDOW(l->data);
        const char *title = gtk_window_get_title(window);
        if (!gtk_widget_get_mapped(GTK_WIDGET(window)) || !title || strstr(title, "Orvandel") == NULL)
            continue;
        /* The title names the file only once it has been read. */
        fprintf(stderr,
                strcmp(title, "The Orvandel Network Analyzer") == 0 ? "closed while loading\n"
                                                                    : "closed after loading\n");
        gtk_window_close(window);
        closed = TRUE;
        break;
    }
    g_list_free(windows);
    return closed ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

G_MODULE_EXPORT void gtk_module_init(gint *argc, gchar ***argv)
{
    (void)argc;
    (void)argv;
    g_timeout_add(20, close_main_window, NULL);
}
