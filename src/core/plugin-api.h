/* The interface between Orvandel and its decoder plug-ins, in plain C: the records a plug-in sees,
 * the table of core entry points handed to its plugin_init, and the symbols it exports.
 *
 * A plug-in is a shared library ending in ".so" in one of the plug-in directories. It exports
 *   const char version[];        its version text, e.g. "0.1"
 *   const char protocol[];       "tcp" or "udp": the transport whose payloads it decodes
 *   const char filter_string[];  a display filter choosing the packets it wants, e.g. "udp.port == 5000"
 *   const char desc[];           (optional) the description the plug-in window lists it with
 *   void dissector(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);
 *   void plugin_init(plugin_api_table *api);  (optional) run once, when the plug-in is first enabled
 * The texts are arrays, not pointers. plugin_init registers the plug-in's protocol and fields through
 * the table (and rebuilds the filter index with dfilter_teardown and dfilter_setup so that filters
 * can name them); the dissector is called for payloads of its transport that match its filter while a
 * protocol tree is built, with pd the frame's bytes and offset the payload's first byte.
 *
 * The records below have the core's own layout; the core checks that at build time.
 */
#ifndef ORVANDEL_PLUGIN_API_H
#define ORVANDEL_PLUGIN_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define ORVANDEL_PLUGIN_STATIC_ASSERT(cond, text) static_assert(cond, text)
#else
#define ORVANDEL_PLUGIN_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#endif

/* A node of a protocol tree; plug-ins only hand nodes back to the core. */
typedef struct _GNode proto_node;

/* Field types. */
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
    FT_TEXT_ONLY
};

/* Display codes of integer fields (an FT_BOOLEAN field holds its container's bit width instead). */
enum {
    DISPLAY_NONE = 0,
    DISPLAY_DECIMAL = 1,
    DISPLAY_HEX = 2
};

/* Address kinds and port kinds of decode_state. */
enum {
    ADDR_NONE = 0,
    ADDR_ETHER,
    ADDR_IPV4,
    ADDR_IPV6,
    ADDR_IPX,
    ADDR_SNA,
    ADDR_ATALK,
    ADDR_VINES
};
enum {
    PORT_NONE = 0,
    PORT_TCP,
    PORT_UDP,
    PORT_NCP
};

/* Column formats a decoder writes into; decoders of payloads write COLFMT_PROTOCOL and COLFMT_INFO. */
enum {
    COLFMT_PROTOCOL = 29,
    COLFMT_INFO = 30
};

/* A row of a value table; a table ends with a row whose text is null. */
typedef struct value_name {
    uint32_t value;
    const char *text;
} value_name;

/* The texts of an FT_BOOLEAN field when set and when clear. */
typedef struct bool_text_pair {
    const char *true_text;
    const char *false_text;
} bool_text_pair;

/* {seconds, microseconds}: the value of the two time types. */
typedef struct time_pair {
    int32_t secs;
    int32_t usecs;
} time_pair;

/* The registration record of a field: a plug-in fills name .. description and leaves the rest 0;
 * registration fills id, parent and bitshift. */
typedef struct hfinfo {
    const char *name;
    const char *abbrev;
    int type;
    int display;
    const void *strings; /* value_name table, bool_text_pair, or null */
    uint32_t bitmask;
    const char *description;
    int id;
    int parent;
    int bitshift;
} hfinfo;

/* One element of a field array: where registration writes the field's id, and its record.
 * The array must live as long as the program (a static array). */
typedef struct field_reg {
    int *p_id;
    hfinfo info;
} field_reg;

/* An address; its bytes belong to the frame being decoded. */
typedef struct net_address {
    int kind;
    int length;
    const uint8_t *address_bytes;
} net_address;

/* The state of the frame being decoded (the core's dstate). captured_length bounds every read of pd. */
typedef struct decode_state {
    int wire_length;
    int captured_length;
    net_address dl_src, dl_dst;
    net_address net_src, net_dst;
    net_address src, dst;
    int ip_protocol;
    int port_kind;
    uint32_t src_port, dst_port;
    uint32_t matched_key;
    int ip_total_length;
    int ip_header_words;
} decode_state;

/* The per-frame record handed to every decoder. A plug-in reads it and passes it back to the core;
 * it changes nothing in it but the encoding bits of flags. */
typedef struct frame_data {
    struct frame_data *next, *prev;
    struct {
        void *head;
        uint32_t generation;
    } per_frame_data;
    uint32_t number; /* 1-based */
    uint32_t wire_length;
    uint32_t captured_length;
    uint32_t rel_secs, rel_usecs;     /* since the first frame */
    uint32_t abs_secs, abs_usecs;     /* time stamp */
    uint32_t delta_secs, delta_usecs; /* since the previous displayed frame */
    uint32_t pseudo_header_slot;      /* the core's; the link layer's pseudo-header is kept apart */
    int64_t data_offset;
    struct column_table *columns; /* set while the packet list's columns are filled */
    int encapsulation;
    uint32_t flags; /* 0x1 passed the display filter, 0x6 encoding (0 ASCII, 1 EBCDIC), 0x8 visited */
} frame_data;

typedef void (*decoder_fn)(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);
typedef int (*heuristic_fn)(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);

/* The core's entry points, in this order; the order is the contract. Formats are printf formats:
 * never pass packet text as one. proto_tree_add_item and proto_tree_add_hidden_item take the value
 * after the length as the field's type wants it: an unsigned int for the integer types, FT_BOOLEAN
 * and FT_IPXNET, a double for FT_DOUBLE, a pointer for the rest (time_pair, string, 6 bytes, bytes of
 * the item's length, 4 bytes of an IPv4 address in network order, 16 bytes of IPv6), none for FT_NONE. */
typedef struct plugin_api_table {
    int (*packet_column_wanted)(const frame_data *fd, int code);                                     /* 0 */
    void (*packet_column_set_format)(frame_data *fd, int code, const char *format, ...);             /* 1 */
    void (*packet_column_append_format)(frame_data *fd, int code, const char *format, ...);          /* 2 */
    void (*packet_column_set_text)(frame_data *fd, int code, const char *text);                      /* 3 */
    void (*packet_column_append_text)(frame_data *fd, int code, const char *text);                   /* 4 */
    void (*dfilter_setup)(void);                                                                     /* 5 */
    void (*dfilter_teardown)(void);                                                                  /* 6 */
    decode_state *dstate;                                                                            /* 7 */
    int (*proto_declare_protocol)(const char *name, const char *abbrev);                             /* 8 */
    void (*proto_declare_fields)(int parent, field_reg *fields, int count);                          /* 9 */
    void (*proto_declare_subtrees)(int *const *ids, int count);                                      /* 10 */
    void (*dispatch_table_add)(const char *name, uint32_t key, decoder_fn decoder);                  /* 11 */
    void (*heuristic_list_add)(const char *name, heuristic_fn fn);                                   /* 12 */
    proto_node *(*proto_item_make_subtree)(proto_node *item, int subtree_id);                        /* 13 */
    proto_node *(*proto_tree_add_item)(proto_node *tree, int id, int start, int length, ...);        /* 14 */
    proto_node *(*proto_tree_add_hidden_item)(proto_node *tree, int id, int start, int length, ...); /* 15 */
    proto_node *(*proto_tree_add_protocol_labelled)(proto_node *tree, int id, int start, int length, const char *format,
                                                    ...); /* 16 */
    proto_node *(*proto_tree_add_bytes_labelled)(proto_node *tree, int id, int start, int length, const void *bytes,
                                                 const char *format, ...); /* 17 */
    proto_node *(*proto_tree_add_time_labelled)(proto_node *tree, int id, int start, int length, const time_pair *t,
                                                const char *format, ...); /* 18 */
    proto_node *(*proto_tree_add_ipxnet_labelled)(proto_node *tree, int id, int start, int length, uint32_t net,
                                                  const char *format, ...); /* 19 */
    proto_node *(*proto_tree_add_ipv4_labelled)(proto_node *tree, int id, int start, int length, uint32_t addr_net,
                                                const char *format, ...); /* 20 */
    proto_node *(*proto_tree_add_ipv6_labelled)(proto_node *tree, int id, int start, int length, const uint8_t *addr,
                                                const char *format, ...); /* 21 */
    proto_node *(*proto_tree_add_ether_labelled)(proto_node *tree, int id, int start, int length, const uint8_t *ether,
                                                 const char *format, ...); /* 22 */
    proto_node *(*proto_tree_add_string_labelled)(proto_node *tree, int id, int start, int length, const char *s,
                                                  const char *format, ...); /* 23 */
    proto_node *(*proto_tree_add_boolean_labelled)(proto_node *tree, int id, int start, int length, uint32_t value,
                                                   const char *format, ...); /* 24 */
    proto_node *(*proto_tree_add_uint_labelled)(proto_node *tree, int id, int start, int length, uint32_t value,
                                                const char *format, ...);                                 /* 25 */
    proto_node *(*proto_tree_add_text)(proto_node *tree, int start, int length, const char *format, ...); /* 26 */
    proto_node *(*proto_tree_add_empty_text)(proto_node *tree, int start, int length);                    /* 27 */
    /* An item made with proto_tree_add_empty_text gets its label from proto_item_set_label, which
     * the table does not carry; shown without one it reads "Text". */
} plugin_api_table;

ORVANDEL_PLUGIN_STATIC_ASSERT(sizeof(plugin_api_table) == 28 * sizeof(void *), "plugin_api_table has exactly 28 slots");

typedef void (*plugin_init_fn)(plugin_api_table *api);

#ifndef ORVANDEL_PLUGIN_NO_EXPORTS
#define ORVANDEL_PLUGIN_EXPORT __attribute__((visibility("default")))
extern ORVANDEL_PLUGIN_EXPORT const char version[];
extern ORVANDEL_PLUGIN_EXPORT const char protocol[];
extern ORVANDEL_PLUGIN_EXPORT const char filter_string[];
extern ORVANDEL_PLUGIN_EXPORT const char desc[];
ORVANDEL_PLUGIN_EXPORT void dissector(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);
ORVANDEL_PLUGIN_EXPORT void plugin_init(plugin_api_table *api);
#endif

#ifdef __cplusplus
}
#endif

#endif
