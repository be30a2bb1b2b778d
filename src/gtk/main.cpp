// Program start-up: the three modes, the options, preferences, style sheet and fonts, the main window, Quit.
#include "main.h"

#include <pcap/pcap.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <forward_list>
#include <string>

#include "attributes.h"
#include "capture.h"
#include "color-filters.h"
#include "column.h"
#include "decoder-options.h"
#include "dfilter.h"
#include "file.h"
#include "fonts.h"
#include "main-window.h"
#include "menus.h"
#include "packet.h"
#include "prefs.h"
#include "proto.h"
#include "resolv.h"
#include "ui-calls.h"
#include "util.h"

// The IPv4 decoder's choice between the DiffServ and the type-of-service reading (-D); absent
// until that decoder is linked in.

char compile_info_text[256];
char *medium_font_name = g_strdup("Monospace 10");
char *bold_font_name = g_strdup("Monospace Bold 10");
char *last_open_dir = nullptr;

namespace {

const char option_string[] = "+:b:B:c:Df:hi:km:nP:Qr:R:Ss:t:T:w:W:v";

char *style_sheet_path = nullptr;
// Quit was given before the main loop runs (during the start-up read, say): start-up ends there.
bool quit_requested = false;
std::forward_list<GtkWidget *> exit_windows;  // cleared by GTK when a window goes away earlier

const char *program_name()
{
    return capture_child_mode ? "orvandel-capture" : "orvandel";
}

// "libpcap version 1.10.3 (with TPACKET_V3)" -> "1.10.3".
std::string libpcap_version()
{
    const char *text = pcap_lib_version();
    const char *version = strstr(text, "version ");
    if (!version)
        return text;
    version += strlen("version ");
    return std::string(version, strcspn(version, " "));
}

void build_compile_info()
{
    snprintf(compile_info_text,
             sizeof compile_info_text,
             "GTK+ %d.%d.%d, %s%s, %s%s, %s%s",
             gtk_get_major_version(),
             gtk_get_minor_version(),
             gtk_get_micro_version(),
             "with libpcap ",
             libpcap_version().c_str(),
             "without libz",
             "",
             "without SNMP",
             "");
}

void replace_text(char **field, const char *value)
{
    g_free(*field);
    *field = g_strdup(value);
}

int height_option(const char *value)
{
    int height = atoi(value);
    return height < 0 ? 0 : height;
}

void take_first_interface()
{
    int err_kind = 0;
    char errbuf[256] = "";
    GList *interfaces = util_interface_list(&err_kind, errbuf);
    if (!interfaces) {
        if (err_kind == 0)
            fprintf(stderr, "%s: Can't get list of interfaces: %s\n", program_name(), errbuf);
        else
            fprintf(stderr, "%s: There are no interfaces on which a capture can be done\n", program_name());
        exit(2);
    }
    replace_text(&cf.interface, static_cast<const char *>(interfaces->data));
    util_interface_list_free(interfaces);
}

void style_sheet_error_cb(GtkCssProvider *, GtkCssSection *section, GError *error, gpointer)
{
    g_warning("%s line %u: %s", style_sheet_path, gtk_css_section_get_start_line(section) + 1, error->message);
}

// ~/.orvandel/gtk.css, at user priority; a missing file is no error.
void load_style_sheet()
{
    style_sheet_path = util_user_file_path("gtk.css");
    if (!g_file_test(style_sheet_path, G_FILE_TEST_EXISTS))
        return;
    GtkCssProvider *provider = gtk_css_provider_new();
    g_signal_connect(provider, "parsing-error", G_CALLBACK(style_sheet_error_cb), nullptr);
    GError *error = nullptr;
    if (!gtk_css_provider_load_from_path(provider, style_sheet_path, &error)) {
        // Syntax errors were reported line by line; say what else went wrong.
        if (error && error->domain != GTK_CSS_PROVIDER_ERROR)
            g_warning("%s: %s", style_sheet_path, error->message);
        g_clear_error(&error);
    }
    gtk_style_context_add_provider_for_screen(
        gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_USER);
    g_object_unref(provider);
}

void load_fonts()
{
    medium_font = font_load(medium_font_name);
    if (!medium_font) {
        fprintf(stderr, "orvandel: Error font %s not found (use -m option)\n", medium_font_name);
        exit(1);
    }
    bold_font = font_load(bold_font_name);
    if (!bold_font) {
        fprintf(stderr, "orvandel: Error font %s not found (use -b option)\n", bold_font_name);
        exit(1);
    }
}

// -r with its read filter -R: a filter that does not compile is shown and nothing is opened.
void open_command_line_file(const startup_settings &settings)
{
    dfilter_program *read_filter = nullptr;
    if (settings.read_filter_text && dfilter_build(settings.read_filter_text, &read_filter) != 0) {
        message_box(MESSAGE_BOX_WARNING, nullptr, "%s", dfilter_error_text);
        return;
    }
    if (file_open(settings.read_file, FALSE, &cf) != 0) {
        dfilter_release(read_filter);
        cf.read_filter = nullptr;
        return;
    }
    cf.read_filter = read_filter;
    file_read_all(&cf);
    char *directory = g_strdup(settings.read_file);
    if (util_dir_name(directory)) {
        g_free(last_open_dir);
        last_open_dir = directory;
    } else {
        g_free(directory);
    }
}

}  // namespace

void startup_print_usage()
{
    fprintf(stderr, "This is Vok %s %s, compiled with %s\n", "orvandel", ORVANDEL_VERSION, compile_info_text);
    fprintf(stderr, "%s [ -vh ] [ -kQS ] [ -b <bold font> ] [ -B <byte view height> ]\n", "orvandel");
    fprintf(stderr, "\t[ -c count ] [ -D ] [ -f <capture filter> ] [ -i interface ]\n");
    fprintf(stderr, "\t[ -m <medium font> ] [ -n ] [ -P <packet list height> ] [ -r infile ]\n");
    fprintf(stderr, "\t[ -R <read filter> ] [ -s snaplen ] [ -t <time stamp format> ]\n");
    fprintf(stderr, "\t[ -T <tree view height> ] [ -w savefile ]\n");
}

void startup_parse_options(int argc, char *argv[], startup_settings *settings)
{
    // The glibc getopt: restarted, silent, and stopping at the first non-option ("+").
    optind = 0;
    opterr = 0;
    int opt;
    while ((opt = getopt(argc, argv, option_string)) != -1) {
        switch (opt) {
        case 'b':
            replace_text(&bold_font_name, optarg);
            break;
        case 'B':
            settings->byte_view_height = height_option(optarg);
            break;
        case 'c':
            cf.count = static_cast<uint32_t>(atoi(optarg));
            break;
        case 'D':
            ip_show_dscp = FALSE;
            break;
        case 'f':
            replace_text(&cf.capture_filter_text, optarg);
            break;
        case 'h':
            startup_print_usage();
            exit(0);
        case 'i':
            replace_text(&cf.interface, optarg);
            break;
        case 'k':
            settings->start_capture = TRUE;
            break;
        case 'm':
            replace_text(&medium_font_name, optarg);
            break;
        case 'n':
            name_resolution = FALSE;
            break;
        case 'P':
            settings->packet_list_height = height_option(optarg);
            break;
        case 'Q':
            capture_quit_after = TRUE;
            settings->start_capture = TRUE;
            break;
        case 'r':
            replace_text(&settings->read_file, optarg);
            break;
        case 'R':
            settings->read_filter_text = optarg;
            break;
        case 'S':
            capture_sync_mode = TRUE;
            break;
        case 's':
            cf.snapshot_length = static_cast<uint32_t>(atoi(optarg));
            break;
        case 't':
            if (strcmp(optarg, "r") == 0) {
                time_display = TIME_RELATIVE;
            } else if (strcmp(optarg, "a") == 0) {
                time_display = TIME_ABSOLUTE;
            } else if (strcmp(optarg, "d") == 0) {
                time_display = TIME_DELTA;
            } else {
                fprintf(stderr, "orvandel: Invalid time stamp type \"%s\"\n", optarg);
                fprintf(stderr, "It must be \"r\" for relative, \"a\" for absolute,\n");
                fprintf(stderr, "or \"d\" for delta.\n");
                exit(1);
            }
            break;
        case 'T':
            settings->tree_view_height = height_option(optarg);
            break;
        case 'v':
            printf("%s %s, with %s\n", "orvandel", ORVANDEL_VERSION, compile_info_text);
            exit(0);
        case 'w':
            replace_text(&settings->save_file, optarg);
            break;
        case 'W':
            cf.save_file_fd = atoi(optarg);
            break;
        default:  // a letter outside the table, or one without its argument
            settings->usage = TRUE;
            break;
        }
    }
}

uint32_t startup_snapshot_length(uint32_t requested)
{
    return capture_clamp_snapshot_length(requested);
}

void orvandel_start(int argc, char *argv[])
{
    const char *program_path = argc > 0 && argv[0] ? argv[0] : "orvandel";
    capture_child_mode = strcmp(util_base_name(program_path), "orvandel-capture") == 0;

    // The registry dump needs no display and reads nothing else.
    if (argc >= 2 && strcmp(argv[1], "-G") == 0) {
        packet_startup();
        proto_dump_registry();
        fflush(stdout);
        exit(0);
    }

    // GTK's own options leave the argument list now; the display is opened only once the options
    // that need none (-h, -v, errors) have had their say.
    gtk_parse_args(&argc, &argv);
    char *prefs_error_path = nullptr;
    preferences *prefs = prefs_read(&prefs_error_path);
    int prefs_error = prefs_error_path ? errno : 0;

    capture_file_reset(&cf);
    build_compile_info();

    startup_settings settings;
    startup_parse_options(argc, argv, &settings);
    if (settings.usage)
        startup_print_usage();

    if (settings.start_capture && !cf.interface)
        take_first_interface();
    if (capture_child_mode && cf.save_file_fd == -1) {
        fprintf(stderr, "%s: \"-W\" flag not specified\n", "orvandel-capture");
        exit(1);
    }

    column_table_build(&cf.columns);
    cf.snapshot_length = startup_snapshot_length(cf.snapshot_length);

    // The capture child shows no window, so it needs no display: it captures and ends.
    if (capture_child_mode) {
        packet_startup();
        exit(capture_run() ? 0 : 1);
    }

    // Only real displays: the Broadway backend would leave a directory in the home directory on failure.
    gdk_set_allowed_backends("wayland,x11");
    if (!gtk_init_check(&argc, &argv)) {
        fprintf(stderr, "%s: cannot open display\n", program_name());
        exit(1);
    }
    load_style_sheet();
    load_fonts();
    main_window_create(settings.packet_list_height, settings.tree_view_height, settings.byte_view_height, prefs);
    packet_startup();

    gtk_widget_show_all(main_window_widget);
    menus_set_file_open(FALSE);
    cf.color_filters = color_filters_init();
    if (settings.read_file)
        open_command_line_file(settings);
    if (quit_requested)
        orvandel_exit(0);
    if (prefs_error_path)
        message_box(MESSAGE_BOX_WARNING,
                    nullptr,
                    "Could not open preferences file\n\"%s\": %s.",
                    prefs_error_path,
                    g_strerror(prefs_error));

    // Open and Start stay usable whatever becomes of a capture asked for with -k or -Q: a running
    // capture marks them itself.
    menus_set_capturing(FALSE);
    g_free(settings.read_file);
    if (settings.start_capture)
        capture_start(settings.save_file);  // takes the name over
    else
        g_free(settings.save_file);
    if (quit_requested)
        orvandel_exit(0);
}

void orvandel_main(int argc, char *argv[])
{
    orvandel_start(argc, argv);
    gtk_main();
    orvandel_exit(0);
}

void orvandel_exit(int status)
{
    packet_shutdown();
    g_free(style_sheet_path);
    style_sheet_path = nullptr;
    gui_destroy_exit_windows();
    exit(status);
}

void gui_destroy_exit_windows()
{
    // Each window's weak pointer clears its entry when it goes.
    for (GtkWidget *window : exit_windows) {
        if (window)
            gtk_widget_destroy(window);
    }
}

void ui_exit_program(int status)
{
    orvandel_exit(status);
}

void quit_menu_cb(GtkWidget *, gpointer, guint)
{
    // A running operation stops at its next step and closes the file as it ends.
    file_close(&cf);
    quit_requested = true;
    if (gtk_main_level() > 0)
        gtk_main_quit();
}

void gui_destroy_at_exit(GtkWidget *window)
{
    exit_windows.push_front(window);
    g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer *>(&exit_windows.front()));
}
