// The field registry: protocols, fields and subtree ids, their queries and the registry dump.
#include "proto.h"

#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "dispatch.h"
#include "orv-assert.h"
#include "packet.h"

GPtrArray *gpa_hfinfo;
int num_tree_types = 1;
int *subtree_expanded;
int proto_text_field_id = -1;
int proto_labels_wanted = 1;
std::vector<size_t> proto_name_lengths;

namespace {

// Protocol records belong to the registry; field records are the decoders' static arrays.
std::vector<std::unique_ptr<hfinfo>> protocol_records;

hfinfo text_field = {"Text", "text", FT_TEXT_ONLY, DISPLAY_NONE, nullptr, 0, ""};

const char *const type_names[FT_NUM_TYPES] = {
    "FT_NONE",  "FT_BOOLEAN", "FT_UINT8", "FT_UINT16", "FT_UINT24",        "FT_UINT32",        "FT_INT8",
    "FT_INT16", "FT_INT24",   "FT_INT32", "FT_DOUBLE", "FT_ABSOLUTE_TIME", "FT_RELATIVE_TIME", "FT_STRING",
    "FT_ETHER", "FT_BYTES",   "FT_IPv4",  "FT_IPv6",   "FT_IPXNET",        "FT_TEXT_ONLY",
};

bool registered(int id)
{
    return gpa_hfinfo && id >= 0 && static_cast<guint>(id) < gpa_hfinfo->len;
}

// What a label would reject only when first made is checked here, at start-up.
void check_display(const struct hfinfo *hfinfo)
{
    ORV_ASSERT(hfinfo->type >= FT_NONE && hfinfo->type < FT_NUM_TYPES);
    if (proto_type_is_integer(hfinfo->type))
        ORV_ASSERT(hfinfo->display >= DISPLAY_NONE && hfinfo->display <= 4);
    if (proto_type_is_signed(hfinfo->type))
        ORV_ASSERT(!hfinfo->bitmask);
    if (hfinfo->bitmask) {
        if (hfinfo->type == FT_BOOLEAN)
            ORV_ASSERT(hfinfo->display > 0 && hfinfo->display <= 32);
        else if (!proto_type_is_integer(hfinfo->type))
            ORV_NOT_REACHED();  // no bit picture for this type
    }
}

}  // namespace

int proto_register_field(struct hfinfo *hfinfo, int parent)
{
    ORV_ASSERT((hfinfo->strings == NULL) ||
               ((hfinfo->type == FT_UINT8) || (hfinfo->type == FT_UINT16) || (hfinfo->type == FT_UINT24) ||
                (hfinfo->type == FT_UINT32) || (hfinfo->type == FT_INT8) || (hfinfo->type == FT_INT16) ||
                (hfinfo->type == FT_INT24) || (hfinfo->type == FT_INT32) || (hfinfo->type == FT_BOOLEAN)));
    check_display(hfinfo);
    hfinfo->bitshift = hfinfo->bitmask ? std::countr_zero(hfinfo->bitmask) : 0;
    hfinfo->parent = parent;
    g_ptr_array_add(gpa_hfinfo, hfinfo);
    hfinfo->id = static_cast<int>(gpa_hfinfo->len) - 1;
    proto_name_lengths.push_back(hfinfo->name ? strlen(hfinfo->name) : 0);
    return hfinfo->id;
}

int proto_declare_protocol(const char *name, const char *abbrev)
{
    auto record = std::make_unique<hfinfo>(hfinfo{name, abbrev, FT_NONE, DISPLAY_NONE, nullptr, 0, ""});
    hfinfo *hf = record.get();
    protocol_records.push_back(std::move(record));
    return proto_register_field(hf, -1);
}

void proto_declare_fields(int parent, field_reg *fields, int count)
{
    for (int i = 0; i < count; i++)
        *fields[i].p_id = proto_register_field(&fields[i].info, parent);
}

void proto_declare_subtrees(int *const *ids, int count)
{
    if (count <= 0)
        return;
    int old_count = num_tree_types;
    for (int i = 0; i < count; i++)
        *ids[i] = num_tree_types++;
    subtree_expanded = g_renew(int, subtree_expanded, num_tree_types);
    for (int i = old_count; i < num_tree_types; i++)
        subtree_expanded[i] = 0;
}

static void registry_clear()
{
    if (gpa_hfinfo)
        g_ptr_array_free(gpa_hfinfo, TRUE);
    gpa_hfinfo = nullptr;
    protocol_records.clear();
    proto_name_lengths.clear();
    g_free(subtree_expanded);
    subtree_expanded = nullptr;
    num_tree_types = 1;
}

void proto_setup_with(void (*register_all)(), void (*handoff_all)())
{
    registry_clear();
    dispatch_reset();
    packet_init_routines_reset();
    gpa_hfinfo = g_ptr_array_new();
    subtree_expanded = g_new0(int, 1);
    if (register_all)
        register_all();
    if (handoff_all)
        handoff_all();
    proto_text_field_id = proto_register_field(&text_field, -1);
    g_free(subtree_expanded);
    subtree_expanded = g_new0(int, num_tree_types);
}

void proto_setup()
{
    proto_setup_with(register_every_protocol, handoff_every_protocol);
}

void proto_teardown()
{
    registry_clear();
}

hfinfo *proto_field_record_unregistered(int hfindex)
{
    ORV_ASSERT_TEXT(registered(hfindex), "hfindex >= 0 && hfindex < gpa_hfinfo->len");
    return static_cast<hfinfo *>(g_ptr_array_index(gpa_hfinfo, hfindex));
}

int proto_field_count()
{
    return gpa_hfinfo ? static_cast<int>(gpa_hfinfo->len) : 0;
}

const char *proto_field_name(int id)
{
    return registered(id) ? proto_field_record(id)->name : nullptr;
}

const char *proto_field_abbrev(int id)
{
    return registered(id) ? proto_field_record(id)->abbrev : nullptr;
}

int proto_field_type(int id)
{
    return registered(id) ? proto_field_record(id)->type : -1;
}

int proto_field_parent(int id)
{
    return registered(id) ? proto_field_record(id)->parent : -2;
}

int proto_field_is_protocol(int id)
{
    return registered(id) && proto_field_record(id)->parent == -1;
}

int proto_field_width(int id)
{
    return registered(id) ? proto_type_width(proto_field_record(id)->type) : -1;
}

int proto_field_bit_width(const struct hfinfo *hfinfo)
{
    if (!hfinfo->bitmask)
        return 0;
    if (hfinfo->type == FT_BOOLEAN)
        return hfinfo->display;
    int bits = proto_type_bits(hfinfo->type);
    if (!bits)
        ORV_NOT_REACHED();
    return bits;
}

const char *proto_type_name(int type)
{
    return type >= 0 && type < FT_NUM_TYPES ? type_names[type] : "UNKNOWN";
}

void proto_dump_registry(FILE *out)
{
    for (int id = 0; id < proto_field_count(); id++) {
        const hfinfo *hf = proto_field_record(id);
        if (proto_field_is_protocol(id)) {
            std::fprintf(out, "P\t%s\t%s\n", hf->name, hf->abbrev);
            continue;
        }
        const hfinfo *parent_hfinfo = registered(hf->parent) ? proto_field_record(hf->parent) : nullptr;
        ORV_ASSERT(parent_hfinfo);
        std::fprintf(
            out, "F\t%s\t%s\t%s\t%s\n", hf->name, hf->abbrev, proto_type_name(hf->type), parent_hfinfo->abbrev);
    }
}
