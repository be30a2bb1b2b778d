// FTP: the command and reply lines of the control connection, and the bytes of the data connection.
#include "column.h"
#include "decoder-entries.h"
#include "dispatch.h"
#include "frame-reader.h"
#include "value-text.h"

namespace {

int proto_ftp = -1;
int hf_ftp_response = -1;
int hf_ftp_request = -1;
int hf_ftp_request_command = -1;
int hf_ftp_request_data = -1;
int hf_ftp_response_code = -1;
int hf_ftp_response_data = -1;
int ett_ftp = 0;

// The number the reply word begins with ("220", "530-"); the digits that do not fit saturate.
uint32_t leading_decimal(const std::string &word)
{
    uint32_t value = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            break;
        uint32_t digit = static_cast<uint32_t>(c - '0');
        value = value > (UINT32_MAX - digit) / 10 ? UINT32_MAX : value * 10 + digit;
    }
    return value;
}

void dissect_ftp(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    int is_request = request_by_matched_port();
    first_line_split line = split_first_line(pd, offset, FIRST_LINE_FTP);
    proto_node *ftp_tree = request_response_begin(fd, tree, proto_ftp, ett_ftp, offset, "FTP");
    packet_column_set_format(
        fd, COLFMT_INFO, "%s: %s %s", is_request ? "Request" : "Response", line.word.c_str(), line.rest.c_str());
    if (!ftp_tree)
        return;
    int rest_length = frame_bytes_left(line.rest_offset);
    proto_tree_add_hidden_item(ftp_tree, hf_ftp_request, offset, line.word_length, is_request);
    proto_tree_add_hidden_item(ftp_tree, hf_ftp_response, offset, line.word_length, !is_request);
    if (is_request) {
        proto_tree_add_string_labelled(ftp_tree,
                                       hf_ftp_request_command,
                                       offset,
                                       line.word_length,
                                       line.word.c_str(),
                                       "Request: %s",
                                       line.word.c_str());
        proto_tree_add_string_labelled(ftp_tree,
                                       hf_ftp_request_data,
                                       line.rest_offset,
                                       rest_length,
                                       line.rest.c_str(),
                                       "Request Arg: %s",
                                       line.rest.c_str());
    } else {
        proto_tree_add_uint_labelled(ftp_tree,
                                     hf_ftp_response_code,
                                     offset,
                                     line.word_length,
                                     leading_decimal(line.word),
                                     "Response: %s",
                                     line.word.c_str());
        proto_tree_add_string_labelled(ftp_tree,
                                       hf_ftp_response_data,
                                       line.rest_offset,
                                       rest_length,
                                       line.rest.c_str(),
                                       "Response Arg: %s",
                                       line.rest.c_str());
    }
}

// The data connection: a listing or a file, shown as one line of text at the top level.
void ftp_dissect_data(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    frame_reader r(pd, offset);
    int captured = r.left();
    packet_column_set_text(fd, COLFMT_PROTOCOL, "FTP DATA");
    packet_column_set_format(fd, COLFMT_INFO, "FTP Data: %d bytes", captured);
    if (!tree)
        return;
    proto_tree_add_text(tree, offset, captured, "FTP Data: %s", packet_escaped_text(r.bytes(captured), captured));
}

}  // namespace

void register_ftp()
{
    static field_reg fields[] = {
        {&hf_ftp_response, {"Response", "ftp.response", FT_BOOLEAN, DISPLAY_NONE}},
        {&hf_ftp_request, {"Request", "ftp.request", FT_BOOLEAN, DISPLAY_NONE}},
        {&hf_ftp_request_command, {"Request command", "ftp.request.command", FT_STRING, DISPLAY_NONE}},
        {&hf_ftp_request_data, {"Request data", "ftp.request.data", FT_STRING, DISPLAY_NONE}},
        // An 8-bit field by design; the item keeps the whole reply code, so 530 shows and filters as 530.
        {&hf_ftp_response_code, {"Response code", "ftp.response.code", FT_UINT8, DISPLAY_DECIMAL}},
        // The filter name is spelt this way by design; filters saved with it keep working.
        {&hf_ftp_response_data, {"Response data", "ftp.reponse.data", FT_STRING, DISPLAY_NONE}},
    };
    static int *subtrees[] = {&ett_ftp};
    proto_ftp = proto_declare_protocol("File Transfer Protocol", "ftp");
    proto_declare_fields(proto_ftp, fields, array_length(fields));
    proto_declare_subtrees(subtrees, array_length(subtrees));
}

void handoff_ftp()
{
    dispatch_table_add("tcp.port", 20, ftp_dissect_data);
    dispatch_table_add("tcp.port", 21, dissect_ftp);
}
