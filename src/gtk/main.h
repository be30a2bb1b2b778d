// Program start-up and exit: the options, the process-wide values they set, and Quit.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#define ORVANDEL_VERSION "0.8.8"

// "GTK+ 3.24.38, with libpcap 1.10.3, without libz, without SNMP": the versions this build runs with.
extern char compile_info_text[256];
// Font names of -m and -b (Pango descriptions or X font names).
extern char *medium_font_name;
extern char *bold_font_name;
// Directory of the file given with -r, where the open dialog starts; null when none.
extern char *last_open_dir;

// What the options set besides cf and the process-wide flags.
struct startup_settings {
    int packet_list_height = 280;
    int tree_view_height = 95;
    int byte_view_height = 75;
    char *read_file = nullptr;         // -r (owned)
    char *read_filter_text = nullptr;  // -R (the argument itself)
    char *save_file = nullptr;         // -w (owned)
    int start_capture = FALSE;         // -k or -Q
    int usage = FALSE;                 // an option outside the table was given
};

// Reads the options into cf, the process-wide flags and the settings. -h and -v print and end the
// program with status 0, a bad -t word ends it with status 1. Options are read in order up to the
// first argument that is not one; the arguments are never reordered.
void startup_parse_options(int argc, char *argv[], startup_settings *settings);
void startup_print_usage();
// The snapshot length a capture uses for the one asked for: 0 is 65535, less than 68 is 68, more
// than 65535 is 65535.
uint32_t startup_snapshot_length(uint32_t requested);

// Start-up up to the main loop: registry dump, options, preferences, display, fonts, main window,
// the decoding core, then the file of -r. Exits itself on the errors it reports on standard error.
void orvandel_start(int argc, char *argv[]);
// The whole program: start-up, the main loop until Quit, shutdown; never returns.
[[noreturn]] void orvandel_main(int argc, char *argv[]);

// The end of the program, also when a capture started with -Q ends: the core shuts down, the
// remaining windows are destroyed, and the process exits with the status.
[[noreturn]] void orvandel_exit(int status);

// Quit (the menu item, Ctrl+Q and closing the main window): closes the file and leaves the main loop.
void quit_menu_cb(GtkWidget *item, gpointer data, guint action);

// Windows still open when the main loop ends are destroyed before the program exits.
void gui_destroy_at_exit(GtkWidget *window);
// Destroys those of them still open (the program's end does it).
void gui_destroy_exit_windows();
