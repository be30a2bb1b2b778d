// Collecting the capture summary from cf and its frame list.
#include "summary.h"

#include <cinttypes>
#include <cstdarg>

#include <glib.h>

#include "attributes.h"
#include "file.h"
#include "kelvane.h"

double summary_time_seconds(uint32_t seconds, uint32_t microseconds)
{
    return static_cast<double>(seconds) + static_cast<double>(microseconds) / 1000000.0;
}

void summary_tally_frame(const frame_data *frame, capture_summary *summary)
{
    double t = summary_time_seconds(frame->abs_secs, frame->abs_usecs);
    if (!(t >= summary->start_time))
        summary->start_time = t;
    if (t > summary->stop_time)
        summary->stop_time = t;
    summary->total_bytes += frame->wire_length;
    if (frame_passed_display_filter(frame))
        summary->displayed_count++;
}

void summary_collect(capture_summary *summary)
{
    summary->total_bytes = 0;
    summary->displayed_count = 0;
    summary->start_time = 0.0;
    summary->stop_time = 0.0;
    // The frames there are: with no file open cf's count is the packet limit of the next capture.
    uint32_t frames = 0;
    if (cf.first_frame) {
        summary->start_time = summary->stop_time = summary_time_seconds(cf.first_frame->abs_secs,
                                                                        cf.first_frame->abs_usecs);
        for (const frame_data *fd = cf.first_frame; fd; fd = fd->next, frames++)
            summary_tally_frame(fd, summary);
    }
    summary->file_name = cf.file_name;
    summary->file_size = cf.file_size;
    summary->file_type = cf.file_type;
    summary->snapshot_length = cf.snapshot_length;
    summary->elapsed_time = summary_time_seconds(cf.elapsed_secs, cf.elapsed_usecs);
    summary->packet_count = frames;
    summary->drops = cf.drops;
    summary->interface = cf.interface;
    summary->display_filter = cf.display_filter_text;
    summary->capture_filter = cf.capture_filter_text;
}

namespace {

// Every line is cut to what a buffer of 1,024 bytes holds.
void add_line(std::vector<std::string> &lines, const char *format, ...) ORV_PRINTF(2, 3);
void add_line(std::vector<std::string> &lines, const char *format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    g_vsnprintf(line, sizeof line, format, args);
    va_end(args);
    lines.emplace_back(line);
}

}  // namespace

std::vector<summary_group> summary_lines(const capture_summary *s)
{
    double span = s->stop_time - s->start_time;
    std::vector<summary_group> groups = {{"File", {}}, {"Data", {}}, {"Capture", {}}};

    std::vector<std::string> &file = groups[0].lines;
    add_line(file, "Name: %s", s->file_name ? s->file_name : "");
    add_line(file, "Length: %" PRId64, s->file_size);
    const char *format_name = kvn_file_type_name(s->file_type);
    add_line(file, "Format: %s", format_name ? format_name : "");
    add_line(file, "Snapshot length: %u", s->snapshot_length);

    std::vector<std::string> &data = groups[1].lines;
    add_line(data, "Elapsed time: %.3f seconds", s->elapsed_time);
    add_line(data, "Between first and last packet: %.3f seconds", span);
    add_line(data, "Packet count: %u", s->packet_count);
    add_line(data, "Filtered packet count: %u", s->displayed_count);
    if (span > 0)
        add_line(data, "Avg. packets/sec: %.3f", s->packet_count / span);
    add_line(data, "Dropped packets: %u", s->drops);
    add_line(data, "Bytes of traffic: %" PRIu64, s->total_bytes);
    if (span > 0)
        add_line(data, "Avg. bytes/sec: %.3f", static_cast<double>(s->total_bytes) / span);

    std::vector<std::string> &capture = groups[2].lines;
    if (s->interface)
        add_line(capture, "Interface: %s", s->interface);
    else
        add_line(capture, "Interface: unknown");
    if (s->display_filter)
        add_line(capture, "Display filter: %s", s->display_filter);
    else
        add_line(capture, "Display filter: none");
    if (s->capture_filter && s->capture_filter[0])
        add_line(capture, "Capture filter: %s", s->capture_filter);
    else
        add_line(capture, "Capture filter: none");
    return groups;
}
