// Building Rx and AFS test frames.
#include "afs-frames.h"

#include <utility>

#include "conversation.h"

std::vector<uint8_t> rx_header(const rx_fields &rx)
{
    return xdr_words({rx.epoch, rx.cid, rx.call, rx.seq, rx.serial}) +
           std::vector<uint8_t>{rx.type,
                                rx.flags,
                                rx.user_status,
                                rx.security_index,
                                static_cast<uint8_t>(rx.spare >> 8),
                                static_cast<uint8_t>(rx.spare),
                                static_cast<uint8_t>(rx.service_id >> 8),
                                static_cast<uint8_t>(rx.service_id)};
}

std::vector<uint8_t> to_server(uint16_t server_port, const std::vector<uint8_t> &payload)
{
    return ipv4_frame(17, udp_header(afs_client_port, server_port, payload.size()) + payload);
}

std::vector<uint8_t> from_server(uint16_t server_port, const std::vector<uint8_t> &payload)
{
    return between_hosts(
        ipv4_frame(17, udp_header(server_port, afs_client_port, payload.size()) + payload), rpc_server, rpc_client);
}

std::vector<uint8_t> afs_request(uint16_t server_port, uint32_t opcode, const std::vector<uint8_t> &arguments,
                                 rx_fields rx)
{
    rx.flags |= 0x01;
    return to_server(server_port, rx_header(rx) + xdr_words({opcode}) + arguments);
}

std::vector<uint8_t> afs_reply(uint16_t server_port, const std::vector<uint8_t> &results, rx_fields rx)
{
    return from_server(server_port, rx_header(rx) + results);
}

std::vector<uint8_t> afs_abort(uint16_t server_port, uint32_t code, rx_fields rx)
{
    rx.type = 4;
    return from_server(server_port, rx_header(rx) + xdr_words({code}));
}

std::vector<uint8_t> afs_chars(const std::string &name, size_t characters)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < characters; i++)
        out = out + xdr_words({i < name.size() ? static_cast<uint8_t>(name[i]) : 0u});
    return out;
}

std::string afs_lines(const char *service, const char *direction, const char *operation,
                      std::initializer_list<std::string_view> arguments)
{
    std::string out = lines({"Andrew File System (AFS)",
                             "    Service: " + std::string(service) + " " + direction,
                             "    " + std::string(operation)});
    for (std::string_view line : arguments)
        out += "        " + std::string(line) + "\n";
    return out;
}

tree_case reply_case(std::string name, std::vector<uint8_t> request, std::vector<uint8_t> reply, std::string info,
                     std::string tree)
{
    tree_case c = {std::move(name), std::move(reply), "AFS (RX)", std::move(info), std::move(tree)};
    c.earlier_frames = {std::move(request)};
    return c;
}

void afs_new_capture()
{
    decoders_startup();
    conversation_table_reset();
    packet_run_init_routines();
}
