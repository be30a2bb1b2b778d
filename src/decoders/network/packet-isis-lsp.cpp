// IS-IS link state PDUs of level 1 and level 2: the fixed part with its type block, and the CLVs
// with neighbours and their metrics, IP reachability, the partition designated IS and prefix
// neighbours.
#include <cstring>
#include <string>

#include "decoder-entries.h"
#include "field-add.h"
#include "resolv.h"

namespace {

constexpr int TYPE_L1_LSP = 18;
constexpr int LSP_FIXED_LENGTH = 19;
constexpr int LSP_ID_LENGTH = 8;
constexpr int METRICS_LENGTH = 4;
constexpr int SYSTEM_ID_LENGTH = 6;
constexpr int ES_NEIGHBOR_LENGTH = 10;
constexpr int IS_NEIGHBOR_LENGTH = 11;
constexpr int IP_REACHABILITY_LENGTH = 12;

constexpr uint8_t METRIC_NOT_SUPPORTED = 0x80;
constexpr uint8_t METRIC_RESERVED = 0x40;
constexpr uint8_t METRIC_VALUE = 0x3F;

int proto_isis_lsp = -1;
int hf_isis_lsp_pdu_length = -1;
int hf_isis_lsp_remaining_life = -1;
int hf_isis_lsp_sequence_number = -1;
int hf_isis_lsp_checksum = -1;
int hf_isis_lsp_clv_ipv4_int_addr = -1;
int ett_isis_lsp = 0;
int ett_isis_lsp_clv_area_addr = 0;
int ett_isis_lsp_clv_is_neighbors = 0;
int ett_isis_lsp_clv_unknown = 0;
int ett_isis_lsp_clv_partition_dis = 0;
int ett_isis_lsp_clv_prefix_neighbors = 0;
int ett_isis_lsp_clv_auth = 0;
int ett_isis_lsp_clv_nlpid = 0;
int ett_isis_lsp_clv_ipv4_int_addr = 0;
int ett_isis_lsp_clv_ip_reachability = 0;

const value_name isis_lsp_istype_names[] = {
    {0, "Unused 0x0 (invalid)"},
    {1, "Level 1 IS"},
    {2, "Unused 0x2 (invalid)"},
    {3, "Level 2 IS"},
    {0, nullptr},
};

void isis_add_metric_item(proto_node *tree, int offset, uint8_t metric, const char *name, int required)
{
    bool supported = !(metric & METRIC_NOT_SUPPORTED);
    proto_tree_add_text(tree,
                        offset,
                        1,
                        "%s Metric: %s%s %s%d:%d",
                        name,
                        supported ? "Supported" : "Not supported",
                        !supported && required ? "(but is required to be)" : "",
                        metric & METRIC_RESERVED ? "(reserved bit != 0)" : "",
                        metric & METRIC_VALUE,
                        metric);
}

// The default, delay, expense and error metrics of the 4 bytes at offset, which the caller has
// found captured.
void add_four_metrics(proto_node *tree, const uint8_t *pd, int offset)
{
    static const char *const names[METRICS_LENGTH] = {"Default", "Delay", "Expense", "Error"};
    frame_reader r(pd, offset, METRICS_LENGTH);
    for (int i = 0; i < METRICS_LENGTH; i++) {
        std::optional<uint8_t> metric = r.u8();
        if (!metric)
            return;
        isis_add_metric_item(tree, r.last(), *metric, names[i], i == 0);
    }
}

void isis_dissect_neighbors_clv(const uint8_t *pd, int offset, int length, frame_data *, proto_node *tree,
                                int show_virtual, int is_es)
{
    frame_reader r(pd, offset, length);
    if (!is_es) {
        // An empty CLV has no flag byte to show.
        std::optional<uint8_t> flag = r.u8();
        if (!flag)
            return;
        if (show_virtual)
            proto_tree_add_text(tree, r.last(), 1, "%s", *flag ? "IsVirtual" : "IsNotVirtual");
        else
            proto_tree_add_text(tree, r.last(), 1, "Reserved value 0x%02x, must == 0", *flag);
    }
    const int entry_length = is_es ? ES_NEIGHBOR_LENGTH : IS_NEIGHBOR_LENGTH;
    while (r.element_left() > 0) {
        if (!r.has(entry_length)) {
            esis_add_bounded_text(
                r.offset(), r.element_left(), tree, "short E/IS reachability (%d vs %d)", r.left(), entry_length);
            return;
        }
        const uint8_t *entry = r.bytes(entry_length);
        const char *id = osi_system_id_text(entry + METRICS_LENGTH, SYSTEM_ID_LENGTH);
        proto_node *item = is_es ? proto_tree_add_text(tree, r.last(), entry_length, "ES Neighbor: %s", id)
                                 : proto_tree_add_text(tree, r.last(), entry_length, "IS Neighbor:  %s", id);
        add_four_metrics(proto_item_make_subtree(item, ett_isis_lsp_clv_is_neighbors), pd, r.last());
    }
}

void isis_lsp_l1_is_neighbors_clv(const uint8_t *pd, int offset, int length, frame_data *fd, proto_node *tree)
{
    isis_dissect_neighbors_clv(pd, offset, length, fd, tree, TRUE, FALSE);
}

void isis_lsp_l2_is_neighbors_clv(const uint8_t *pd, int offset, int length, frame_data *fd, proto_node *tree)
{
    isis_dissect_neighbors_clv(pd, offset, length, fd, tree, FALSE, FALSE);
}

void isis_lsp_es_neighbors_clv(const uint8_t *pd, int offset, int length, frame_data *fd, proto_node *tree)
{
    isis_dissect_neighbors_clv(pd, offset, length, fd, tree, TRUE, TRUE);
}

void isis_lsp_ip_reachability_clv(const uint8_t *pd, int offset, int length, frame_data *, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    while (r.element_left() > 0) {
        if (!r.has(IP_REACHABILITY_LENGTH)) {
            esis_add_bounded_text(r.offset(),
                                  r.element_left(),
                                  tree,
                                  "short IP reachability (%d vs %d)",
                                  r.left(),
                                  IP_REACHABILITY_LENGTH);
            return;
        }
        const uint8_t *entry = r.bytes(IP_REACHABILITY_LENGTH);
        const uint8_t *address = entry + METRICS_LENGTH;
        uint32_t address_net;
        std::memcpy(&address_net, address, sizeof address_net);
        proto_node *item = proto_tree_add_text(tree,
                                               r.last(),
                                               IP_REACHABILITY_LENGTH,
                                               "IP prefix: %s (%s) : %s",
                                               resolv_host_name(address_net),
                                               packet_ipv4_text(address),
                                               packet_ipv4_text(address + 4));
        add_four_metrics(proto_item_make_subtree(item, ett_isis_lsp_clv_ip_reachability), pd, r.last());
    }
}

void isis_lsp_partition_dis_clv(const uint8_t *pd, int offset, int length, frame_data *, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    const uint8_t *id = r.bytes(SYSTEM_ID_LENGTH);
    if (!id) {
        esis_add_bounded_text(offset, length, tree, "short lsp parition DIS(%d vs %d)", r.left(), SYSTEM_ID_LENGTH);
        return;
    }
    proto_tree_add_text(
        tree, offset, SYSTEM_ID_LENGTH, "Partition designated L2 IS: %s", osi_system_id_text(id, SYSTEM_ID_LENGTH));
    if (length > SYSTEM_ID_LENGTH)
        esis_add_bounded_text(r.offset(),
                              length - SYSTEM_ID_LENGTH,
                              tree,
                              "Long lsp parition DIS, %d left over",
                              length - SYSTEM_ID_LENGTH);
}

void isis_lsp_prefix_neighbors_clv(const uint8_t *pd, int offset, int length, frame_data *, proto_node *tree)
{
    frame_reader r(pd, offset, length);
    if (!r.has(METRICS_LENGTH)) {
        esis_add_bounded_text(offset, length, tree, "Short lsp prefix neighbors (%d vs %d)", r.left(), METRICS_LENGTH);
        return;
    }
    add_four_metrics(tree, pd, offset);
    isis_dissect_address_list(pd, offset + METRICS_LENGTH, length - METRICS_LENGTH, tree, ISIS_PREFIX_NEIGHBORS);
}

void isis_lsp_ip_addr_clv(const uint8_t *pd, int offset, int length, frame_data *fd, proto_node *tree)
{
    isis_dissect_ipv4_addr_clv(pd, offset, length, fd, tree, hf_isis_lsp_clv_ipv4_int_addr);
}

void isis_lsp_area_auth_clv(const uint8_t *pd, int offset, int length, frame_data *fd, proto_node *tree)
{
    isis_dissect_auth_clv(pd, offset, length, fd, tree, "Per area authentication");
}

void isis_lsp_domain_auth_clv(const uint8_t *pd, int offset, int length, frame_data *fd, proto_node *tree)
{
    isis_dissect_auth_clv(pd, offset, length, fd, tree, "Per domain authentication");
}

const isis_clv_row l1_lsp_clvs[] = {
    {1, "Area address(es)", &ett_isis_lsp_clv_area_addr, isis_dissect_area_clv},
    {2, "IS Neighbor(s)", &ett_isis_lsp_clv_is_neighbors, isis_lsp_l1_is_neighbors_clv},
    {3, "ES Neighbor(s)", &ett_isis_lsp_clv_is_neighbors, isis_lsp_es_neighbors_clv},
    {128, "IP Internal reachability", &ett_isis_lsp_clv_ip_reachability, isis_lsp_ip_reachability_clv},
    {129, "NLPID", &ett_isis_lsp_clv_nlpid, isis_dissect_nlpid_clv},
    {132, "IP Interface address(es)", &ett_isis_lsp_clv_ipv4_int_addr, isis_lsp_ip_addr_clv},
    {10, "Authentication(non-spec)", &ett_isis_lsp_clv_auth, isis_lsp_area_auth_clv},
    {133, "Authentication", &ett_isis_lsp_clv_auth, isis_lsp_area_auth_clv},
    {0, nullptr, nullptr, nullptr},
};

const isis_clv_row l2_lsp_clvs[] = {
    {1, "Area address(es)", &ett_isis_lsp_clv_area_addr, isis_dissect_area_clv},
    {2, "IS Neighbor(s)", &ett_isis_lsp_clv_is_neighbors, isis_lsp_l2_is_neighbors_clv},
    {4, "Parition Designated Level 2 IS", &ett_isis_lsp_clv_partition_dis, isis_lsp_partition_dis_clv},
    {5, "Prefix neighbors", &ett_isis_lsp_clv_prefix_neighbors, isis_lsp_prefix_neighbors_clv},
    {128, "IP Internal reachability", &ett_isis_lsp_clv_ip_reachability, isis_lsp_ip_reachability_clv},
    {129, "NLPID", &ett_isis_lsp_clv_nlpid, isis_dissect_nlpid_clv},
    {130, "IP external reachability", &ett_isis_lsp_clv_ip_reachability, isis_lsp_ip_reachability_clv},
    {132, "IP Interface address(es)", &ett_isis_lsp_clv_ipv4_int_addr, isis_lsp_ip_addr_clv},
    {10, "Authentication(non spec)", &ett_isis_lsp_clv_auth, isis_lsp_domain_auth_clv},
    {133, "Authentication", &ett_isis_lsp_clv_auth, isis_lsp_domain_auth_clv},
    {0, nullptr, nullptr, nullptr},
};

// The attached metrics the type block's bits 6-3 announce, or "<none set!>".
std::string supported_metrics_text(uint8_t type_block)
{
    static const struct {
        uint8_t bit;
        const char *name;
    } metrics[] = {{0x40, "error"}, {0x20, "expense"}, {0x10, "delay"}, {0x08, "default"}};
    std::string text;
    for (const auto &m : metrics) {
        if (type_block & m.bit)
            text += (text.empty() ? "" : ", ") + std::string(m.name);
    }
    return text.empty() ? "<none set!>" : text;
}

}  // namespace

void isis_dissect_lsp_pdu(int type, int header_length, const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!isis_fixed_part_captured(offset, LSP_FIXED_LENGTH, tree))
        return;
    frame_reader r(pd, offset, LSP_FIXED_LENGTH);
    proto_node *item = proto_tree_add_item(tree, proto_isis_lsp, offset, frame_bytes_left(offset));
    proto_node *lsp_tree = proto_item_make_subtree(item, ett_isis_lsp);
    uint16_t pdu_length = field_add(lsp_tree, hf_isis_lsp_pdu_length, r).value;
    field_add(lsp_tree, hf_isis_lsp_remaining_life, r);
    isis_add_lsp_id_item("LSP ID", lsp_tree, r.offset(), pd);
    r.skip(LSP_ID_LENGTH);
    field_add(lsp_tree, hf_isis_lsp_sequence_number, r);
    field_add(lsp_tree, hf_isis_lsp_checksum, r);
    uint8_t type_block = *r.u8();
    proto_tree_add_text(lsp_tree,
                        r.last(),
                        1,
                        "Type block(0x%02x): P:%d, Supported metric(s): %s, OL:%d, istype:%s",
                        type_block,
                        type_block & 0x80 ? 1 : 0,
                        supported_metrics_text(type_block).c_str(),
                        type_block & 0x04 ? 1 : 0,
                        packet_value_name_or(type_block & 0x03, isis_lsp_istype_names, "Unknown (0x%x)"));

    isis_dissect_pdu_clvs(type == TYPE_L1_LSP ? l1_lsp_clvs : l2_lsp_clvs,
                          pdu_length,
                          header_length,
                          pd,
                          offset + LSP_FIXED_LENGTH,
                          fd,
                          lsp_tree,
                          ett_isis_lsp_clv_unknown);
}

void register_isis_lsp()
{
    static field_reg fields[] = {
        {&hf_isis_lsp_pdu_length, {"PDU length", "isis_lsp.pdu_length", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_isis_lsp_remaining_life, {"Remaining life", "isis_lsp.remaining_life", FT_UINT16, DISPLAY_DECIMAL}},
        {&hf_isis_lsp_sequence_number, {"Sequence number", "isis_lsp.sequence_number", FT_UINT32, DISPLAY_HEX}},
        {&hf_isis_lsp_checksum, {"Checksum", "isis_lsp.checksum", FT_UINT16, DISPLAY_HEX}},
        {&hf_isis_lsp_clv_ipv4_int_addr,
         {"IPv4 interface address: ", "isis_lsp.clv_ipv4_int_addr", FT_IPv4, DISPLAY_NONE}},
    };
    static int *subtrees[] = {
        &ett_isis_lsp,
        &ett_isis_lsp_clv_area_addr,
        &ett_isis_lsp_clv_is_neighbors,
        &ett_isis_lsp_clv_unknown,
        &ett_isis_lsp_clv_partition_dis,
        &ett_isis_lsp_clv_prefix_neighbors,
        &ett_isis_lsp_clv_auth,
        &ett_isis_lsp_clv_nlpid,
        &ett_isis_lsp_clv_ipv4_int_addr,
        &ett_isis_lsp_clv_ip_reachability,
    };
    proto_isis_lsp = proto_declare_protocol("ISO 10598 ISIS Link State Protocol Data Unit", "isis_lsp");
    proto_declare_fields(proto_isis_lsp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
