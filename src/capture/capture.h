// Live capture through libpcap into a save file, its statistics window, and the capture child's loop.
#pragma once

#include <pcap/pcap.h>

#include <array>
#include <cstdint>
#include <string>

#include "capture-mode.h"
#include "kelvane.h"
#include "tally.h"
#include "ui-calls.h"

// The state of one run of the capture loop.
struct capture_loop_state {
    int run;                // TRUE while capturing; Stop, closing the window and the limit clear it
    int limit;              // packet limit, 0 or less: none
    int encapsulation;      // KVN_ENCAP_* of the interface's link type
    int since_last_report;  // packets captured since the last progress report
    capture_tally tally;
    int count;           // packets captured so far
    kvn_writer *writer;  // of the save file
    int write_error;     // the first failed write of a packet (errno value or KVN_ERR_*), else 0
    pcap_t *handle;      // while capturing: a dispatch stops at the packet that ends the capture
};

// Captures into the save file (a temporary file when the name is null; the name is taken over),
// then opens and reads the result, or ends the program with -Q.
void capture_start(char *save_file);

// Runs one capture with cf's settings into cf's save file (created here unless the capture child
// was given a descriptor): TRUE when it ran and was stopped, FALSE when it could not be set up
// (the message was shown or reported).
int capture_run();

// libpcap's per-packet callback; user is the capture_loop_state.
void capture_packet_cb(u_char *user, const struct pcap_pkthdr *header, const u_char *bytes);

// The capture child's report of a set-up error on standard output: "%u;" with the text's
// length in bytes, then the text.
void capture_child_report_error(const char *text);

// "clicked" of Stop and "delete_event" of the statistics window; data is the loop state. The
// delete handler returns TRUE: the window stays until the loop ends.
void capture_stop_cb(void *widget, void *data);
int capture_delete_cb(void *widget, void *event, void *data);

// The statistics window's texts: "Count: %d", then "TCP: %d (%.1f%%)" and the like with each
// counter's share of the count.
typedef std::array<std::string, CAPTURE_WINDOW_LABELS> capture_label_texts;
capture_label_texts capture_labels(const capture_loop_state *state);

// n * 100 / total, 0.0 when total is 0.
double capture_percent(int n, int total);

// The snapshot length a capture uses: 0 means 65535, 1 to 67 become 68, and nothing above
// 65535, so no record outgrows the packet buffer.
uint32_t capture_clamp_snapshot_length(uint32_t length);
