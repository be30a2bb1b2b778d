// The protocol tree: adding items with their values and labels, generated labels, and searches.
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <new>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#define ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define ARENA_POISON(p, n) ((void)(p), (void)(n))
#define ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#include "frame-bytes.h"
#include "orv-assert.h"
#include "proto.h"
#include "resolv.h"
#include "text-format.h"

namespace {

// Items that reach past the captured bytes of the frame being decoded are cut to them.
void clip_to_frame(int start, int *length)
{
    if (*length < 0)
        *length = 0;
    int frame_length = frame_bytes_current_length();
    if (frame_length < 0)
        return;
    if (start < 0 || start >= frame_length)
        *length = 0;
    else if (*length > frame_length - start)
        *length = frame_length - start;
}

// A node and its item in one record. Reading a file builds and releases a tree for every frame: a
// tree's records, labels and copied values are taken in turn from blocks of its own, and releasing
// the tree gives its blocks back at once, without a walk or a call for each item. An item's label
// takes only the room it needs, after the records before it.
struct tree_arena;

struct tree_record {
    GNode node;
    field_info info;
    GNode *last_child;  // so that appending does not walk the children
    // In a tree that keeps only some fields: the record that stands in for the items not kept under
    // this one, and, in such a stand-in, the item it stands in under.
    tree_record *stand_in;
    GNode *host;
    tree_arena *arena;      // the tree's, where what goes under this item is taken from
    uint16_t label_length;  // of the label, once it has one
};

// A block of a tree's records, labels and values, chained to the tree's other blocks.
struct tree_block {
    tree_block *next;
};

// The blocks of one tree: it lives at the start of the tree's first block, the root's record after it.
struct tree_arena {
    tree_block *blocks;  // the one in use first
    char *next;          // its first free byte
    char *end;
    void *large;  // values too big for a block, each allocated alone: a chain through their first word
};

constexpr size_t block_size = 32 * 1024;
constexpr size_t arena_align = 8;         // enough for every member of a record and every value copied
constexpr size_t large_value = 4 * 1024;  // values larger than this are allocated alone

constexpr size_t rounded(size_t n)
{
    return (n + arena_align - 1) & ~(arena_align - 1);
}

constexpr size_t block_header = rounded(sizeof(tree_block));
static_assert(rounded(sizeof(tree_arena)) + rounded(sizeof(tree_record)) + ITEM_LABEL_LENGTH <
              block_size - block_header);

// Blocks given back, kept for the next trees (the last given back, still in the cache, first).
// Under AddressSanitizer a block given back is poisoned past its link, so that a stale item pointer
// still faults, and what is taken from it is unpoisoned as it is taken.
tree_block *free_blocks = nullptr;

tree_block *take_block()
{
    tree_block *b = free_blocks;
    if (b) {
        free_blocks = b->next;
    } else {
        b = static_cast<tree_block *>(::operator new(block_size));
        ARENA_POISON(reinterpret_cast<char *>(b) + block_header, block_size - block_header);
    }
    return b;
}

// The tree goes on in a block more.
void arena_add_block(tree_arena *a)
{
    tree_block *b = take_block();
    b->next = a->blocks;
    a->blocks = b;
    a->next = reinterpret_cast<char *>(b) + block_header;
    a->end = reinterpret_cast<char *>(b) + block_size;
}

// The tree's next n free bytes (at most what a block holds past its header), not yet taken.
inline char *arena_room(tree_arena *a, size_t n)
{
    if (static_cast<size_t>(a->end - a->next) < n) [[unlikely]]
        arena_add_block(a);
    return a->next;
}

inline void *arena_take(tree_arena *a, size_t n)
{
    n = rounded(n);
    char *p = arena_room(a, n);
    a->next = p + n;
    ARENA_UNPOISON(p, n);
    return p;
}

// Room for a value's copy of n bytes, freed with the tree.
void *arena_take_value(tree_arena *a, size_t n)
{
    if (n <= large_value)
        return arena_take(a, n);
    auto *chunk = static_cast<void **>(g_malloc(sizeof(void *) + n));
    chunk[0] = a->large;
    a->large = chunk;
    return chunk + 1;
}

void arena_release(tree_arena *a)
{
    for (void *chunk = a->large; chunk;) {
        void *next = *static_cast<void **>(chunk);
        g_free(chunk);
        chunk = next;
    }
    // The arena lives in the last block of the chain: it is read before any block is given back.
    tree_block *b = a->blocks;
    while (b) {
        tree_block *next = b->next;
        ARENA_POISON(reinterpret_cast<char *>(b) + block_header, block_size - block_header);
        b->next = free_blocks;
        free_blocks = b;
        b = next;
    }
}

// A new record of the tree, every member cleared (member by member: a memset of the record is a
// slow string store on every item).
inline tree_record *take_record(tree_arena *a)
{
    auto *r = static_cast<tree_record *>(arena_take(a, sizeof(tree_record)));
    r->node = GNode{nullptr, nullptr, nullptr, nullptr, nullptr};
    r->info.hfinfo = nullptr;
    r->info.start = r->info.length = r->info.subtree = r->info.visible = 0;
    r->info.label = nullptr;
    std::memset(&r->info.value, 0, sizeof r->info.value);
    r->last_child = nullptr;
    r->stand_in = nullptr;
    r->host = nullptr;
    r->arena = a;
    r->label_length = 0;
    return r;
}

tree_record *record_of(GNode *node)
{
    return reinterpret_cast<tree_record *>(reinterpret_cast<char *>(node) - offsetof(tree_record, node));
}

tree_record *record_of(field_info *fi)
{
    return reinterpret_cast<tree_record *>(reinterpret_cast<char *>(fi) - offsetof(tree_record, info));
}

const tree_record *record_of(const field_info *fi)
{
    return reinterpret_cast<const tree_record *>(reinterpret_cast<const char *>(fi) - offsetof(tree_record, info));
}

// The length of a text formatted into size bytes, from what the formatter returned.
size_t formatted_length(int n, const char *buf, size_t size)
{
    if (n < 0)
        return strnlen(buf, size - 1);
    return static_cast<size_t>(n) < size - 1 ? static_cast<size_t>(n) : size - 1;
}

// Formats the item's label into its record, and keeps its length, so that printing it needs no
// search for its end.
void set_label(field_info *fi, const char *format, va_list ap) ORV_PRINTF(2, 0);
void set_label(field_info *fi, const char *format, va_list ap)
{
    tree_record *r = record_of(fi);
    tree_arena *a = r->arena;
    // Formatted into the tree's free bytes, then only the label's own length is taken.
    char *label = arena_room(a, ITEM_LABEL_LENGTH);
    ARENA_UNPOISON(label, ITEM_LABEL_LENGTH);
    int n = text_vformat(label, ITEM_LABEL_LENGTH, format, ap);
    size_t length = formatted_length(n, label, ITEM_LABEL_LENGTH);
    length = packet_escape_controls_length(label, ITEM_LABEL_LENGTH, length);
    size_t taken = rounded(length + 1);
    a->next = label + taken;
    ARENA_POISON(label + taken, ITEM_LABEL_LENGTH - taken);
    r->label_length = static_cast<uint16_t>(length);
    fi->label = label;
}

const proto_field_set *kept_fields = nullptr;
bool dropping_protocols = false;
bool missed_kept_field = false;

// An add without a tree: in a tree that drops protocols, one of the set's fields may be lost so.
inline void note_add_without_tree(int id)
{
    if (kept_fields && kept_fields->has(id))
        missed_kept_field = true;
}

proto_node *stand_in_under(tree_record *host, struct hfinfo *hf, int start, int length);

// The most common add of a filter's tree: a field it does not test, under an item (not at the top
// level), of a value that is always there (a number, or none). The stand-in is given back at once,
// without looking the field up; null when the add must go the whole way.
inline proto_node *quick_stand_in(proto_node *tree, int id, int start, int length)
{
    if (!kept_fields || kept_fields->has(id))
        return nullptr;
    tree_record *parent = record_of(tree);
    if (parent->host)
        parent = record_of(parent->host);
    else if (!parent->node.data)
        return nullptr;
    // Looked up each time: the registry may be built again (a record kept would then be stale).
    return stand_in_under(parent, proto_field_record(proto_text_field_id), start, length);
}

// The item given back for one that is not kept: one per host, whatever is added through it.
proto_node *stand_in_under(tree_record *host, struct hfinfo *hf, int start, int length)
{
    tree_record *s = host->stand_in;
    if (!s) {
        s = take_record(host->arena);
        s->host = &host->node;
        s->node.data = &s->info;
        host->stand_in = s;
    }
    s->info.hfinfo = hf;
    s->info.start = start;
    s->info.length = length < 0 ? 0 : length;
    return &s->node;
}

// In a tree that keeps only some fields, or under a stand-in: the stand-in that an item of hf is not
// kept under, or null when the item is made, under *tree (which may be moved to the item a stand-in
// stands in under).
[[gnu::cold]] proto_node *stand_in_for(proto_node **tree, struct hfinfo *hf, int start, int length)
{
    tree_record *parent = record_of(*tree);
    // Under the stand-in of a protocol left out (one at the top level): nothing is kept there, and a
    // field of the set found there is missed.
    bool left_out = false;
    if (parent->host) {
        *tree = parent->host;
        parent = record_of(*tree);
        left_out = !(*tree)->data;
    }
    if (!kept_fields)
        return nullptr;
    bool kept = kept_fields->has(hf->id);
    if (left_out) {
        missed_kept_field = missed_kept_field || kept;
        return stand_in_under(parent, hf, start, length);
    }
    // A protocol left out still gets an item to build under, so that its decoder goes the way it
    // goes with a tree: one that decides by its own subtree what else it decodes (and adds at the
    // top level) decodes that as well.
    if (!kept && ((*tree)->data || (dropping_protocols && hf->parent == -1)))
        return stand_in_under(parent, hf, start, length);
    return nullptr;
}

// A new item under tree, *out its field_info; or, in a tree that does not keep the field, the
// stand-in under the nearest kept item, *out null (then no value or label is stored).
proto_node *new_item(proto_node *tree, struct hfinfo *hf, int start, int length, int hidden, field_info **out)
{
    if (kept_fields || record_of(tree)->host) [[unlikely]] {
        if (proto_node *stand_in = stand_in_for(&tree, hf, start, length)) {
            *out = nullptr;
            return stand_in;
        }
    }
    tree_record *parent = record_of(tree);
    tree_record *r = take_record(parent->arena);
    clip_to_frame(start, &length);
    field_info *fi = &r->info;
    fi->hfinfo = hf;
    fi->start = start;
    fi->length = length;
    fi->visible = proto_labels_wanted && !hidden;
    GNode *node = &r->node;
    GNode *last = parent->last_child;
    *node = GNode{fi, nullptr, last, tree, nullptr};
    if (last)
        last->next = node;
    else
        tree->children = node;
    parent->last_child = node;
    *out = fi;
    return node;
}

// Whether a field of the type is given its value through a pointer (an integer 0 being a null one).
bool holds_pointer(int type)
{
    switch (type) {
    case FT_ETHER:
    case FT_IPv6:
    case FT_BYTES:
    case FT_STRING:
    case FT_ABSOLUTE_TIME:
    case FT_RELATIVE_TIME:
        return true;
    }
    return false;
}

// An integer argument of 0 stands for a null pointer (NULL is an integer in C++).
const void *pointer_of(const proto_value &v)
{
    if (v.kind == proto_value::POINTER)
        return v.pointer;
    ORV_ASSERT_TEXT(v.kind == proto_value::INTEGER && v.integer == 0, "value is a pointer");
    return nullptr;
}

uint32_t mask_and_shift(const struct hfinfo *hfinfo, uint32_t value)
{
    if (hfinfo->bitmask)
        value = (value & hfinfo->bitmask) >> hfinfo->bitshift;
    // A signed field's value is that of its own width.
    if (proto_type_is_signed(hfinfo->type) && proto_type_bits(hfinfo->type) < 32) {
        int bits = proto_type_bits(hfinfo->type);
        uint32_t sign = 1u << (bits - 1);
        value &= (sign << 1) - 1;
        value = (value ^ sign) - sign;
    }
    return value;
}

void store_other_value(field_info *fi, const proto_value &v);

// Integers, most values, where the item is added; the others by store_other_value.
inline void store_value(field_info *fi, const proto_value &v)
{
    const struct hfinfo *hfinfo = fi->hfinfo;
    if (proto_type_holds_integer(hfinfo->type)) {
        ORV_ASSERT_TEXT(v.kind == proto_value::INTEGER, "value is an integer");
        fi->value.uinteger = mask_and_shift(hfinfo, v.integer);
        return;
    }
    store_other_value(fi, v);
}

void store_other_value(field_info *fi, const proto_value &v)
{
    const struct hfinfo *hfinfo = fi->hfinfo;
    switch (hfinfo->type) {
    case FT_NONE:
    case FT_TEXT_ONLY:
        break;
    case FT_IPXNET:
        ORV_ASSERT_TEXT(v.kind == proto_value::INTEGER, "value is an integer");
        fi->value.uinteger = v.integer;
        break;
    case FT_DOUBLE:
        ORV_ASSERT_TEXT(v.kind == proto_value::REAL || v.kind == proto_value::INTEGER, "value is a number");
        fi->value.floating = v.kind == proto_value::REAL ? v.real : static_cast<double>(v.integer);
        break;
    case FT_ABSOLUTE_TIME:
    case FT_RELATIVE_TIME: {
        const void *p = pointer_of(v);
        ORV_ASSERT_TEXT(p != nullptr, "start_ptr != NULL");
        std::memcpy(&fi->value.time, p, sizeof fi->value.time);
        break;
    }
    case FT_STRING: {
        const char *s = static_cast<const char *>(pointer_of(v));
        if (!s) {
            fi->value.string = static_cast<char *>(arena_take(record_of(fi)->arena, 1));
            fi->value.string[0] = '\0';
            break;
        }
        // Text inside the frame ends at the item's end and at the captured bytes; a decoder's own
        // text ends at its terminator.
        const size_t unbounded = static_cast<size_t>(-1) / 2;
        size_t in_frame = frame_bytes_clip(s, unbounded);
        size_t length;
        if (in_frame == unbounded) {
            length = std::strlen(s);
        } else {
            size_t limit = in_frame < static_cast<size_t>(fi->length) ? in_frame : static_cast<size_t>(fi->length);
            length = strnlen(s, limit);
        }
        char *copy = static_cast<char *>(arena_take_value(record_of(fi)->arena, length + 1));
        std::memcpy(copy, s, length);
        copy[length] = '\0';
        fi->value.string = copy;
        break;
    }
    case FT_ETHER: {
        const void *start_ptr = pointer_of(v);
        ORV_ASSERT(start_ptr != NULL);
        frame_bytes_copy_clipped(fi->value.ether, start_ptr, 6);
        break;
    }
    case FT_BYTES: {
        const void *start_ptr = pointer_of(v);
        ORV_ASSERT(start_ptr != NULL);
        fi->value.bytes = nullptr;
        if (fi->length > 0) {
            fi->value.bytes = static_cast<uint8_t *>(
                arena_take_value(record_of(fi)->arena, static_cast<size_t>(fi->length)));
            frame_bytes_copy_clipped(fi->value.bytes, start_ptr, static_cast<size_t>(fi->length));
        }
        break;
    }
    case FT_IPv4: {
        uint32_t net;
        if (v.kind == proto_value::POINTER) {
            ORV_ASSERT_TEXT(v.pointer != nullptr, "start_ptr != NULL");
            uint8_t b[4];
            frame_bytes_copy_clipped(b, v.pointer, 4);
            std::memcpy(&net, b, 4);
        } else {
            ORV_ASSERT_TEXT(v.kind == proto_value::INTEGER, "value is an address");
            net = v.integer;
        }
        ipv4_set_net_order(&fi->value.ipv4, net);
        ipv4_set_netmask_bits(&fi->value.ipv4, 32);
        break;
    }
    case FT_IPv6: {
        const void *start_ptr = pointer_of(v);
        ORV_ASSERT(start_ptr != NULL);
        frame_bytes_copy_clipped(fi->value.ipv6, start_ptr, 16);
        break;
    }
    default:
        g_error("hfinfo->type %d not handled\n", hfinfo->type);
    }
}

// A pointer-taking field handed a null pointer, or an address whose bytes run past the captured
// frame: its value was not captured, so no item is made rather than one holding zeros. (A null
// string is the empty text; bytes and strings in the frame are cut at its end instead.)
int value_not_captured(const struct hfinfo *hf, int length, const proto_value &v)
{
    if (v.kind == proto_value::INTEGER && v.integer != 0)
        return FALSE;  // an integer, or a programming error store_value reports
    if (v.kind != proto_value::POINTER && v.kind != proto_value::INTEGER)
        return FALSE;
    const void *p = v.kind == proto_value::POINTER ? v.pointer : nullptr;
    switch (hf->type) {
    case FT_ETHER:
        return !frame_bytes_whole(p, 6);
    case FT_IPv6:
        return !frame_bytes_whole(p, 16);
    case FT_IPv4:
        return v.kind == proto_value::POINTER && !frame_bytes_whole(p, 4);
    case FT_ABSOLUTE_TIME:
    case FT_RELATIVE_TIME:
        return p == nullptr;
    case FT_BYTES:
        return p == nullptr && length > 0;
    }
    return FALSE;
}

proto_node *add_labelled(proto_node *tree, struct hfinfo *hf, int start, int length, const proto_value &v,
                         const char *format, va_list ap)
{
    if (value_not_captured(hf, length, v))
        return nullptr;
    field_info *fi;
    proto_node *node = new_item(tree, hf, start, length, FALSE, &fi);
    if (!fi)
        return node;
    if (fi->visible)
        set_label(fi, format, ap);
    store_value(fi, v);
    return node;
}

proto_value integer_value(uint32_t v)
{
    return {proto_value::INTEGER, v, 0.0, nullptr};
}

proto_value pointer_value(const void *p)
{
    return {proto_value::POINTER, 0, 0.0, p};
}

}  // namespace

proto_node *proto_tree_new()
{
    tree_block *b = take_block();
    b->next = nullptr;
    char *start = reinterpret_cast<char *>(b) + block_header;
    auto *a = reinterpret_cast<tree_arena *>(start);
    ARENA_UNPOISON(a, sizeof(tree_arena));
    a->blocks = b;
    a->next = start + rounded(sizeof(tree_arena));
    a->end = reinterpret_cast<char *>(b) + block_size;
    a->large = nullptr;
    return &take_record(a)->node;
}

void proto_tree_release(proto_node *root)
{
    if (root)
        arena_release(record_of(root)->arena);
}

proto_node *proto_tree_add_value(proto_node *tree, int id, int start, int length, const proto_value &value, int hidden)
{
    if (!tree) {
        note_add_without_tree(id);
        return nullptr;
    }
    struct hfinfo *hf = proto_field_record(id);
    // A zero may be a null pointer that is no value at all: for a field that holds a pointer that add
    // goes the whole way.
    if (value.kind == proto_value::NONE ||
        (value.kind == proto_value::INTEGER && (value.integer != 0 || !holds_pointer(hf->type))))
        if (proto_node *stand_in = quick_stand_in(tree, id, start, length))
            return stand_in;
    if (value_not_captured(hf, length, value))
        return nullptr;
    field_info *fi;
    proto_node *node = new_item(tree, hf, start, length, hidden, &fi);
    if (fi)
        store_value(fi, value);
    return node;
}

void proto_field_set::add(int id)
{
    for (int field = id; field >= 0; field = proto_field_parent(field)) {
        if (static_cast<size_t>(field) >= wanted.size())
            wanted.resize(static_cast<size_t>(field) + 1, 0);
        if (wanted[static_cast<size_t>(field)])
            return;
        wanted[static_cast<size_t>(field)] = 1;
        ids.push_back(field);
    }
}

void proto_field_set::clear()
{
    for (int id : ids)
        wanted[static_cast<size_t>(id)] = 0;
    ids.clear();
}

void proto_tree_keep_only(const proto_field_set *fields, int drop_protocols)
{
    kept_fields = fields;
    dropping_protocols = fields && drop_protocols;
    missed_kept_field = false;
}

int proto_tree_missed_fields()
{
    return missed_kept_field;
}

int proto_tree_keeps_protocol(proto_node *tree, int protocol)
{
    if (!tree)
        return FALSE;
    if (!dropping_protocols || kept_fields->has(protocol))
        return TRUE;
    // Below the top level an item that is not kept still stands in, and what goes under it is kept.
    tree_record *r = record_of(tree);
    return (r->host ? r->host : tree)->data != nullptr;
}

proto_node *proto_tree_add_text(proto_node *tree, int start, int length, const char *format, ...)
{
    if (!tree) {
        note_add_without_tree(proto_text_field_id);
        return nullptr;
    }
    va_list ap;
    va_start(ap, format);
    proto_node *node = add_labelled(
        tree, proto_field_record(proto_text_field_id), start, length, {proto_value::NONE, 0, 0.0, nullptr}, format, ap);
    va_end(ap);
    return node;
}

proto_node *proto_tree_add_empty_text(proto_node *tree, int start, int length)
{
    return proto_tree_add_value(tree, proto_text_field_id, start, length, {proto_value::NONE, 0, 0.0, nullptr}, FALSE);
}

// The labelled adds: a null tree does nothing; the field's type must match the value.
#define LABELLED_ADD(value_always_there, check, value_expr)                                                            \
    if (!tree) {                                                                                                       \
        note_add_without_tree(id);                                                                                     \
        return nullptr;                                                                                                \
    }                                                                                                                  \
    if (value_always_there)                                                                                            \
        if (proto_node *stand_in = quick_stand_in(tree, id, start, length))                                            \
            return stand_in;                                                                                           \
    struct hfinfo *hfinfo = proto_field_record(id);                                                                    \
    check;                                                                                                             \
    va_list ap;                                                                                                        \
    va_start(ap, format);                                                                                              \
    proto_node *node = add_labelled(tree, hfinfo, start, length, value_expr, format, ap);                              \
    va_end(ap);                                                                                                        \
    return node

proto_node *proto_tree_add_protocol_labelled(proto_node *tree, int id, int start, int length, const char *format, ...)
{
    LABELLED_ADD(true, ORV_ASSERT(hfinfo->type == FT_NONE), (proto_value{proto_value::NONE, 0, 0.0, nullptr}));
}

proto_node *proto_tree_add_bytes_labelled(proto_node *tree, int id, int start, int length, const void *bytes,
                                          const char *format, ...)
{
    LABELLED_ADD(false, ORV_ASSERT(hfinfo->type == FT_BYTES), pointer_value(bytes));
}

proto_node *proto_tree_add_time_labelled(proto_node *tree, int id, int start, int length, const time_pair *t,
                                         const char *format, ...)
{
    LABELLED_ADD(
        false, ORV_ASSERT(hfinfo->type == FT_ABSOLUTE_TIME || hfinfo->type == FT_RELATIVE_TIME), pointer_value(t));
}

proto_node *proto_tree_add_ipxnet_labelled(proto_node *tree, int id, int start, int length, uint32_t net,
                                           const char *format, ...)
{
    LABELLED_ADD(true, ORV_ASSERT(hfinfo->type == FT_IPXNET), integer_value(net));
}

proto_node *proto_tree_add_ipv4_labelled(proto_node *tree, int id, int start, int length, uint32_t addr_net,
                                         const char *format, ...)
{
    LABELLED_ADD(true, ORV_ASSERT(hfinfo->type == FT_IPv4), integer_value(addr_net));
}

proto_node *proto_tree_add_ipv4_labelled(proto_node *tree, int id, int start, int length, const uint8_t *addr,
                                         const char *format, ...)
{
    LABELLED_ADD(false, ORV_ASSERT(hfinfo->type == FT_IPv4), pointer_value(addr));
}

proto_node *proto_tree_add_ipv6_labelled(proto_node *tree, int id, int start, int length, const uint8_t *addr,
                                         const char *format, ...)
{
    LABELLED_ADD(false, ORV_ASSERT(hfinfo->type == FT_IPv6), pointer_value(addr));
}

proto_node *proto_tree_add_string_labelled(proto_node *tree, int id, int start, int length, const char *s,
                                           const char *format, ...)
{
    LABELLED_ADD(false, ORV_ASSERT(hfinfo->type == FT_STRING), pointer_value(s));
}

proto_node *proto_tree_add_ether_labelled(proto_node *tree, int id, int start, int length, const uint8_t *ether,
                                          const char *format, ...)
{
    LABELLED_ADD(false, ORV_ASSERT(hfinfo->type == FT_ETHER), pointer_value(ether));
}

proto_node *proto_tree_add_boolean_labelled(proto_node *tree, int id, int start, int length, uint32_t value,
                                            const char *format, ...)
{
    LABELLED_ADD(true, ORV_ASSERT(hfinfo->type == FT_BOOLEAN), integer_value(value));
}

proto_node *proto_tree_add_double_labelled(proto_node *tree, int id, int start, int length, double value,
                                           const char *format, ...)
{
    LABELLED_ADD(true, ORV_ASSERT(hfinfo->type == FT_DOUBLE), (proto_value{proto_value::REAL, 0, value, nullptr}));
}

proto_node *proto_tree_add_uint_labelled(proto_node *tree, int id, int start, int length, uint32_t value,
                                         const char *format, ...)
{
    LABELLED_ADD(true,
                 if (!proto_type_is_integer(hfinfo->type) || proto_type_is_signed(hfinfo->type)) ORV_NOT_REACHED(),
                 integer_value(value));
}

proto_node *proto_tree_add_int_labelled(proto_node *tree, int id, int start, int length, int32_t value,
                                        const char *format, ...)
{
    LABELLED_ADD(
        true, if (!proto_type_is_signed(hfinfo->type)) ORV_NOT_REACHED(), integer_value(static_cast<uint32_t>(value)));
}

void proto_item_set_label(proto_node *item, const char *format, ...)
{
    field_info *fi = proto_item_info(item);
    if (!fi)
        return;
    va_list ap;
    va_start(ap, format);
    set_label(fi, format, ap);
    va_end(ap);
}

void proto_item_set_length(proto_node *item, int length)
{
    field_info *fi = proto_item_info(item);
    if (!fi)
        return;
    clip_to_frame(fi->start, &length);
    // An FT_BYTES value keeps the bytes it was given.
    if (fi->hfinfo->type == FT_BYTES && length > fi->length)
        length = fi->length;
    fi->length = length;
}

proto_node *proto_item_make_subtree(proto_node *item, int idx)
{
    field_info *fi = proto_item_info(item);
    if (!fi)
        return nullptr;
    ORV_ASSERT(idx >= 0 && idx < num_tree_types);
    fi->subtree = idx;
    return item;
}

namespace {

// The length of the label it formats into the ITEM_LABEL_LENGTH bytes at buf.
size_t label_printf(char *buf, const char *format, ...) ORV_PRINTF(2, 3);
size_t label_printf(char *buf, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    int n = text_vformat(buf, ITEM_LABEL_LENGTH, format, ap);
    va_end(ap);
    return formatted_length(n, buf, ITEM_LABEL_LENGTH);
}

// A generated label written piece by piece from at into the label at buf (ITEM_LABEL_LENGTH bytes), cut
// where vsnprintf would cut it: generated labels are made for most items a tree view or a printout
// shows.
struct label_writer : text_sink {
    label_writer(char *at, char *buf) : text_sink(at, static_cast<size_t>(buf + ITEM_LABEL_LENGTH - at)) {}

    using text_sink::put;
    void put(const char *s) { put(s, std::strlen(s)); }
    // The field's name, whose length is known.
    void put_name(const struct hfinfo *hf)
    {
        if (hf->name)
            put(hf->name, proto_field_name_length(hf));
        else
            put("(null)", 6);
    }
    void put_uint(uint32_t v)
    {
        // Straight into the label when the longest number fits.
        if (room() >= 10) {
            p = text_put_uint(p, v);
            return;
        }
        char digits[11];
        put_digits(digits, static_cast<size_t>(text_put_uint(digits, v) - digits));
    }
    void put_int(int32_t v)
    {
        if (v < 0) {
            put('-');
            put_uint(0u - static_cast<uint32_t>(v));
        } else {
            put_uint(static_cast<uint32_t>(v));
        }
    }
    // "0x%0*x": at least digits hex digits.
    void put_hex(uint32_t v, int digits)
    {
        char text[2 + 32];
        text[0] = '0';
        text[1] = 'x';
        put_digits(text, static_cast<size_t>(text_put_hex(text + 2, v, digits) - text));
    }
    // The length of the label at buf, ended.
    size_t label_end(const char *buf)
    {
        *p = '\0';
        return static_cast<size_t>(p - buf);
    }
};

// "name: value" and the suffix, as "%s: %s" and the like give it, without the formatter (these are
// most generated labels that hold no integer).
size_t name_value_label(char *buf, const struct hfinfo *hf, const char *value, const char *suffix = "")
{
    label_writer out{buf, buf};
    out.put_name(hf);
    out.put(": ", 2);
    out.put(value ? value : "(null)");
    if (*suffix)
        out.put(suffix);
    return out.label_end(buf);
}

// "%s: %s (%s)".
size_t name_value_note_label(char *buf, const struct hfinfo *hf, const char *value, const char *note)
{
    size_t length = name_value_label(buf, hf, value, " (");
    label_writer out{buf + length, buf};
    out.put(note ? note : "(null)");
    out.put(")", 1);
    return out.label_end(buf);
}

size_t integer_label(const field_info *fi, char *buf)
{
    const struct hfinfo *hfinfo = fi->hfinfo;
    char *p = buf;
    uint32_t value = fi->value.uinteger;
    if (hfinfo->bitmask && !proto_type_is_signed(hfinfo->type))
        p = packet_bit_picture(buf, value << hfinfo->bitshift, hfinfo->bitmask, proto_field_bit_width(hfinfo));
    label_writer out{p, buf};
    out.put_name(hfinfo);
    out.put(": ", 2);

    if (hfinfo->type == FT_BOOLEAN) {
        const bool_text_pair *texts = static_cast<const bool_text_pair *>(hfinfo->strings);
        const char *set_text = texts && texts->true_text ? texts->true_text : "True";
        const char *clear_text = texts && texts->false_text ? texts->false_text : "False";
        out.put(value ? set_text : clear_text);
        return out.label_end(buf);
    }

    const value_name *table = static_cast<const value_name *>(hfinfo->strings);
    bool hex = hfinfo->display == DISPLAY_HEX;
    int bits = proto_type_bits(hfinfo->type);
    // Hex shows the value at the width of its type.
    uint32_t hex_value = bits < 32 ? value & ((1u << bits) - 1) : value;
    int digits = bits / 4;
    if (table) {
        out.put(packet_value_name_or(value, table, "Unknown"));
        out.put(" (", 2);
    }
    if (hex)
        out.put_hex(hex_value, digits);
    else if (proto_type_is_signed(hfinfo->type))
        out.put_int(fi->value.sinteger);
    else
        out.put_uint(value);
    if (table)
        out.put(")", 1);
    return out.label_end(buf);
}

}  // namespace

size_t proto_item_label_text(const field_info *fi, char *buf)
{
    const struct hfinfo *hfinfo = fi->hfinfo;
    if (proto_type_holds_integer(hfinfo->type))
        return integer_label(fi, buf);
    switch (hfinfo->type) {
    case FT_NONE: {
        label_writer out{buf, buf};
        out.put_name(hfinfo);
        return out.label_end(buf);
    }
    case FT_TEXT_ONLY:
        // A free-text item that never got its label still shows something.
        return label_printf(buf, "%s", fi->label ? fi->label : hfinfo->name);
    case FT_DOUBLE:
        return label_printf(buf, "%s: %g", hfinfo->name, fi->value.floating);
    case FT_ABSOLUTE_TIME:
        return name_value_label(buf, hfinfo, packet_abs_time_text(&fi->value.time));
    case FT_RELATIVE_TIME:
        return name_value_label(buf, hfinfo, packet_rel_time_text(&fi->value.time), " seconds");
    case FT_STRING:
        return packet_escape_controls_length(buf, ITEM_LABEL_LENGTH, name_value_label(buf, hfinfo, fi->value.string));
    case FT_ETHER: {
        // The address text first: the name's look-up may use the same buffers. Without names the
        // name is that text.
        const char *address = packet_ether_text(fi->value.ether);
        const char *name = name_resolution ? resolv_ether_name(fi->value.ether) : address;
        return name_value_note_label(buf, hfinfo, address, name);
    }
    case FT_BYTES:
        return name_value_label(buf, hfinfo, packet_bytes_text(fi->value.bytes, fi->length));
    case FT_IPv4: {
        uint32_t net = ipv4_get_net_order(&fi->value.ipv4);
        uint8_t bytes[4];
        std::memcpy(bytes, &net, 4);
        if (!name_resolution) {
            // The name is the address's text.
            const char *address = packet_ipv4_text(bytes);
            return name_value_note_label(buf, hfinfo, address, address);
        }
        const char *name = resolv_host_name(net);
        return name_value_note_label(buf, hfinfo, name, packet_ipv4_text(bytes));
    }
    case FT_IPv6: {
        if (!name_resolution) {
            const char *address = packet_ipv6_text(fi->value.ipv6);
            return name_value_note_label(buf, hfinfo, address, address);
        }
        const char *name = resolv_ipv6_host_name(fi->value.ipv6);
        return name_value_note_label(buf, hfinfo, name, packet_ipv6_text(fi->value.ipv6));
    }
    case FT_IPXNET:
        return label_printf(
            buf, "%s: 0x%08X (%s)", hfinfo->name, fi->value.uinteger, resolv_ipxnet_name(fi->value.uinteger));
    default:
        g_error("hfinfo->type %d not handled\n", hfinfo->type);
    }
}

size_t proto_item_label_copy(const field_info *fi, char *buf)
{
    if (!fi->label)
        return proto_item_label_text(fi, buf);
    // A label is always set through its record, which keeps its length.
    size_t length = record_of(fi)->label_length;
    text_copy(buf, fi->label, length + 1);
    return length;
}

namespace {

bool subtree_has(proto_node *node, const struct hfinfo *target)
{
    const field_info *fi = proto_item_info(node);
    if (fi && fi->hfinfo == target)
        return true;
    for (proto_node *child = node->children; child; child = child->next)
        if (subtree_has(child, target))
            return true;
    return false;
}

// In order: the first child's subtree, the node, then the other children's subtrees.
void walk_in_order(proto_node *node, proto_walk_state *state)
{
    proto_node *child = node->children;
    if (child) {
        walk_in_order(child, state);
        child = child->next;
    }
    if (node->data)
        state->item_fn(node, state);
    for (; child; child = child->next)
        walk_in_order(child, state);
}

}  // namespace

int proto_tree_has_field(proto_node *tree, int id)
{
    const hfinfo *target = proto_field_record(id);
    if (target->parent == -1) {
        for (proto_node *top = tree->children; top; top = top->next)
            if (proto_item_info(top)->hfinfo == target)
                return TRUE;
        return FALSE;
    }
    const hfinfo *protocol = proto_field_record(target->parent);
    for (proto_node *top = tree->children; top; top = top->next)
        if (proto_item_info(top)->hfinfo == protocol && subtree_has(top, target))
            return TRUE;
    return FALSE;
}

void proto_tree_each_protocol_item(proto_node *tree, proto_node_fn callback, void *data)
{
    ORV_ASSERT(callback != NULL);
    if (callback(tree, data))
        return;
    for (proto_node *top = tree->children; top; top = top->next)
        if (callback(top, data))
            return;
}

int proto_subtree_walk_cb(proto_node *node, void *walk_state)
{
    if (node && node->data)
        walk_in_order(node, static_cast<proto_walk_state *>(walk_state));
    return FALSE;
}
