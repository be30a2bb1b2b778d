// A libpcap file of Ethernet frames written through our own writer, for the fixture generators.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "kelvane.h"

struct capture_writer {
    const char *program;  // names the writer in its error messages
    kvn_writer *w = nullptr;
    uint64_t time_us = 0;
    unsigned long frames = 0;

    explicit capture_writer(const char *program_name) : program(program_name) {}

    bool open(const char *path, uint64_t start_us)
    {
        int err = 0;
        w = kvn_writer_open(path, KVN_FILE_LIBPCAP, KVN_ENCAP_ETHER, 65535, &err);
        if (!w) {
            fprintf(stderr, "%s: %s: %s\n", program, path, kvn_error_text(err));
            return false;
        }
        time_us = start_us;
        return true;
    }

    // Writes a frame after the given pause, keeping at most captured bytes of it.
    bool put(const std::vector<uint8_t> &frame, uint64_t after_us, size_t captured = SIZE_MAX)
    {
        time_us += after_us;
        kvn_packet_header h{};
        h.seconds = static_cast<int32_t>(time_us / 1000000);
        h.microseconds = static_cast<int32_t>(time_us % 1000000);
        h.wire_length = static_cast<uint32_t>(frame.size());
        h.captured_length = static_cast<uint32_t>(captured < frame.size() ? captured : frame.size());
        h.encapsulation = KVN_ENCAP_ETHER;
        int err = 0;
        if (!kvn_write_record(w, &h, frame.data(), &err)) {
            fprintf(stderr, "%s: %s\n", program, kvn_error_text(err));
            return false;
        }
        frames++;
        return true;
    }

    bool close()
    {
        int err = 0;
        if (!kvn_writer_close(w, &err)) {
            fprintf(stderr, "%s: %s\n", program, kvn_error_text(err));
            return false;
        }
        return true;
    }
};
