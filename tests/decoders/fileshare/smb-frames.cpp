// SMB messages, the frames of their three roads, and the case-table test of the SMB decoders.
#include "smb-frames.h"

#include <algorithm>
#include <cstring>
#include <ostream>

#include "decoder-entries.h"
#include "frame-bytes.h"
#include "packet.h"

namespace {

constexpr uint16_t client_port = 1025;
constexpr uint16_t session_port = 139;
constexpr uint16_t datagram_port = 138;

// A NetBIOS name in the first-level encoding of the datagram service, without a scope.
std::vector<uint8_t> encoded_name(const char *text, uint8_t type)
{
    std::vector<uint8_t> bytes(text, text + std::strlen(text));
    bytes.resize(15, ' ');
    bytes.push_back(type);
    std::vector<uint8_t> out = {0x20};
    for (uint8_t b : bytes) {
        out.push_back(static_cast<uint8_t>('A' + (b >> 4)));
        out.push_back(static_cast<uint8_t>('A' + (b & 0x0F)));
    }
    out.push_back(0);
    return out;
}

std::vector<uint8_t> be16(size_t v)
{
    return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

std::vector<uint8_t> session_frame(uint16_t src, uint16_t dst, const std::vector<uint8_t> &message)
{
    tcp_segment_fields fields;
    fields.src_port = src;
    fields.dst_port = dst;
    fields.ack = 1;
    fields.flags = 0x18;  // PSH, ACK
    std::vector<uint8_t> nbss = hex("00 00") + be16(message.size()) + message;
    std::vector<uint8_t> tcp = tcp_header(fields) + nbss;
    std::vector<uint8_t> ip = ipv4_header(6, tcp.size());
    // The server's answers come from the server's address (swapping the two keeps the checksum).
    if (src == session_port)
        std::swap_ranges(ip.begin() + 12, ip.begin() + 16, ip.begin() + 16);
    return ether2_header(0x0800) + ip + tcp;
}

// The messages every prefix of which dissect_smb decodes.
std::vector<std::pair<std::string, smb_case>> &prefix_messages()
{
    static std::vector<std::pair<std::string, smb_case>> messages;
    return messages;
}

}  // namespace

std::vector<uint8_t> le16(uint16_t v)
{
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

std::vector<uint8_t> le32(uint32_t v)
{
    return le16(static_cast<uint16_t>(v)) + le16(static_cast<uint16_t>(v >> 16));
}

std::vector<uint8_t> cstr(const char *text)
{
    return std::vector<uint8_t>(text, text + std::strlen(text) + 1);
}

std::vector<uint8_t> ustr(const char *text)
{
    std::vector<uint8_t> out;
    for (const char *p = text; *p; p++)
        out = out + std::vector<uint8_t>{static_cast<uint8_t>(*p), 0};
    return out + hex("0000");
}

std::vector<uint8_t> smb_header(const smb_header_fields &f)
{
    return hex("ff534d42") + std::vector<uint8_t>{f.command, f.error_class, 0} + le16(f.error_code) +
           std::vector<uint8_t>{f.flags} + le16(f.flags2) + filler(12) + le16(f.tid) + le16(f.pid) + le16(f.uid) +
           le16(f.mid);
}

std::vector<uint8_t> smb_request(uint8_t command, const std::vector<uint8_t> &body)
{
    smb_header_fields fields;
    fields.command = command;
    return smb_header(fields) + body;
}

std::vector<uint8_t> smb_response(uint8_t command, const std::vector<uint8_t> &body, uint16_t error_code,
                                  uint8_t error_class)
{
    smb_header_fields fields;
    fields.command = command;
    fields.flags = 0x80;
    fields.error_class = error_class;
    fields.error_code = error_code;
    return smb_header(fields) + body;
}

std::string smb_header_lines(const char *command_name, bool response)
{
    return lines(
        {"Server Message Block Protocol",
         "    Message Type: 0xFF",
         "    Server Component: SMB",
         "    Command: " + std::string(command_name),
         "    Error Class: Success",
         "    Reserved: 0",
         "    Error Code: No Error",
         response ? "    Flags: 0x80" : "    Flags: 0x00",
         "        .... ...0 = Lock&Read, Write&Unlock not supported",
         "        .... ..0. = Receive buffer not posted",
         "        .... 0... = Path names case sensitive",
         "        ...0 .... = Pathnames not canonicalized",
         "        ..0. .... = OpLocks not requested/granted",
         "        .0.. .... = Notify open only",
         response ? "        1... .... = Response to client/redirector" : "        0... .... = Request to server",
         "    Flags2: 0x0000",
         "        .... .... .... ...0 = Long file names not supported",
         "        .... .... .... ..0. = Extended attributes not supported",
         "        .... .... .... .0.. = Security signatures not supported",
         "        .... 0... .... .... = Extended security negotiation not supported",
         "        ...0 .... .... .... = Don't resolve pathnames with DFS",
         "        ..0. .... .... .... = Don't permit reads if execute-only",
         "        .0.. .... .... .... = Error codes are DOS error codes",
         "        0... .... .... .... = Strings are ASCII",
         "    Reserved: 6 WORDS",
         "    Network Path/Tree ID (TID): 1 (0001)",
         "    Process ID (PID): 2 (0002)",
         "    User ID (UID): 3 (0003)",
         "    Multiplex ID (MID): 4 (0004)"});
}

void PrintTo(const smb_case &c, std::ostream *out)
{
    *out << c.name;
}

std::vector<uint8_t> smb_frame(smb_road road, const std::vector<uint8_t> &message, int *smb_offset)
{
    std::vector<uint8_t> frame;
    switch (road) {
    case SMB_TO_SERVER:
        frame = session_frame(client_port, session_port, message);
        break;
    case SMB_FROM_SERVER:
        frame = session_frame(session_port, client_port, message);
        break;
    case SMB_DATAGRAM: {
        std::vector<uint8_t> names = encoded_name("FRED", 0x20) + encoded_name("WORKGROUP", 0x1E);
        std::vector<uint8_t> datagram = hex("11 02 1234 c0000201 008a") + be16(names.size() + message.size()) +
                                        hex("0000") + names + message;
        std::vector<uint8_t> udp = udp_header(datagram_port, datagram_port, datagram.size()) + datagram;
        frame = ether2_header(0x0800) + ipv4_header(17, udp.size()) + udp;
        break;
    }
    case SMB_OVER_LLC: {
        // A Data Only Last frame of NetBIOS: its 14-byte header, then the message.
        std::vector<uint8_t> llc = hex("f0f003 0e00 ffef 16 00 0000 3412 7856 0102") + message;
        frame = ieee8023_header(static_cast<uint16_t>(llc.size())) + llc;
        break;
    }
    }
    if (smb_offset)
        *smb_offset = static_cast<int>(frame.size() - message.size());
    return frame;
}

decoded_frame decode_smb(smb_road road, const std::vector<uint8_t> &message, bool with_tree)
{
    int offset = 0;
    std::vector<uint8_t> frame = smb_frame(road, message, &offset);
    return decode_smb_at(road, frame, offset, with_tree);
}

decoded_frame decode_smb_at(smb_road road, const std::vector<uint8_t> &frame, int offset, bool with_tree)
{
    return decode_with(frame, [&](const uint8_t *pd, frame_data *fd, proto_node *tree) {
        // What the roads' decoders leave in the decode state for SMB.
        switch (road) {
        case SMB_TO_SERVER:
        case SMB_FROM_SERVER:
            dstate.port_kind = PORT_TCP;
            dstate.src_port = road == SMB_TO_SERVER ? client_port : session_port;
            dstate.dst_port = road == SMB_TO_SERVER ? session_port : client_port;
            dstate.matched_key = session_port;
            break;
        case SMB_DATAGRAM:
            dstate.port_kind = PORT_UDP;
            dstate.src_port = dstate.dst_port = dstate.matched_key = datagram_port;
            break;
        case SMB_OVER_LLC:
            dstate.port_kind = PORT_NONE;
            dstate.matched_key = 0xF0;
            break;
        }
        dissect_smb(pd, offset, fd, with_tree ? tree : nullptr, frame_bytes_left(offset));
    });
}

int add_smb_samples(const char *group, const std::vector<smb_case> &cases)
{
    for (const smb_case &c : cases) {
        std::string name = std::string(group) + "." + c.name;
        add_sample(name, KVN_ENCAP_ETHER, smb_frame(c.road, c.message));
        prefix_messages().emplace_back(name, c);
    }
    return TRUE;
}

TEST_P(SmbMessages, PrintsTreeAndColumns)
{
    const smb_case &c = GetParam();
    decoded_frame out = decode_smb(c.road, c.message);
    EXPECT_EQ(tree_from(out.tree, first_line(c.tree).c_str()), c.tree);
    EXPECT_EQ(out.protocol, "SMB");
    EXPECT_EQ(out.info, c.info);
    decoded_frame without_tree = decode_smb(c.road, c.message, false);
    EXPECT_EQ(without_tree.protocol, out.protocol);
    EXPECT_EQ(without_tree.info, out.info);
}

// Every prefix of every message decodes within its bytes, with the same columns with a tree and
// without one; a cut message ends in raw data or in the last line it could show.
TEST(SmbMessages, EveryPrefixDecodes)
{
    ASSERT_FALSE(prefix_messages().empty());
    for (const auto &[name, c] : prefix_messages()) {
        SCOPED_TRACE(name);
        for (size_t n = 0; n <= c.message.size(); n++) {
            SCOPED_TRACE(n);
            std::vector<uint8_t> prefix(c.message.begin(), c.message.begin() + static_cast<std::ptrdiff_t>(n));
            decoded_frame with = decode_smb(c.road, prefix);
            decoded_frame without = decode_smb(c.road, prefix, false);
            EXPECT_EQ(with.info, without.info);
            EXPECT_EQ(with.protocol, without.protocol);
        }
    }
}

std::vector<uint8_t> smb_transaction_message(const smb_transaction &t)
{
    smb_header_fields fields;
    fields.command = t.command;
    fields.flags = t.response ? 0x80 : 0x00;
    fields.flags2 = t.flags2;
    fields.mid = t.mid;
    const size_t words = t.response ? 10 : 14;
    const size_t after_counts = 32 + 1 + 2 * (words + t.setup.size()) + 2;
    std::vector<uint8_t> name;
    if (t.name && (t.flags2 & 0x8000)) {
        if (after_counts % 2)
            name.push_back(0);
        name = name + ustr(t.name);
    } else if (t.name) {
        name = cstr(t.name);
    } else if (t.command == 0x32 && !t.response) {
        name = hex("0000");
    }
    size_t at = after_counts + name.size();
    std::vector<uint8_t> pad1(at % 2);
    at += pad1.size();
    const size_t parameter_offset = at;
    at += t.parameters.size();
    std::vector<uint8_t> pad2(at % 2);
    at += pad2.size();
    const size_t data_offset = at;
    std::vector<uint8_t> bytes = name + pad1 + t.parameters + pad2 + t.data;
    auto u16 = [](size_t v) { return le16(static_cast<uint16_t>(v)); };
    std::vector<uint8_t> body = {static_cast<uint8_t>(words + t.setup.size())};
    if (t.response)
        body = body + u16(t.parameters.size()) + u16(t.data.size()) + le16(0) + u16(t.parameters.size()) +
               u16(parameter_offset) + le16(0) + u16(t.data.size()) + u16(data_offset) + le16(0);
    else
        body = body + u16(t.parameters.size()) + u16(t.data.size()) + le16(0) + le16(0) + hex("00 00") + le16(0) +
               le32(0) + le16(0) + u16(t.parameters.size()) + u16(parameter_offset) + u16(t.data.size()) +
               u16(data_offset);
    body = body + std::vector<uint8_t>{static_cast<uint8_t>(t.setup.size()), 0};
    for (uint16_t s : t.setup)
        body = body + le16(s);
    return smb_header(fields) + body + u16(bytes.size()) + bytes;
}

std::vector<uint8_t> smb_transaction_frame(smb_road road, const smb_transaction &t)
{
    return smb_frame(road, smb_transaction_message(t));
}
