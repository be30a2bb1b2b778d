// Reader of the ISDN traces written by the I4B ISDN driver.
#include <glib.h>

#include "record-read.h"

namespace {

constexpr size_t HEADER_SIZE = 32;
constexpr uint32_t MAX_TRUNCATION = 2048;

enum : uint32_t {
    CHANNEL_D = 1,
    CHANNEL_B1 = 2,
    CHANNEL_B2 = 3,
};

enum class v120_guess {
    undecided,
    no,
    yes
};

struct i4b_state {
    bool swapped;  // written on a machine of the other byte order
    v120_guess b_channel[2];
};

// The header's eight words, in the byte order of the machine that wrote them.
struct i4b_header {
    uint32_t length, unit, type, direction, truncation, count, seconds, microseconds;
};

i4b_header decode_header(const std::array<uint8_t, HEADER_SIZE> &raw, bool swapped)
{
    uint32_t w[8];
    std::memcpy(w, raw.data(), sizeof w);
    if (swapped)
        for (uint32_t &v : w)
            v = GUINT32_SWAP_LE_BE(v);
    return {w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]};
}

bool plausible(const i4b_header &h)
{
    return h.length >= 3 && h.unit <= 4 && h.type <= 4 && h.direction <= 2 && h.truncation <= MAX_TRUNCATION;
}

int64_t kvn_i4b_read(kvn_reader *reader, int *err)
{
    auto *state = static_cast<i4b_state *>(reader->priv);

    std::array<uint8_t, HEADER_SIZE> raw;
    int got = kvn_hook_read(reader->stream, raw.data(), raw.size(), err, true);
    if (got <= 0)
        return got;
    reader->data_offset += HEADER_SIZE;
    const i4b_header h = decode_header(raw, state->swapped);

    // The length counts the header; shorter would give a negative data
    // length, longer than any frame would misalign the rest of the file.
    if (h.length < HEADER_SIZE || h.length - HEADER_SIZE > KVN_MAX_PACKET_SIZE) {
        g_message("i4b: record length %u is not valid", h.length);
        *err = KVN_ERR_INVALID_RECORD;
        return -1;
    }
    const uint32_t data_length = h.length - HEADER_SIZE;
    if (data_length == 0)
        return 0;

    kvn_packet_header *ph = &reader->current_header;
    ph->captured_length = data_length;
    ph->wire_length = data_length;
    kvn_set_time(ph, h.seconds, h.microseconds);
    // One value for both views of the direction: the LAPD decoder tests
    // the whole word, the V.120 decoder its bit 7.
    kvn_pseudo_set_isdn_from_network(&ph->pseudo_header, h.direction != 0 ? 0x80 : 0);

    const int64_t record_offset = reader->data_offset;
    if (!kvn_read_record_data(reader, data_length, err))
        return -1;
    const uint8_t *data = buffer_start_ptr(&reader->frame_buffer);
    reader->data_offset += data_length;

    switch (h.type) {
    case CHANNEL_D:
        ph->encapsulation = KVN_ENCAP_LAPD;
        break;
    case CHANNEL_B1:
    case CHANNEL_B2: {
        // A B channel's first record tells whether it carries V.120.
        v120_guess &guess = state->b_channel[h.type - CHANNEL_B1];
        if (guess == v120_guess::undecided) {
            const bool v120 = data_length >= 3 && data[0] == 0x08 && data[1] == 0x01 && data[2] == 0x7F;
            guess = v120 ? v120_guess::yes : v120_guess::no;
        }
        ph->encapsulation = guess == v120_guess::yes ? KVN_ENCAP_V120 : KVN_ENCAP_NULL;
        break;
    }
    default:
        ph->encapsulation = KVN_ENCAP_NULL;
        break;
    }
    return record_offset;
}

}  // namespace

int kvn_i4b_probe(kvn_reader *reader, int *err)
{
    if (!kvn_seek(reader->stream, 0, SEEK_SET, err))
        return -1;
    std::array<uint8_t, HEADER_SIZE> raw;
    int got = kvn_probe_read(reader->stream, raw.data(), raw.size(), err);
    if (got <= 0)
        return got;

    bool swapped;
    if (plausible(decode_header(raw, false)))
        swapped = false;
    else if (plausible(decode_header(raw, true)))
        swapped = true;
    else
        return 0;

    if (!kvn_seek(reader->stream, 0, SEEK_SET, err))
        return -1;
    reader->data_offset = 0;
    reader->file_type = KVN_FILE_I4B;
    reader->read = kvn_i4b_read;
    reader->close = kvn_close_priv;
    reader->snapshot_length = MAX_TRUNCATION;
    reader->encapsulation = KVN_ENCAP_PER_PACKET;
    auto *state = g_new0(i4b_state, 1);
    state->swapped = swapped;
    state->b_channel[0] = state->b_channel[1] = v120_guess::undecided;
    reader->priv = state;
    return 1;
}
