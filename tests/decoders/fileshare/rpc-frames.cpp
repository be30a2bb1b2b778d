// Building ONC RPC test frames.
#include "rpc-frames.h"

#include <utility>

std::vector<uint8_t> between_hosts(std::vector<uint8_t> frame, uint8_t source, uint8_t destination)
{
    constexpr size_t ip = 14;
    frame[ip + 15] = source;
    frame[ip + 19] = destination;
    frame[ip + 10] = frame[ip + 11] = 0;
    uint32_t sum = 0;
    for (size_t i = 0; i < 20; i += 2)
        sum += static_cast<uint32_t>(frame[ip + i] << 8 | frame[ip + i + 1]);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    frame[ip + 10] = static_cast<uint8_t>(~sum >> 8);
    frame[ip + 11] = static_cast<uint8_t>(~sum);
    return frame;
}

namespace {

std::vector<uint8_t> udp(const std::vector<uint8_t> &message, uint16_t src_port, uint16_t dst_port)
{
    return ipv4_frame(17, udp_header(src_port, dst_port, message.size()) + message);
}

std::vector<uint8_t> tcp_segment(const std::vector<uint8_t> &payload, uint16_t src_port, uint16_t dst_port)
{
    tcp_segment_fields fields;
    fields.src_port = src_port;
    fields.dst_port = dst_port;
    fields.flags = 0x18;  // PSH, ACK
    return ipv4_frame(6, tcp_header(fields) + payload);
}

std::vector<uint8_t> tcp(const std::vector<uint8_t> &message, uint16_t src_port, uint16_t dst_port)
{
    return tcp_segment(xdr_words({0x80000000u | static_cast<uint32_t>(message.size())}) + message, src_port, dst_port);
}

}  // namespace

std::vector<uint8_t> xdr_words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(w >> shift));
    return bytes;
}

std::vector<uint8_t> xdr_string(const std::string &text)
{
    std::vector<uint8_t> bytes = xdr_words({static_cast<uint32_t>(text.size())});
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes + filler((4 - text.size() % 4) % 4);
}

std::vector<uint8_t> rpc_call(uint32_t xid, uint32_t program, uint32_t version, uint32_t procedure,
                              const std::vector<uint8_t> &arguments, const std::vector<uint8_t> &credentials)
{
    return xdr_words({xid, 0, 2, program, version, procedure}) + credentials + xdr_words({0, 0}) + arguments;
}

std::vector<uint8_t> rpc_reply(uint32_t xid, uint32_t accept_state, const std::vector<uint8_t> &results)
{
    return xdr_words({xid, 1, 0, 0, 0, accept_state}) + results;
}

std::vector<uint8_t> udp_call(const std::vector<uint8_t> &message, uint16_t client_port)
{
    return udp(message, client_port, rpc_server_port);
}

std::vector<uint8_t> udp_reply(const std::vector<uint8_t> &message, uint8_t server, uint16_t client_port)
{
    return between_hosts(udp(message, rpc_server_port, client_port), server, rpc_client);
}

std::vector<uint8_t> tcp_call(const std::vector<uint8_t> &message)
{
    return tcp(message, rpc_client_port, rpc_server_port);
}

std::vector<uint8_t> tcp_reply(const std::vector<uint8_t> &message)
{
    return between_hosts(tcp(message, rpc_server_port, rpc_client_port), rpc_server, rpc_client);
}

std::vector<uint8_t> tcp_call_unmarked(const std::vector<uint8_t> &message)
{
    return tcp_segment(message, rpc_client_port, rpc_server_port);
}
