// The field registry and the protocol tree: what decoders register and the items they add.
#pragma once

#include <glib.h>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include "attributes.h"
#include "ipv4.h"
#include "value-text.h"

// Field types; the order is shared with the display filters and the registry dump.
enum {
    FT_NONE = 0,
    FT_BOOLEAN,
    FT_UINT8,
    FT_UINT16,
    FT_UINT24,
    FT_UINT32,
    FT_INT8,
    FT_INT16,
    FT_INT24,
    FT_INT32,
    FT_DOUBLE,
    FT_ABSOLUTE_TIME,
    FT_RELATIVE_TIME,
    FT_STRING,
    FT_ETHER,
    FT_BYTES,
    FT_IPv4,
    FT_IPv6,
    FT_IPXNET,
    FT_TEXT_ONLY,
    FT_NUM_TYPES
};

// Classes of field types: the integer types (FT_UINT8 .. FT_INT32), the signed ones, and those
// whose value is a 32-bit integer (the integer types and FT_BOOLEAN).
inline bool proto_type_is_integer(int type)
{
    return type >= FT_UINT8 && type <= FT_INT32;
}
inline bool proto_type_is_signed(int type)
{
    return type >= FT_INT8 && type <= FT_INT32;
}
inline bool proto_type_holds_integer(int type)
{
    return type == FT_BOOLEAN || proto_type_is_integer(type);
}
// The bit width of an integer type's container; 0 for any other type.
inline int proto_type_bits(int type)
{
    switch (type) {
    case FT_UINT8:
    case FT_INT8:
        return 8;
    case FT_UINT16:
    case FT_INT16:
        return 16;
    case FT_UINT24:
    case FT_INT24:
        return 24;
    case FT_UINT32:
    case FT_INT32:
        return 32;
    }
    return 0;
}
// The bytes a value of the type takes in a packet: those of its container for integers, of the
// address for the address types; 0 for the others (their length is the item's), -1 for FT_TEXT_ONLY.
inline int proto_type_width(int type)
{
    switch (type) {
    case FT_IPv4:
    case FT_IPXNET:
        return 4;
    case FT_ETHER:
        return 6;
    case FT_IPv6:
        return 16;
    case FT_TEXT_ONLY:
        return -1;
    }
    return proto_type_bits(type) / 8;
}

// Display codes of integer fields; 3 and 4 print as decimal. An FT_BOOLEAN field holds the bit
// width of its mask's container here instead.
enum {
    DISPLAY_NONE = 0,
    DISPLAY_DECIMAL = 1,
    DISPLAY_HEX = 2,
    DISPLAY_DECIMAL_4 = 4  // an older code some fields still carry; it prints as decimal
};

// The registration record of one protocol or field. Decoders fill the first four members and
// whichever of the next three they need; registration fills id, parent and bitshift.
struct hfinfo {
    const char *name;               // full name, shown in labels
    const char *abbrev;             // filter abbreviation, unique
    int type;                       // FT_*
    int display;                    // DISPLAY_*, or the container bit width of an FT_BOOLEAN
    const void *strings = nullptr;  // value_name table (integers), bool_text_pair (FT_BOOLEAN), or null
    uint32_t bitmask = 0;           // 0, or the container's bits that hold the field
    const char *description = "";   // may be ""
    int id = -1;
    int parent = -1;   // protocol id, -1 for a protocol
    int bitshift = 0;  // lowest set bit of bitmask
};

// One element of a decoder's static field array: where to write the id, and the record.
struct field_reg {
    int *p_id;
    hfinfo info;
};

// The registry: gpa_hfinfo->pdata[id] is the hfinfo of id; ids are dense from 0.
extern GPtrArray *gpa_hfinfo;
extern int num_tree_types;       // subtree ids handed out so far, id 0 meaning none
extern int *subtree_expanded;    // num_tree_types flags: nonzero shows that kind expanded
extern int proto_text_field_id;  // the built-in "text" field of free-text items
extern int proto_labels_wanted;  // items get labels and are visible only while set (initially 1)

void proto_setup();  // builds the registry: every registration, then every hand-off
// The same with other lists (tests); either may be null. Any earlier registry, dispatch tables,
// heuristic lists and init routines are dropped first, so setup can run again.
void proto_setup_with(void (*register_all)(), void (*handoff_all)());
void proto_teardown();

int proto_declare_protocol(const char *name, const char *abbrev);
void proto_declare_fields(int parent, field_reg *fields, int count);
int proto_register_field(hfinfo *hf, int parent);
void proto_declare_subtrees(int *const *ids, int count);

// Registry queries. An id that is not registered gives null, -1 (type, width) or -2 (parent)
// instead of ending the program, since the display filters ask about ids they were given.
int proto_field_count();
const char *proto_field_name(int id);
const char *proto_field_abbrev(int id);
int proto_field_type(int id);
int proto_field_parent(int id);
int proto_field_is_protocol(int id);
int proto_field_width(int id);
// The record of a registered field; fatal for an id that is not registered. Looked up for nearly every
// item added, so the look-up is inline.
hfinfo *proto_field_record_unregistered(int id);
inline hfinfo *proto_field_record(int id)
{
    if (gpa_hfinfo && id >= 0 && static_cast<guint>(id) < gpa_hfinfo->len) [[likely]]
        return static_cast<hfinfo *>(g_ptr_array_index(gpa_hfinfo, id));
    return proto_field_record_unregistered(id);
}
int proto_field_bit_width(const hfinfo *hf);
// strlen of the field's name (0 for none), kept from its registration: nearly every generated label
// starts with it.
extern std::vector<size_t> proto_name_lengths;  // by id
inline size_t proto_field_name_length(const hfinfo *hf)
{
    size_t id = static_cast<size_t>(hf->id);
    if (id < proto_name_lengths.size() && g_ptr_array_index(gpa_hfinfo, id) == hf) [[likely]]
        return proto_name_lengths[id];
    return hf->name ? std::strlen(hf->name) : 0;
}
const char *proto_type_name(int type);  // "FT_UINT32" ..., "UNKNOWN" outside 0..19

void proto_dump_registry(FILE *out = stdout);

// ---- The protocol tree ----

#define ITEM_LABEL_LENGTH 240

union field_value {
    uint32_t uinteger;  // unsigned integers, FT_BOOLEAN, FT_IPXNET
    int32_t sinteger;   // signed integers
    double floating;
    time_pair time;
    char *string;    // owned
    uint8_t *bytes;  // owned, length bytes (null when length is 0)
    uint8_t ether[6];
    ipv4_masked_addr ipv4;
    uint8_t ipv6[16];
};

// One item of a tree.
struct field_info {
    struct hfinfo *hfinfo;
    int start;
    int length;
    int subtree;  // subtree id once made a subtree, else 0
    char *label;  // at most ITEM_LABEL_LENGTH bytes with its terminator, or null
    int visible;
    field_value value;
};

// A node of a tree: a GLib n-ary node whose data is its field_info; the root holds none.
// Decoders receive the root (or null when no tree is built) as their tree.
typedef GNode proto_node;

inline field_info *proto_item_info(proto_node *node)
{
    return node ? static_cast<field_info *>(node->data) : nullptr;
}

proto_node *proto_tree_new();
void proto_tree_release(proto_node *root);

// A set of fields, by id; a field's protocol counts as in the set with it.
struct proto_field_set {
    std::vector<uint8_t> wanted;  // by field id
    std::vector<int> ids;         // those set, so that clearing costs what they are
    void add(int id);
    void clear();
    bool has(int id) const { return id >= 0 && static_cast<size_t>(id) < wanted.size() && wanted[id]; }
};
// While a tree is built only for what filters test: the fields they test (null, the default, keeps
// every item). An item of another field is then not kept unless it is added at the top level, and
// what is added under it goes under the nearest item that is kept; so every kept item has the
// top-level item above it that it has in the whole tree, and the display filters find what they
// would find there. Items that are not kept are still given to the decoders, which may make
// subtrees of them and set their labels and lengths. With drop_protocols, a protocol item added at
// the top level that is not in the set is left out: its decoder gets a stand-in, so it decodes as it
// does with a tree, but nothing under it is kept; should a field of the set then be added under it
// or where there is no tree, proto_tree_missed_fields says so, and the frame must be decoded again
// without dropping.
void proto_tree_keep_only(const proto_field_set *fields, int drop_protocols = FALSE);
// TRUE when a field of the set was added with no tree to go to since keep_only began.
int proto_tree_missed_fields();
// Whether an item of the protocol added to tree would be kept: FALSE without a tree, and for a
// protocol that a tree dropping protocols leaves out at its top level. A decoder that adds nothing
// but its own protocol's fields under its item may then skip adding them, as it does without a tree.
int proto_tree_keeps_protocol(proto_node *tree, int protocol);

// The value handed to proto_tree_add_item, whatever C++ type the decoder passes: integers for the
// integer types, FT_BOOLEAN and FT_IPXNET (and FT_IPv4 as a network-order uint32_t); a double for
// FT_DOUBLE; a pointer for the time types (time_pair), FT_STRING, FT_ETHER, FT_BYTES, FT_IPv4 (4 bytes)
// and FT_IPv6. A value of the wrong kind for the field is a fatal programming error.
struct proto_value {
    enum {
        NONE,
        INTEGER,
        REAL,
        POINTER
    } kind;
    uint32_t integer;
    double real;
    const void *pointer;
};

inline proto_value proto_value_of(std::nullptr_t)
{
    return {proto_value::POINTER, 0, 0.0, nullptr};
}
template <class T>
requires std::integral<T> || std::is_enum_v<T>
inline proto_value proto_value_of(T v)
{
    return {proto_value::INTEGER, static_cast<uint32_t>(v), 0.0, nullptr};
}
template <std::floating_point T>
inline proto_value proto_value_of(T v)
{
    return {proto_value::REAL, 0, static_cast<double>(v), nullptr};
}
template <class T>
inline proto_value proto_value_of(const T *p)
{
    return {proto_value::POINTER, 0, 0.0, static_cast<const void *>(p)};
}

proto_node *proto_tree_add_value(proto_node *tree, int id, int start, int length, const proto_value &value, int hidden);

// An item without a label (made on demand from the field and value), visible while labels are wanted.
template <class T>
inline proto_node *proto_tree_add_item(proto_node *tree, int id, int start, int length, T value)
{
    return proto_tree_add_value(tree, id, start, length, proto_value_of(value), FALSE);
}
inline proto_node *proto_tree_add_item(proto_node *tree, int id, int start, int length)
{
    return proto_tree_add_value(tree, id, start, length, proto_value{proto_value::NONE, 0, 0.0, nullptr}, FALSE);
}
// The same, never visible; filters still find it.
template <class T>
inline proto_node *proto_tree_add_hidden_item(proto_node *tree, int id, int start, int length, T value)
{
    return proto_tree_add_value(tree, id, start, length, proto_value_of(value), TRUE);
}

// Free-text items of the "text" field.
proto_node *proto_tree_add_text(proto_node *tree, int start, int length, const char *format, ...) ORV_PRINTF(4, 5);
proto_node *proto_tree_add_empty_text(proto_node *tree, int start, int length);

// Items with a formatted label instead of the generated one; each checks the field's type.
proto_node *proto_tree_add_protocol_labelled(proto_node *tree, int id, int start, int length, const char *format, ...)
    ORV_PRINTF(5, 6);
proto_node *proto_tree_add_bytes_labelled(proto_node *tree, int id, int start, int length, const void *bytes,
                                          const char *format, ...) ORV_PRINTF(6, 7);
proto_node *proto_tree_add_time_labelled(proto_node *tree, int id, int start, int length, const time_pair *t,
                                         const char *format, ...) ORV_PRINTF(6, 7);
proto_node *proto_tree_add_ipxnet_labelled(proto_node *tree, int id, int start, int length, uint32_t net,
                                           const char *format, ...) ORV_PRINTF(6, 7);
// The address as a network-order uint32_t (its bytes as in the packet) or as a pointer to the 4 bytes.
proto_node *proto_tree_add_ipv4_labelled(proto_node *tree, int id, int start, int length, uint32_t addr_net,
                                         const char *format, ...) ORV_PRINTF(6, 7);
proto_node *proto_tree_add_ipv4_labelled(proto_node *tree, int id, int start, int length, const uint8_t *addr,
                                         const char *format, ...) ORV_PRINTF(6, 7);
proto_node *proto_tree_add_ipv6_labelled(proto_node *tree, int id, int start, int length, const uint8_t *addr,
                                         const char *format, ...) ORV_PRINTF(6, 7);
proto_node *proto_tree_add_string_labelled(proto_node *tree, int id, int start, int length, const char *s,
                                           const char *format, ...) ORV_PRINTF(6, 7);
proto_node *proto_tree_add_ether_labelled(proto_node *tree, int id, int start, int length, const uint8_t *ether,
                                          const char *format, ...) ORV_PRINTF(6, 7);
proto_node *proto_tree_add_boolean_labelled(proto_node *tree, int id, int start, int length, uint32_t value,
                                            const char *format, ...) ORV_PRINTF(6, 7);
proto_node *proto_tree_add_double_labelled(proto_node *tree, int id, int start, int length, double value,
                                           const char *format, ...) ORV_PRINTF(6, 7);
proto_node *proto_tree_add_uint_labelled(proto_node *tree, int id, int start, int length, uint32_t value,
                                         const char *format, ...) ORV_PRINTF(6, 7);
proto_node *proto_tree_add_int_labelled(proto_node *tree, int id, int start, int length, int32_t value,
                                        const char *format, ...) ORV_PRINTF(6, 7);

// Item operations; a null item does nothing (make_subtree then returns null).
void proto_item_set_label(proto_node *item, const char *format, ...) ORV_PRINTF(2, 3);
void proto_item_set_length(proto_node *item, int length);
proto_node *proto_item_make_subtree(proto_node *item, int subtree_id);
// The generated label of an item (ITEM_LABEL_LENGTH bytes), for items that have none; returns its length.
size_t proto_item_label_text(const field_info *fi, char *buf);
// The item's label, its own or the generated one, into buf (ITEM_LABEL_LENGTH bytes); returns its length.
size_t proto_item_label_copy(const field_info *fi, char *buf);

// Searches, used by the display filters.
int proto_tree_has_field(proto_node *tree, int id);
typedef int (*proto_node_fn)(proto_node *node, void *data);
// Calls fn for the root (whose data is null) and then each top-level item until one returns TRUE.
void proto_tree_each_protocol_item(proto_node *tree, proto_node_fn fn, void *data);

// The walk state the display filters pass to proto_subtree_walk_cb: item_fn is called for every item
// of the node's subtree (first child's subtree, the node, then the other children's subtrees).
struct proto_walk_state {
    void (*item_fn)(proto_node *node, proto_walk_state *state);
    void *data;
};
int proto_subtree_walk_cb(proto_node *node, void *walk_state);  // always FALSE
