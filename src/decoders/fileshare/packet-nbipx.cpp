// NetBIOS over IPX: name management and datagrams of the NetBIOS socket, and the NWLink SMB datagram.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "field-add.h"
#include "value-text.h"

namespace {

constexpr int NBIPX_NETWORK_SLOTS = 8;
constexpr int NBIPX_NAME_PACKET_LENGTH = 50;
constexpr int NBIPX_DATAGRAM_HEADER_LENGTH = 34;
constexpr int NWLINK_FIXED_LENGTH = 36;  // the networks, both type bytes and the message id
constexpr int NWLINK_HEADER_LENGTH = 68;
constexpr int NETBIOS_NAME_BYTES = 16;

int proto_nbipx = -1;
int ett_nbipx = 0;
int ett_nbipx_name_type_flags = 0;

const value_name nbipx_packet_type_names[] = {
    {1, "Find name"},
    {2, "Name recognized"},
    {3, "Check name"},
    {4, "Name in use"},
    {5, "Deregister name"},
    {6, "Session data"},
    {7, "Session end"},
    {8, "Session end ACK"},
    {9, "Status query"},
    {10, "Status response"},
    {11, "Directed datagram"},
    {0, nullptr},
};

const value_name nwlink_packet_type_names[] = {
    {1, "Name query"},
    {2, "SMB"},
    {3, "NetBIOS datagram"},
    {0, nullptr},
};

struct name_type_flag {
    uint8_t mask;
    const char *set;
    const char *clear;
};

const name_type_flag name_type_flags[] = {
    {0x80, "Group name", "Unique name"},
    {0x40, "Name in use", "Name not used"},
    {0x04, "Name registered", "Name not registered"},
    {0x02, "Name duplicated", "Name not duplicated"},
    {0x01, "Name deregistered", "Name not deregistered"},
};

// The route a broadcast has travelled: the eight network slots, the unused (zero) ones left out.
void add_networks(proto_node *tree, const uint8_t *pd, int offset)
{
    for (int slot = 0; slot < NBIPX_NETWORK_SLOTS; slot++) {
        const uint8_t *network = pd + offset + 4 * slot;
        if (read_be32(network) != 0)
            proto_tree_add_text(tree, offset + 4 * slot, 4, "IPX Network: %s", ipx_network_text(network));
    }
}

void add_name_type_flags(proto_node *tree, int offset, uint8_t flags)
{
    proto_node *item = proto_tree_add_text(tree, offset, 1, "Name type flag: 0x%02x", flags);
    proto_node *flags_tree = proto_item_make_subtree(item, ett_nbipx_name_type_flags);
    for (const name_type_flag &flag : name_type_flags)
        proto_tree_add_text(
            flags_tree, offset, 1, "%s", packet_bits_bool_text(flags, flag.mask, 8, flag.set, flag.clear));
}

void add_packet_type(proto_node *tree, int offset, uint8_t type, const value_name *names)
{
    proto_tree_add_text(tree, offset, 1, "Packet Type: %s (%02X)", packet_value_name_or(type, names, "Unknown"), type);
}

proto_node *add_protocol_item(proto_node *tree, int offset, int length)
{
    int shown = frame_bytes_left(offset) < length ? frame_bytes_left(offset) : length;
    return proto_item_make_subtree(proto_tree_add_item(tree, proto_nbipx, offset, shown), ett_nbipx);
}

// The name item at offset, or (when the capture cut it short) the rest as raw data: FALSE then.
int add_name_or_data(const char *label, const uint8_t *pd, int offset, proto_node *tree)
{
    if (netbios_add_name_item(label, pd, offset, tree))
        return TRUE;
    packet_rest_as_data(frame_reader(pd, offset), tree);
    return FALSE;
}

void dissect_name_packet(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    uint8_t flags = pd[offset + 32];
    uint8_t type = pd[offset + 33];
    const char *type_text = packet_value_name_or(type, nbipx_packet_type_names, "Unknown");
    if (packet_column_wanted(fd, COLFMT_INFO)) {
        char name[NETBIOS_NAME_TEXT_LENGTH];
        if (type >= 1 && type <= 5) {
            int name_type = netbios_name_to_text_at(pd, offset + 34, name);
            packet_column_set_format(fd, COLFMT_INFO, "%s %s<%02x>", type_text, name, name_type);
        } else {
            packet_column_set_text(fd, COLFMT_INFO, type_text);
        }
    }
    if (!tree)
        return;
    proto_node *nbipx_tree = add_protocol_item(tree, offset, NBIPX_NAME_PACKET_LENGTH);
    add_networks(nbipx_tree, pd, offset);
    add_name_type_flags(nbipx_tree, offset + 32, flags);
    add_packet_type(nbipx_tree, offset + 33, type, nbipx_packet_type_names);
    netbios_add_name_item("Name", pd, offset + 34, nbipx_tree);
}

void dissect_datagram(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_INFO, "NetBIOS datagram over NBIPX");
    int smb = offset + NBIPX_DATAGRAM_HEADER_LENGTH;
    if (tree) {
        proto_node *nbipx_tree = add_protocol_item(tree, offset, NBIPX_DATAGRAM_HEADER_LENGTH);
        frame_reader r(pd, offset, NBIPX_DATAGRAM_HEADER_LENGTH);
        if (!field_add_text(nbipx_tree, r, 1, "Connection control: 0x%02x"))
            return;  // nothing captured at all
        auto type = r.u8();
        if (!type)
            return;
        add_packet_type(nbipx_tree, r.last(), *type, nbipx_packet_type_names);
        if (!add_name_or_data("Receiver's Name", pd, offset + 2, nbipx_tree) ||
            !add_name_or_data("Sender's Name", pd, offset + 18, nbipx_tree))
            return;
    }
    // The SMB message goes on with or without a tree, so that SMB's own state and the columns
    // do not depend on whether a tree is built.
    if (frame_bytes_left(smb) > 0)
        netbios_dissect_smb(pd, smb, -1, fd, tree);
}

}  // namespace

void dissect_nbipx(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "NBIPX");
    if (frame_bytes_left(offset) == NBIPX_NAME_PACKET_LENGTH)
        dissect_name_packet(pd, offset, fd, tree);
    else
        dissect_datagram(pd, offset, fd, tree);
}

void nbipx_dissect_nwlink(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "NWLink");
    if (!packet_need_bytes(pd, offset, NWLINK_FIXED_LENGTH, fd, tree))
        return;
    uint8_t flags = pd[offset + 32];
    uint8_t type = pd[offset + 33];
    uint16_t message_id = read_le16(pd + offset + 34);
    if (packet_column_wanted(fd, COLFMT_INFO)) {
        char name[NETBIOS_NAME_TEXT_LENGTH];
        int name_type;
        switch (type) {
        case 1:
            name_type = netbios_name_to_text_at(pd, offset + 36, name);
            if (name_type < 0)
                packet_column_set_text(fd, COLFMT_INFO, "Name Query for " PACKET_NOT_CAPTURED_TEXT);
            else
                packet_column_set_format(fd, COLFMT_INFO, "Name Query for %s<%02x>", name, name_type);
            break;
        case 2:
            packet_column_set_text(fd, COLFMT_INFO, "SMB over NBIPX");
            break;
        case 3:
            packet_column_set_text(fd, COLFMT_INFO, "NetBIOS datagram over NBIPX");
            break;
        default:
            packet_column_set_text(fd, COLFMT_INFO, "NetBIOS over IPX (NWLink)");
        }
    }
    int carries_smb = type == 2 || type == 3;
    if (tree) {
        proto_node *nbipx_tree = add_protocol_item(tree, offset, NWLINK_HEADER_LENGTH);
        add_networks(nbipx_tree, pd, offset);
        const char *first = "Group name";
        const char *second = "Node name";
        if (carries_smb) {
            proto_tree_add_text(nbipx_tree, offset + 32, 1, "Packet type: 0x%02x", flags);
            proto_tree_add_text(
                nbipx_tree, offset + 33, 1, "Name Type: %s (0x%02x)", netbios_name_type_text(type), type);
            proto_tree_add_text(nbipx_tree, offset + 34, 2, "Message ID: 0x%04x", message_id);
            first = "Requested name";
            second = "Source name";
        } else {
            add_name_type_flags(nbipx_tree, offset + 32, flags);
        }
        if (!add_name_or_data(first, pd, offset + 36, nbipx_tree) ||
            !add_name_or_data(second, pd, offset + 36 + NETBIOS_NAME_BYTES, nbipx_tree))
            return;
        if (!carries_smb)
            add_packet_type(nbipx_tree, offset + 33, type, nwlink_packet_type_names);
    }
    int payload = offset + NWLINK_HEADER_LENGTH;
    if (frame_bytes_left(payload) <= 0)
        return;
    if (carries_smb)
        netbios_dissect_smb(pd, payload, -1, fd, tree);
    else
        dissect_data(pd, payload, fd, tree);
}

void register_nbipx()
{
    static int *subtrees[] = {&ett_nbipx, &ett_nbipx_name_type_flags};
    proto_nbipx = proto_declare_protocol("NetBIOS over IPX", "nbipx");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
