// WCCP version 1: "Here I am" with a cache's view of the hash buckets, "I see you" with the
// router's list of caches, and "Assign bucket" with the bucket-to-cache assignment.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "text-ring.h"

namespace {

constexpr uint32_t WCCP_HERE_I_AM = 7;
constexpr uint32_t WCCP_I_SEE_YOU = 8;
constexpr uint32_t WCCP_ASSIGN_BUCKET = 9;

constexpr int BUCKET_BITMAP_LENGTH = 32;
constexpr int CACHE_ENTRY_LENGTH = 44;
constexpr int BUCKET_COUNT = 256;
constexpr int BUCKETS_PER_LINE = 4;
constexpr uint8_t BUCKET_UNASSIGNED = 0xFF;
constexpr uint32_t HASH_FLAG_HISTORICAL = 0x80000000;

int proto_wccp = -1;
int hf_wccp_message_type = -1;
int hf_wccp_version = -1;
int hf_hash_revision = -1;
int hf_change_num = -1;
int hf_recvd_id = -1;
int hf_cache_ip = -1;
int ett_wccp = 0;
int ett_hash_info = 0;
int ett_hash_flags = 0;
int ett_cache_entry = 0;

const value_name wccp_type_names[] = {
    {WCCP_HERE_I_AM, "Here I am"},
    {WCCP_I_SEE_YOU, "I see you"},
    {WCCP_ASSIGN_BUCKET, "Assign bucket"},
    {0, nullptr},
};

const value_name wccp_version_names[] = {
    {4, "1"},
    {0, nullptr},
};

const char *const historical_text = "Hash information is historical";
const char *const current_text = "Hash information is current";

// Every step below adds one element from r; FALSE when it was not all captured, and then the rest is
// raw data and the message ends.
bool ended_short(const frame_reader &r, proto_node *tree)
{
    packet_rest_as_data(r, tree);
    return false;
}

bool add_field(proto_node *tree, int id, frame_reader &r)
{
    return field_add(tree, id, r) ? true : ended_short(r, tree);
}

// The hash revision, the bucket bitmap (bit 0 of byte 0 is bucket 0) and the flags.
bool add_hash_information(proto_node *tree, frame_reader &r)
{
    if (!add_field(tree, hf_hash_revision, r))
        return false;
    frame_reader bitmap = r.sub(BUCKET_BITMAP_LENGTH);
    if (!bitmap.has(BUCKET_BITMAP_LENGTH))
        return ended_short(bitmap, tree);
    proto_node *item = proto_tree_add_text(tree, bitmap.offset(), BUCKET_BITMAP_LENGTH, "Hash information");
    proto_node *hash_tree = proto_item_make_subtree(item, ett_hash_info);
    for (int bucket = 0; bucket < BUCKET_COUNT;) {
        uint8_t bits = *bitmap.u8();
        for (int bit = 0; bit < 8; bit++, bucket++)
            proto_tree_add_text(
                hash_tree, bitmap.last(), 1, "Bucket %3d: %s", bucket, bits & (1 << bit) ? "Assigned" : "Not Assigned");
    }
    std::optional<uint32_t> flags = r.be32();
    if (!flags)
        return ended_short(r, tree);
    const char *text = *flags & HASH_FLAG_HISTORICAL ? historical_text : current_text;
    proto_node *flags_item = proto_tree_add_text(tree, r.last(), 4, "Flags: 0x%08X (%s)", *flags, text);
    proto_node *flags_tree = proto_item_make_subtree(flags_item, ett_hash_flags);
    proto_tree_add_text(flags_tree,
                        r.last(),
                        4,
                        "%s",
                        packet_bits_bool_text(*flags, HASH_FLAG_HISTORICAL, 32, historical_text, current_text));
    return true;
}

// The router's list of caches: as many as the count says and the captured bytes hold.
void add_cache_list(proto_node *tree, frame_reader &r)
{
    field_read count = field_add_text(tree, r, 4, "Number of Web Caches: %u");
    if (!count) {
        ended_short(r, tree);
        return;
    }
    for (uint32_t i = 0; i < count.value; i++) {
        frame_reader entry = r.sub(CACHE_ENTRY_LENGTH);
        if (!entry.has(CACHE_ENTRY_LENGTH)) {
            ended_short(entry, tree);
            return;
        }
        proto_node *item = proto_tree_add_text(tree, entry.offset(), CACHE_ENTRY_LENGTH, "Web-Cache List Entry(%u)", i);
        proto_node *entry_tree = proto_item_make_subtree(item, ett_cache_entry);
        field_add(entry_tree, hf_cache_ip, entry);
        add_hash_information(entry_tree, entry);
    }
}

const char *bucket_text(uint8_t cache)
{
    if (cache == BUCKET_UNASSIGNED)
        return "Unassigned";
    // Four texts of one line are used together.
    static text_ring<BUCKETS_PER_LINE, 4> ring;
    char *text = ring.next();
    g_snprintf(text, ring.size, "%u", cache);
    return text;
}

// The caches' addresses, then which cache serves each bucket, four buckets a line.
void add_assignment(proto_node *tree, frame_reader &r)
{
    field_read count = field_add_text(tree, r, 4, "Number of Web Caches: %u");
    if (!count) {
        ended_short(r, tree);
        return;
    }
    for (uint32_t i = 0; i < count.value; i++) {
        const uint8_t *address = r.bytes(4);
        if (!address) {
            ended_short(r, tree);
            return;
        }
        proto_tree_add_ipv4_labelled(
            tree, hf_cache_ip, r.last(), 4, address, "Web Cache %u IP Address: %s", i, packet_ipv4_text(address));
    }
    for (int first = 0; first < BUCKET_COUNT; first += BUCKETS_PER_LINE) {
        const uint8_t *caches = r.bytes(BUCKETS_PER_LINE);
        if (!caches) {
            ended_short(r, tree);
            return;
        }
        proto_tree_add_text(tree,
                            r.last(),
                            BUCKETS_PER_LINE,
                            "Buckets %d - %d: %10s %10s %10s %10s",
                            first,
                            first + BUCKETS_PER_LINE - 1,
                            bucket_text(caches[0]),
                            bucket_text(caches[1]),
                            bucket_text(caches[2]),
                            bucket_text(caches[3]));
    }
}

void dissect_wccp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!packet_need_bytes(pd, offset, 4, fd, tree))
        return;
    frame_reader r(pd, offset);
    uint32_t type = *r.peek_be32();
    packet_column_set_text(fd, COLFMT_PROTOCOL, "WCCP");
    packet_column_set_text(fd, COLFMT_INFO, packet_value_name_or(type, wccp_type_names, "Unknown WCCP message (%u)"));
    if (!tree)
        return;
    proto_node *item = proto_tree_add_item(tree, proto_wccp, offset, frame_bytes_left(offset));
    proto_node *wccp_tree = proto_item_make_subtree(item, ett_wccp);
    field_add(wccp_tree, hf_wccp_message_type, r);
    switch (type) {
    case WCCP_HERE_I_AM:
        if (add_field(wccp_tree, hf_wccp_version, r) && add_hash_information(wccp_tree, r))
            add_field(wccp_tree, hf_recvd_id, r);
        break;
    case WCCP_I_SEE_YOU:
        if (add_field(wccp_tree, hf_wccp_version, r) && add_field(wccp_tree, hf_change_num, r) &&
            add_field(wccp_tree, hf_recvd_id, r))
            add_cache_list(wccp_tree, r);
        break;
    case WCCP_ASSIGN_BUCKET:
        if (add_field(wccp_tree, hf_recvd_id, r))
            add_assignment(wccp_tree, r);
        break;
    default:
        if (add_field(wccp_tree, hf_wccp_version, r))
            dissect_data(pd, r.offset(), fd, wccp_tree);
        break;
    }
}

}  // namespace

void register_wccp()
{
    static field_reg fields[] = {
        {&hf_wccp_message_type,
         {"WCCP Message Type",
          "wccp.message",
          FT_UINT32,
          DISPLAY_DECIMAL,
          wccp_type_names,
          0,
          "The WCCP message that was sent"}},
        {&hf_wccp_version,
         {"WCCP Version", "wccp.version", FT_UINT32, DISPLAY_DECIMAL, wccp_version_names, 0, "The WCCP version"}},
        {&hf_hash_revision,
         {"Hash Revision", "wccp.hash_revision", FT_UINT32, DISPLAY_DECIMAL, nullptr, 0, "The cache hash revision"}},
        {&hf_change_num,
         {"Change Number",
          "wccp.change_num",
          FT_UINT32,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "The Web-Cache list entry change number"}},
        {&hf_recvd_id,
         {"Received ID",
          "wccp.recvd_id",
          FT_UINT32,
          DISPLAY_DECIMAL,
          nullptr,
          0,
          "The number of I_SEE_YOU's that have been sent"}},
        {&hf_cache_ip,
         {"Web Cache IP address", "wccp.cache_ip", FT_IPv4, DISPLAY_NONE, nullptr, 0, "The IP address of a Web cache"}},
    };
    static int *subtrees[] = {&ett_wccp, &ett_hash_info, &ett_hash_flags, &ett_cache_entry};
    proto_wccp = proto_declare_protocol("Web Cache Coordination Protocol", "wccp");
    proto_declare_fields(proto_wccp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_wccp()
{
    dispatch_table_add("udp.port", 2048, dissect_wccp);
}
