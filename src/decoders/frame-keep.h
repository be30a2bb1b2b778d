// What a frame's first decode found, kept with the frame so that every later decode of it (selecting,
// printing, the second decode under a read filter) shows the same: one record per decoder and
// offset, since one frame can carry a protocol twice (a packet quoted inside another).
#pragma once

#include <deque>
#include <utility>

#include "packet.h"

template <class Record>
class frame_keep {
public:
    // The record the frame keeps for the protocol at offset, or null.
    const Record *find(frame_data *fd, int proto, int offset) const
    {
        frame_proto_data *data = frame_get_proto_data(fd, proto);
        for (auto *e = data ? static_cast<const entry *>(data->proto_data) : nullptr; e; e = e->next)
            if (e->offset == offset)
                return &e->record;
        return nullptr;
    }
    const Record *keep(frame_data *fd, int proto, int offset, Record record)
    {
        entries_.push_back(entry{offset, std::move(record), nullptr});
        entry *kept = &entries_.back();
        if (frame_proto_data *data = frame_get_proto_data(fd, proto)) {
            kept->next = static_cast<entry *>(data->proto_data);
            data->proto_data = kept;
        } else {
            frame_add_proto_data(fd, proto, kept);
        }
        return &kept->record;
    }
    // Forgets every record: the decoder's init routine, run with the frames' lists emptied.
    void clear() { entries_.clear(); }

private:
    struct entry {
        int offset;
        Record record;
        entry *next;
    };
    std::deque<entry> entries_;
};
