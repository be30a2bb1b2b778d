// Live capture: libpcap set-up, the save file, the capture loop with its counters, the capture child.
#include "capture.h"

#include <fcntl.h>
#include <linux/if_packet.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <glib.h>

#include "attributes.h"
#include "decoder-entries.h"
#include "file-ops.h"
#include "file.h"
#include "packet.h"
#include "ui-calls.h"
#include "util.h"

namespace {

constexpr int READ_TIMEOUT_MS = 250;
// The kernel's buffer for packets not yet taken: at a million packets a second libpcap's default
// of 2 MiB holds a few milliseconds of traffic, less than one pass of the window's events.
constexpr int CAPTURE_BUFFER_BYTES = 64 << 20;
// Packets taken per dispatch at most, between two passes of the window's events.
constexpr int DISPATCH_BATCH = 4096;
constexpr size_t MESSAGE_SIZE = 1025;
constexpr size_t TEMP_NAME_SIZE = 129;

// The save file this module made for the running capture, so that only a file it made is removed
// (and never a device or pipe the user named).
bool save_file_made = false;
bool save_file_temporary = false;

void write_all(int fd, const char *bytes, size_t length)
{
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

// The save file's name in messages; the capture child knows only its descriptor.
std::string save_file_display_name()
{
    if (cf.save_file)
        return cf.save_file;
    return "descriptor " + std::to_string(cf.save_file_fd);
}

// Shows a message of a capture that has been set up; the capture child has no window and
// writes it to standard error.
void show_capture_message(const char *text)
{
    if (capture_child_mode) {
        std::fprintf(stderr, "orvandel-capture: %s\n", text);
        std::fflush(stderr);
    } else {
        message_box(MESSAGE_BOX_WARNING, nullptr, "%s", text);
    }
}

// The error path of a capture that could not be set up: one message, no half-made save file.
int setup_failed(pcap_t *handle, const char *text)
{
    if (cf.save_file && save_file_made)
        unlink(cf.save_file);
    g_free(cf.save_file);
    cf.save_file = nullptr;
    save_file_made = false;
    if (capture_child_mode)
        capture_child_report_error(text);
    else
        message_box(MESSAGE_BOX_WARNING, nullptr, "%s", text);
    if (handle)
        pcap_close(handle);
    return FALSE;
}

int setup_failed_format(pcap_t *handle, const char *format, ...) ORV_PRINTF(2, 3);
int setup_failed_format(pcap_t *handle, const char *format, ...)
{
    char text[MESSAGE_SIZE];
    va_list ap;
    va_start(ap, format);
    g_vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    return setup_failed(handle, text);
}

// Link layers the program has no decoder for, even when the capture-file library can save them.
bool encapsulation_decoded(int encapsulation)
{
    switch (encapsulation) {
    case KVN_ENCAP_UNKNOWN:
    case KVN_ENCAP_SLIP:
    case KVN_ENCAP_ARCNET:
    case KVN_ENCAP_ATM_RFC1483:
        return false;
    default:
        return true;
    }
}

// Creates the save file once everything else is known to work, so that a failed set-up never
// truncates a file the user named. FALSE after the error path.
int create_save_file(pcap_t *handle)
{
    int fd;
    if (cf.save_file) {
        fd = open(cf.save_file, O_RDWR | O_CREAT | O_TRUNC, 0600);
        save_file_temporary = false;
    } else {
        char name[TEMP_NAME_SIZE];
        fd = util_make_temp_file(name, sizeof name, "orvan");
        if (fd != -1)
            cf.save_file = g_strdup(name);
        save_file_temporary = true;
    }
    if (fd == -1) {
        int saved = errno;
        std::string name = cf.save_file ? cf.save_file : "";
        return setup_failed_format(handle,
                                   "The file to which the capture would be saved (\"%s\")could not be opened: %s.",
                                   name.c_str(),
                                   g_strerror(saved));
    }
    struct stat st;
    save_file_made = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    cf.save_file_fd = fd;
    return TRUE;
}

int writer_failed(pcap_t *handle, int err)
{
    std::string name = save_file_display_name();
    cf.save_file_fd = -1;
    switch (err) {
    case KVN_ERR_WRITE_INCOMPLETE:
        return setup_failed(handle,
                            "A full header couldn't be written to the file to which the capture would be saved.");
    case KVN_ERR_OPEN_FAILED:
        return setup_failed(
            handle, "The file to which the capture would be saved couldn't be created for some unknown reason.");
    default:
        if (err < 0)
            return setup_failed_format(
                handle,
                "The file to which the capture would be saved (\"%s\") could not be opened: Error %d.",
                name.c_str(),
                err);
        return setup_failed_format(handle,
                                   "The file to which the capture would be saved (\"%s\") could not be opened: %s.",
                                   name.c_str(),
                                   kvn_error_text(err));
    }
}

// Opens the libpcap writer on the save file and writes its header out at once, so that a file
// that cannot take even the header fails the set-up. A thread of the writer's own writes the file,
// so the loop seldom waits for the disk; it is flushed every second, so a save file that stops
// taking data still ends the capture within a second.
int open_writer(capture_loop_state *state, pcap_t *handle)
{
    int fd = cf.save_file_fd;
    int err = 0;
    state->writer = kvn_writer_open_fd_background(
        fd, KVN_FILE_LIBPCAP, state->encapsulation, pcap_snapshot(handle), &err);
    if (state->writer == nullptr) {
        // A refusal leaves the descriptor open; a failure after the stream was made closed it.
        if (fcntl(fd, F_GETFD) != -1)
            close(fd);
        return writer_failed(handle, err);
    }
    if (!kvn_writer_flush(state->writer, &err)) {
        kvn_writer_close(state->writer, &err);
        state->writer = nullptr;
        return writer_failed(handle, KVN_ERR_WRITE_INCOMPLETE);
    }
    return TRUE;
}

// Libpcap set-up: open the interface, install the capture filter, check the link type.
// Null after the error path.
// pcap_open_live (promiscuous, the read time-out) with a larger kernel buffer, and the same error
// texts as it gives.
pcap_t *open_live(const char *device, int snapshot_length, char *errbuf)
{
    pcap_t *p = pcap_create(device, errbuf);
    if (!p)
        return nullptr;
    int status = pcap_set_snaplen(p, snapshot_length);
    if (status >= 0)
        status = pcap_set_promisc(p, 1);
    if (status >= 0)
        status = pcap_set_timeout(p, READ_TIMEOUT_MS);
    if (status >= 0)
        status = pcap_set_buffer_size(p, CAPTURE_BUFFER_BYTES);
    if (status >= 0)
        status = pcap_activate(p);
    if (status >= 0)
        return p;
    if (status == PCAP_ERROR)
        g_snprintf(errbuf, PCAP_ERRBUF_SIZE, "%s: %.*s", device, PCAP_ERRBUF_SIZE - 3, pcap_geterr(p));
    else if (status == PCAP_ERROR_NO_SUCH_DEVICE || status == PCAP_ERROR_PERM_DENIED ||
             status == PCAP_ERROR_PROMISC_PERM_DENIED)
        g_snprintf(errbuf,
                   PCAP_ERRBUF_SIZE,
                   "%s: %s (%.*s)",
                   device,
                   pcap_statustostr(status),
                   PCAP_ERRBUF_SIZE - 6,
                   pcap_geterr(p));
    else
        g_snprintf(errbuf, PCAP_ERRBUF_SIZE, "%s: %s", device, pcap_statustostr(status));
    pcap_close(p);
    return nullptr;
}

// On the loopback device every packet passes the packet socket twice, going out and coming back
// in, and libpcap throws the outgoing copy on "lo" away. Asking the kernel not to queue it at all
// halves the work of the socket's buffer (and the contention for its lock), and the same packets
// are captured.
void ignore_loopback_outgoing(pcap_t *handle, const char *device)
{
    int fd = pcap_fileno(handle);
    if (fd < 0 || std::strcmp(device, "lo") != 0)
        return;
    int on = 1;
    // An older kernel lacks the option; libpcap's own discarding still gives the same packets.
    setsockopt(fd, SOL_PACKET, PACKET_IGNORE_OUTGOING, &on, sizeof on);
}

pcap_t *open_interface(capture_loop_state *state)
{
    if (cf.interface == nullptr || cf.interface[0] == '\0') {
        setup_failed(nullptr, "You didn't specify an interface on which to capture packets.");
        return nullptr;
    }
    char errbuf[PCAP_ERRBUF_SIZE] = "";
    int snapshot_length = static_cast<int>(capture_clamp_snapshot_length(cf.snapshot_length));
    pcap_t *handle = open_live(cf.interface, snapshot_length, errbuf);
    if (handle == nullptr) {
        // Let the dialog that started the capture go away before the message shows.
        if (!capture_child_mode)
            ui_run_pending_events();
        setup_failed_format(nullptr,
                            "The capture session could not be initiated (%s).\n"
                            "Please check to make sure you have sufficient permissions, and that\n"
                            "you have the proper interface specified.",
                            errbuf);
        return nullptr;
    }
    ignore_loopback_outgoing(handle, cf.interface);
    if (pcap_setnonblock(handle, 1, errbuf) < 0) {
        setup_failed_format(handle, "The capture session could not be initiated (%s).", errbuf);
        return nullptr;
    }

    if (cf.capture_filter_text) {
        bpf_u_int32 network = 0, netmask = 0;
        if (pcap_lookupnet(cf.interface, &network, &netmask, errbuf) < 0) {
            setup_failed_format(handle, "Can't use filter:  Couldn't obtain netmask info (%s).", errbuf);
            return nullptr;
        }
        if (pcap_compile(handle, &cf.capture_filter_program, cf.capture_filter_text, 1, netmask) < 0) {
            setup_failed_format(handle, "Unable to parse filter string (%s).", pcap_geterr(handle));
            return nullptr;
        }
        // libpcap keeps its own copy of an installed program.
        int installed = pcap_setfilter(handle, &cf.capture_filter_program);
        if (installed < 0) {
            std::string why = pcap_geterr(handle);
            pcap_freecode(&cf.capture_filter_program);
            setup_failed_format(handle, "Can't install filter (%s).", why.c_str());
            return nullptr;
        }
        pcap_freecode(&cf.capture_filter_program);
    }

    int link_type = pcap_datalink(handle);
    state->encapsulation = kvn_encapsulation_from_link_type(link_type);
    if (link_type == DLT_LINUX_SLL || link_type == DLT_LINUX_SLL2) {
        setup_failed_format(handle,
                            "Orvandel can't capture on \"%s\": it delivers Linux cooked frames, which Orvandel doesn't "
                            "decode. Capture on one network interface instead.",
                            cf.interface);
        return nullptr;
    }
    if (!encapsulation_decoded(state->encapsulation) ||
        !kvn_can_write_encapsulation(KVN_FILE_LIBPCAP, state->encapsulation)) {
        setup_failed(handle, "The network you're capturing from is of a type that Orvandel doesn't support.");
        return nullptr;
    }
    return handle;
}

void label_pointers(const capture_label_texts &texts, const char *pointers[CAPTURE_WINDOW_LABELS])
{
    for (int i = 0; i < CAPTURE_WINDOW_LABELS; i++)
        pointers[i] = texts[i].c_str();
}

void show_window(capture_loop_state *state)
{
    capture_label_texts texts = capture_labels(state);
    const char *pointers[CAPTURE_WINDOW_LABELS];
    label_pointers(texts, pointers);
    capture_window_show(pointers, state);
}

void update_window(const capture_loop_state *state)
{
    capture_label_texts texts = capture_labels(state);
    const char *pointers[CAPTURE_WINDOW_LABELS];
    label_pointers(texts, pointers);
    capture_window_set_labels(pointers);
}

void child_report_progress(capture_loop_state *state)
{
    if (state->since_last_report <= 0)
        return;
    char buf[32];
    int n = g_snprintf(buf, sizeof buf, "%d*", state->since_last_report);
    write_all(STDOUT_FILENO, buf, static_cast<size_t>(n));
    state->since_last_report = 0;
}

// A save file that stops taking data ends the capture rather than dropping packets unnoticed.
void flush_writer(capture_loop_state *state)
{
    int err = 0;
    if (!kvn_writer_flush(state->writer, &err) && state->write_error == 0) {
        state->write_error = err;
        state->run = FALSE;
    }
}

void report_close(capture_loop_state *state, int close_ok, int close_err)
{
    char text[MESSAGE_SIZE];
    if (state->write_error != 0) {
        g_snprintf(text,
                   sizeof text,
                   "The capture was stopped: a packet could not be written to the file to which the capture was "
                   "being saved (\"%s\"): %s.",
                   save_file_display_name().c_str(),
                   kvn_error_text(state->write_error));
        show_capture_message(text);
        return;
    }
    if (close_ok)
        return;
    switch (close_err) {
    case KVN_ERR_WRITE_INCOMPLETE:
        show_capture_message("Not all the data could be written to the file to which the capture was being saved.");
        break;
    case KVN_ERR_CLOSE_FAILED:
        show_capture_message(
            "The file to which the capture was being saved couldn't be closed for some unknown reason.");
        break;
    default:
        g_snprintf(text,
                   sizeof text,
                   "The file to which the capture was being saved (\"%s\") could not be closed: %s.",
                   save_file_display_name().c_str(),
                   kvn_error_text(close_err));
        show_capture_message(text);
        break;
    }
}

// Waits at most the read time-out for packets. libpcap's own time-out does not run out while no
// packet arrives at all, and the window must keep answering its Stop button meanwhile.
bool wait_for_packets(pcap_t *handle)
{
    pollfd p{};
    p.fd = pcap_get_selectable_fd(handle);
    p.events = POLLIN;
    return p.fd < 0 || poll(&p, 1, READ_TIMEOUT_MS) != 0;
}

// The capture ends with this packet: no further one of the same dispatch is taken.
void stop_dispatch(capture_loop_state *state)
{
    state->run = FALSE;
    if (state->handle)
        pcap_breakloop(state->handle);
}

void capture_loop(capture_loop_state *state, pcap_t *handle)
{
    time_t last_second = time(nullptr);
    while (state->run) {
        if (!capture_child_mode)
            ui_run_pending_events();
        if (!state->run)
            break;
        // What has come meanwhile is taken in one dispatch; the packet that ends the capture ends it.
        int got = 0;
        int before = state->count;
        if (wait_for_packets(handle))
            got = pcap_dispatch(handle, DISPATCH_BATCH, capture_packet_cb, reinterpret_cast<u_char *>(state));
        state->since_last_report += state->count - before;
        if (got == PCAP_ERROR) {
            char text[MESSAGE_SIZE];
            g_snprintf(text,
                       sizeof text,
                       "The capture was stopped: an error occurred while capturing packets (%s).",
                       pcap_geterr(handle));
            show_capture_message(text);
            break;
        }
        time_t now = time(nullptr);
        if (now != last_second) {
            last_second = now;
            if (!capture_child_mode)
                update_window(state);
            flush_writer(state);
            if (capture_child_mode)
                child_report_progress(state);
        }
    }
    // The last packets are reported too, so the parent's count is complete, and the window's counts
    // are those of the whole capture.
    if (capture_child_mode)
        child_report_progress(state);
    else
        update_window(state);
}

}  // namespace

capture_label_texts capture_labels(const capture_loop_state *state)
{
    struct row {
        const char *name;
        uint32_t value;
    };
    const capture_tally &t = state->tally;
    const row rows[CAPTURE_WINDOW_LABELS - 1] = {
        {"TCP", t.tcp},
        {"UDP", t.udp},
        {"ICMP", t.icmp},
        {"OSPF", t.ospf},
        {"GRE", t.gre},
        {"NetBIOS", t.netbios},
        {"IPX", t.ipx},
        {"VINES", t.vines},
        {"Other", t.other},
    };
    capture_label_texts texts;
    char buf[64];
    g_snprintf(buf, sizeof buf, "Count: %d", state->count);
    texts[0] = buf;
    for (int i = 0; i < CAPTURE_WINDOW_LABELS - 1; i++) {
        int value = static_cast<int>(rows[i].value);
        g_snprintf(buf, sizeof buf, "%s: %d (%.1f%%)", rows[i].name, value, capture_percent(value, state->count));
        texts[i + 1] = buf;
    }
    return texts;
}

double capture_percent(int n, int total)
{
    return total == 0 ? 0.0 : n * 100.0 / total;
}

uint32_t capture_clamp_snapshot_length(uint32_t length)
{
    if (length == 0 || length > KVN_MAX_PACKET_SIZE)
        return KVN_MAX_PACKET_SIZE;
    if (length < 68)
        return 68;
    return length;
}

void capture_child_report_error(const char *text)
{
    char head[32];
    size_t length = std::strlen(text);
    int n = g_snprintf(head, sizeof head, "%u;", static_cast<unsigned>(length));
    write_all(STDOUT_FILENO, head, static_cast<size_t>(n));
    write_all(STDOUT_FILENO, text, length);
}

void capture_stop_cb(void *, void *data)
{
    static_cast<capture_loop_state *>(data)->run = FALSE;
}

int capture_delete_cb(void *, void *, void *data)
{
    static_cast<capture_loop_state *>(data)->run = FALSE;
    return TRUE;
}

void capture_packet_cb(u_char *user, const struct pcap_pkthdr *header, const u_char *bytes)
{
    auto *state = reinterpret_cast<capture_loop_state *>(user);
    state->count++;
    if (state->limit > 0 && state->count >= state->limit)
        stop_dispatch(state);

    if (state->writer && state->write_error == 0) {
        kvn_packet_header record{};
        record.seconds = static_cast<int32_t>(header->ts.tv_sec);
        record.microseconds = static_cast<int32_t>(header->ts.tv_usec);
        record.captured_length = header->caplen;
        record.wire_length = header->len;
        record.encapsulation = state->encapsulation;
        int err = 0;
        if (!kvn_write_record(state->writer, &record, bytes, &err)) {
            state->write_error = err != 0 ? err : KVN_ERR_WRITE_INCOMPLETE;
            stop_dispatch(state);
        }
    }

    // The counters read no further than the bytes libpcap handed over.
    decode_state_set_lengths(static_cast<int>(header->len), static_cast<int>(header->caplen));
    packet_count_frame(state->encapsulation, bytes, &state->tally);
}

int capture_run()
{
    capture_loop_state state{};
    state.run = TRUE;
    state.limit = static_cast<int>(cf.count);
    save_file_made = false;

    pcap_t *handle = open_interface(&state);
    if (handle == nullptr)
        return FALSE;
    if (cf.save_file_fd < 0) {
        if (!create_save_file(handle))
            return FALSE;
        // Only now that the capture can run is the file being looked at given up.
        if (!capture_child_mode)
            file_close(&cf);
    }
    if (!open_writer(&state, handle))
        return FALSE;
    if (capture_child_mode)
        write_all(STDOUT_FILENO, "0;", 2);
    else
        show_window(&state);

    // The loop runs the window's events: a close or re-filter asked for meanwhile waits for its end.
    file_busy_begin(&cf);
    state.handle = handle;
    capture_loop(&state, handle);
    state.handle = nullptr;
    file_busy_end(&cf);

    int close_err = 0;
    int close_ok = kvn_writer_close(state.writer, &close_err);
    state.writer = nullptr;
    pcap_close(handle);
    // The window's grab goes first, so that a message about the file can be answered.
    if (!capture_child_mode)
        capture_window_destroy();
    report_close(&state, close_ok, close_err);
    cf.save_file_fd = -1;
    return TRUE;
}

void capture_start(char *save_file)
{
    // A capture closes and replaces the file a running operation walks.
    if (file_refuse_while_busy()) {
        g_free(save_file);
        return;
    }
    // Real-time updates are not built: refuse before anything is created or closed.
    if (capture_sync_mode) {
        g_free(save_file);
        message_box(MESSAGE_BOX_WARNING,
                    nullptr,
                    "%s",
                    "Updating the list of packets in real time is not supported, so the capture was not started.");
        if (capture_quit_after)
            ui_exit_program(1);
        return;
    }
    cf.save_file = save_file;
    cf.save_file_fd = -1;
    int ran = capture_run();
    if (capture_quit_after) {
        g_free(cf.save_file);
        cf.save_file = nullptr;
        ui_exit_program(ran ? 0 : 1);
        return;
    }
    if (ran && file_open(cf.save_file, save_file_temporary, &cf) == 0) {
        cf.read_filter = nullptr;
        file_read_all(&cf);
    }
    g_free(cf.save_file);
    cf.save_file = nullptr;
}
