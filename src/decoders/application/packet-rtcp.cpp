// RTCP: compound control packets with their sender and receiver reports and source descriptions.
#include "column.h"
#include "decode-limits.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "field-add.h"
#include "rtp-common.h"

namespace {

constexpr int RTCP_REPORT_BLOCK_LENGTH = 24;
constexpr int RTCP_SENDER_INFO_LENGTH = 24;

enum rtcp_packet_type : uint8_t {
    RTCP_SR = 200,
    RTCP_RR = 201,
    RTCP_SDES = 202,
};

int proto_rtcp = -1;
int ett_rtcp = 0;

const value_name rtcp_packet_type_names[] = {
    {200, "SR: Sender Report"},
    {201, "RR: Receiver Report"},
    {202, "SDES: Source Description"},
    {203, "BYE: Goodbye"},
    {204, "APP: Application-defined"},
    {0, nullptr},
};

const value_name rtcp_sdes_type[] = {
    {1, "CNAME (user and domain)"},
    {2, "NAME (common name)"},
    {3, "EMAIL (e-mail address)"},
    {4, "PHONE (phone number)"},
    {5, "LOC (geographic location)"},
    {6, "TOOL (name/version of source app)"},
    {7, "NOTE (note about source)"},
    {8, "PRIV (private extensions)"},
    {0, nullptr},
};

void add_partial_warning(proto_node *tree, const frame_reader &r, int needed)
{
    if (!r.has(needed))
        proto_tree_add_text(tree, r.offset(), 0, "Warning: Bad packet length -- data might be incorrect");
}

// Report block number (from 1); FALSE when its first byte is not there.
int add_report_block(proto_node *tree, frame_reader &body, unsigned number)
{
    if (!body.has(1))
        return FALSE;
    add_partial_warning(tree, body, RTCP_REPORT_BLOCK_LENGTH);
    std::optional<uint32_t> ssrc = body.be32();
    if (!ssrc)
        return TRUE;
    proto_tree_add_text(tree, body.last(), 4, "Source %u SSRC: %u", number, *ssrc);
    if (field_add_text(tree, body, 1, "Fraction lost: %u / 256") &&
        field_add_text(tree, body, 3, "Cumulative Packets Lost: %u") &&
        field_add_text(tree, body, 4, "Extended Highest Seq #: %u") && field_add_text(tree, body, 4, "Jitter: %u") &&
        field_add_text(tree, body, 4, "Last SR timestamp (middle): %u"))
        field_add_text(tree, body, 4, "Delay Since Last SR: %u");
    return TRUE;
}

int add_report_blocks(proto_node *tree, frame_reader &body, unsigned count)
{
    for (unsigned i = 1; i <= count; i++)
        if (!add_report_block(tree, body, i))
            return FALSE;
    return TRUE;
}

int add_sender_report(proto_node *tree, frame_reader &body, unsigned count)
{
    add_partial_warning(tree, body, RTCP_SENDER_INFO_LENGTH);
    for (const char *format : {"Sender's SSRC: %u",
                               "NTP timestamp, MSW: %u",
                               "NTP timestamp, LSW: %u",
                               "RTP timestamp: %u",
                               "Sender's packet count: %u",
                               "Sender's octet count: %u"})
        if (!field_add_text(tree, body, 4, format))
            return TRUE;  // the warning above says the rest is missing
    return add_report_blocks(tree, body, count);
}

int add_receiver_report(proto_node *tree, frame_reader &body, unsigned count)
{
    if (!field_add_text(tree, body, 4, "Sender SSRC: %u"))
        return FALSE;
    return add_report_blocks(tree, body, count);
}

// The source description's chunks; FALSE when one runs past the packet's end.
int add_source_description(proto_node *tree, frame_reader &body, unsigned count, int packet_start)
{
    for (unsigned chunk = 1; chunk <= count; chunk++) {
        std::optional<uint32_t> ssrc = body.be32();
        if (!ssrc)
            return FALSE;
        proto_tree_add_text(tree, body.last(), 4, "Chunk %u SSRC: %u", chunk, *ssrc);
        for (;;) {
            std::optional<uint8_t> type = body.u8();
            if (!type)
                return FALSE;
            if (*type == 0) {
                int used = body.offset() - packet_start;
                int padding = (4 - used % 4) % 4;
                int start = body.last();
                if (!body.skip(padding))
                    return FALSE;
                proto_tree_add_text(tree, start, 1 + padding, "(end of chunk and alignment padding)");
                break;
            }
            proto_tree_add_text(
                tree, body.last(), 1, "Chunk type: %s", packet_value_name_or(*type, rtcp_sdes_type, "UNKNOWN"));
            std::optional<uint8_t> length = body.u8();
            if (!length)
                return FALSE;
            proto_tree_add_text(tree, body.last(), 1, "Chunk length: %u", *length);
            const uint8_t *text = body.bytes(*length);
            if (!text)
                return FALSE;
            proto_tree_add_text(tree, body.last(), *length, "Chunk string: %s", packet_escaped_text(text, *length));
        }
    }
    return TRUE;
}

// One packet of the compound; the offset after it, or -1 when it ran out of bytes.
int rtcp_dissect_packet(const uint8_t *pd, int offset, proto_node *tree)
{
    frame_reader header(pd, offset);
    proto_node *item = proto_tree_add_item(tree, proto_rtcp, offset, header.left());
    proto_node *rtcp_tree = proto_item_make_subtree(item, ett_rtcp);
    std::optional<uint8_t> first = header.u8();
    if (!first)
        return -1;
    const unsigned count = *first & 0x1F;
    proto_tree_add_text(rtcp_tree, offset, 1, "Version: %u (%s)", *first >> 6, rtp_version_text(*first >> 6));
    proto_tree_add_text(rtcp_tree, offset, 1, "Padding: %u", (*first >> 5) & 1);
    proto_tree_add_text(rtcp_tree, offset, 1, "Count: %u", count);
    std::optional<uint8_t> type = header.u8();
    if (!type)
        return -1;
    proto_tree_add_text(rtcp_tree,
                        header.last(),
                        1,
                        "Type: %u (%s)",
                        *type,
                        packet_value_name_or(*type, rtcp_packet_type_names, "Unknown"));
    field_read length = field_add_text(rtcp_tree, header, 2, "Length / 4 - 1: %u");
    if (!length)
        return -1;
    const int end = offset + 4 + 4 * static_cast<int>(length.value);
    frame_reader body(pd, header.offset(), end - header.offset());
    int decoded;
    switch (*type) {
    case RTCP_SR:
        decoded = add_sender_report(rtcp_tree, body, count);
        break;
    case RTCP_RR:
        decoded = add_receiver_report(rtcp_tree, body, count);
        break;
    case RTCP_SDES:
        decoded = add_source_description(rtcp_tree, body, count, offset);
        break;
    default:
        proto_tree_add_text(rtcp_tree, body.offset(), frame_reader(pd, body.offset()).left(), "TYPE NOT HANDLED YET");
        return end;
    }
    if (!decoded || body.cut_by_capture())
        return -1;  // the packet runs past the captured bytes
    if (body.offset() < end)
        proto_tree_add_text(
            rtcp_tree, body.offset(), end - body.offset(), "Extra data (%d bytes)", end - body.offset());
    return end;
}

}  // namespace

void dissect_rtcp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    packet_column_set_text(fd, COLFMT_PROTOCOL, "RTCP");
    if (!tree)
        return;
    while (offset < dstate.captured_length) {
        offset = rtcp_dissect_packet(pd, offset, tree);
        if (offset < 0) {
            rtp_add_unexpected_end(tree, frame_reader(pd, 0));
            return;
        }
    }
}

void register_rtcp()
{
    static int *subtrees[] = {&ett_rtcp};
    proto_rtcp = proto_declare_protocol("RTP Control Protocol", "rtcp");
    proto_declare_subtrees(subtrees, array_length(subtrees));
}
