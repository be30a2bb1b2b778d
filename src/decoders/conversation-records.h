// The records a decoder keeps in the conversations it creates, for one pass over the frames: a
// conversation found by addresses and ports may be another decoder's, so its data is taken only when
// it is one of this decoder's records.
#pragma once

#include <deque>
#include <unordered_set>

#include "conversation.h"

template <class Record>
class conversation_records {
public:
    // A new record, which lives until clear().
    Record *add(const Record &record)
    {
        records_.push_back(record);
        Record *kept = &records_.back();
        owned_.insert(kept);
        return kept;
    }
    // The conversation's record, or null when it has none of these (or there is no conversation).
    Record *of(const conversation *conv) const
    {
        if (!conv || !owned_.count(conv->data))
            return nullptr;
        return static_cast<Record *>(conv->data);
    }
    // Forgets every record (the init routine, with the conversations forgotten too).
    void clear()
    {
        owned_.clear();
        records_.clear();
    }

private:
    std::deque<Record> records_;
    std::unordered_set<const void *> owned_;
};
