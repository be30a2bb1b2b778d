// The figures the summary window shows about the open capture file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "packet.h"

// Texts point into cf and stay valid until the next change there.
struct capture_summary {
    uint64_t total_bytes;      // of the frames on the wire; a 32-bit sum would wrap on big files
    double start_time;         // earliest frame time stamp, seconds
    double stop_time;          // latest frame time stamp, seconds
    double elapsed_time;       // relative time of the frame last added to the packet list
    uint32_t displayed_count;  // frames that passed the display filter
    uint32_t packet_count;
    const char *file_name;
    int64_t file_size;
    int file_type;  // KVN_FILE_*
    uint32_t snapshot_length;
    uint32_t drops;
    const char *interface;       // null when unknown
    const char *display_filter;  // null when none
    const char *capture_filter;
};

void summary_collect(capture_summary *summary);
double summary_time_seconds(uint32_t seconds, uint32_t microseconds);
void summary_tally_frame(const frame_data *frame, capture_summary *summary);

// One framed group of the summary window: its title and its lines, each cut to 1,023 characters.
struct summary_group {
    const char *title;
    std::vector<std::string> lines;
};
// The window's three groups, "File", "Data" and "Capture", for the record.
std::vector<summary_group> summary_lines(const capture_summary *summary);
