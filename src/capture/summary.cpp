// Collecting the capture summary from cf and its frame list.
#include "summary.h"

#include "file.h"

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
        summary->start_time = summary->stop_time =
            summary_time_seconds(cf.first_frame->abs_secs, cf.first_frame->abs_usecs);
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
