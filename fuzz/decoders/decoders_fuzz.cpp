// Fuzz target: arbitrary bytes decoded as a frame of each encapsulation, every label made and the
// columns filled, then counted as a captured frame of each link layer that has a counter.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "attributes.h"
#include "column.h"
#include "tally.h"
#include "link/packet-eth.h"
#include "network/packet-ip.h"
#include "packet.h"
#include "resolv.h"

// The counters of link layers that may not be built.
void null_count_packet(const uint8_t *pd, capture_tally *tally) ORV_WEAK;
void raw_count_packet(const uint8_t *pd, capture_tally *tally) ORV_WEAK;
void clip_count_packet(const uint8_t *pd, capture_tally *tally) ORV_WEAK;
void fddi_count_packet(const uint8_t *pd, capture_tally *tally) ORV_WEAK;
void tr_count_packet(const uint8_t *pd, int offset, capture_tally *tally) ORV_WEAK;

namespace {

column_table columns;

uint32_t total(const capture_tally &tally)
{
    return tally.tcp + tally.udp + tally.icmp + tally.ospf + tally.gre + tally.netbios + tally.ipx + tally.vines +
           tally.other;
}

void start_once()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    name_resolution = 0;  // no look-ups from a fuzzer
    proto_setup();
    static column_format_entry entries[] = {
        {const_cast<char *>("Protocol"), const_cast<char *>("%p")},
        {const_cast<char *>("Info"), const_cast<char *>("%i")},
        {const_cast<char *>("Source"), const_cast<char *>("%s")},
        {const_cast<char *>("Destination"), const_cast<char *>("%d")},
        {const_cast<char *>("Source port"), const_cast<char *>("%S")},
        {const_cast<char *>("Destination port"), const_cast<char *>("%D")},
    };
    static GList *list = nullptr;
    for (auto &entry : entries)
        list = g_list_append(list, &entry);
    column_attach_pref_list(&list);
    column_table_build(&columns);
}

// Makes every label the printer would show.
void make_labels(proto_node *node)
{
    for (proto_node *child = node->children; child; child = child->next) {
        const field_info *fi = proto_item_info(child);
        if (fi && fi->visible && !fi->label) {
            char label[ITEM_LABEL_LENGTH];
            label[0] = '\0';
            proto_item_label_text(fi, label);
            if (std::strlen(label) >= sizeof label)
                std::abort();
        }
        make_labels(child);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    start_once();
    if (size > 65535)
        return 0;
    // Exactly the input's bytes, so that any read past them is the sanitiser's to see.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
    if (size)
        std::memcpy(bytes.get(), data, size);
    ip_show_dscp = size % 2 == 0;
    for (int encapsulation = 0; encapsulation < KVN_NUM_ENCAP_TYPES; encapsulation++) {
        frame_data fd{};
        fd.number = 1;
        fd.captured_length = static_cast<uint32_t>(size);
        fd.wire_length = static_cast<uint32_t>(size);
        fd.encapsulation = encapsulation;
        fd.columns = &columns;
        column_table_clear_texts(&columns);
        proto_labels_wanted = TRUE;
        proto_node *tree = proto_tree_new();
        packet_decode_frame(bytes.get(), &fd, tree);
        packet_fill_columns(&fd);
        make_labels(tree);
        proto_tree_release(tree);
    }
    capture_tally tally{};
    decode_state_set_lengths(static_cast<int>(size), static_cast<int>(size));
    eth_count_packet(bytes.get(), 0, &tally);
    if (total(tally) != 1)
        std::abort();
    if (tr_count_packet) {
        tally = capture_tally{};
        decode_state_set_lengths(static_cast<int>(size), static_cast<int>(size));
        tr_count_packet(bytes.get(), 0, &tally);
        if (total(tally) != 1)
            std::abort();
    }
    const link_count_packet_fn link_counters[] = {null_count_packet, raw_count_packet, clip_count_packet,
                                                  fddi_count_packet};
    for (link_count_packet_fn counter : link_counters) {
        if (!counter)
            continue;
        tally = capture_tally{};
        decode_state_set_lengths(static_cast<int>(size), static_cast<int>(size));
        counter(bytes.get(), &tally);
        if (total(tally) != 1)
            std::abort();
    }
    ip_show_dscp = TRUE;
    return 0;
}
