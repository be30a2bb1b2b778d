// Conversations, kept for one pass over the frames of a file.
#include "conversation.h"

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

struct conversation_key {
    int src_kind, dst_kind;
    std::vector<uint8_t> src, dst; // owned copies of the address bytes
    int port_kind;
    uint32_t src_port, dst_port;
};

// A key to look up with, pointing at the caller's addresses.
struct key_view {
    const net_address *src, *dst;
    int port_kind;
    uint32_t src_port, dst_port;
};

uint32_t byte_sum(const uint8_t *p, size_t n)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < n; i++)
        sum += p[i];
    return sum;
}

size_t address_length(const net_address *a)
{
    return a->address_bytes && a->length > 0 ? static_cast<size_t>(a->length) : 0;
}

bool address_equal(int kind, const std::vector<uint8_t> &bytes, const net_address *b)
{
    size_t n = address_length(b);
    return kind == b->kind && bytes.size() == n && (n == 0 || memcmp(bytes.data(), b->address_bytes, n) == 0);
}

struct key_hash {
    using is_transparent = void;
    size_t operator()(const conversation_key &k) const
    {
        return byte_sum(k.src.data(), k.src.size()) + byte_sum(k.dst.data(), k.dst.size()) + k.src_port +
               k.dst_port;
    }
    size_t operator()(const key_view &k) const
    {
        uint32_t sum = byte_sum(k.src->address_bytes, address_length(k.src)) +
                       byte_sum(k.dst->address_bytes, address_length(k.dst)) + k.src_port + k.dst_port;
        return sum;
    }
};

bool view_equal(const conversation_key &a, const key_view &b)
{
    if (a.port_kind != b.port_kind)
        return false;
    if (a.src_port == b.src_port && a.dst_port == b.dst_port && address_equal(a.src_kind, a.src, b.src) &&
        address_equal(a.dst_kind, a.dst, b.dst))
        return true;
    return a.src_port == b.dst_port && a.dst_port == b.src_port && address_equal(a.src_kind, a.src, b.dst) &&
           address_equal(a.dst_kind, a.dst, b.src);
}

struct key_equal {
    using is_transparent = void;
    static key_view view(const conversation_key &k, net_address &s, net_address &d)
    {
        net_address_set(&s, k.src_kind, static_cast<int>(k.src.size()), k.src.data());
        net_address_set(&d, k.dst_kind, static_cast<int>(k.dst.size()), k.dst.data());
        return {&s, &d, k.port_kind, k.src_port, k.dst_port};
    }
    bool operator()(const conversation_key &a, const conversation_key &b) const
    {
        net_address s, d;
        return view_equal(a, view(b, s, d));
    }
    bool operator()(const conversation_key &a, const key_view &b) const { return view_equal(a, b); }
    bool operator()(const key_view &a, const conversation_key &b) const { return view_equal(b, a); }
};

struct conversation_table {
    std::unordered_map<conversation_key, conversation *, key_hash, key_equal> by_key;
    std::vector<std::unique_ptr<conversation>> all; // every conversation made since the reset
    uint32_t next_index = 0;
};

conversation_table &table()
{
    static conversation_table t;
    return t;
}

std::vector<uint8_t> copy_bytes(const net_address *a)
{
    size_t n = address_length(a);
    return n ? std::vector<uint8_t>(a->address_bytes, a->address_bytes + n) : std::vector<uint8_t>{};
}

} // namespace

void conversation_table_reset()
{
    table() = conversation_table{};
}

conversation *conversation_add(const net_address *src, const net_address *dst, int port_kind, uint32_t src_port,
                               uint32_t dst_port, void *data)
{
    conversation_table &t = table();
    auto conv = std::make_unique<conversation>();
    conv->index = t.next_index++;
    conv->data = data;
    conv->decoder = nullptr;
    conversation *result = conv.get();
    t.all.push_back(std::move(conv));
    conversation_key key{src->kind, dst->kind, copy_bytes(src), copy_bytes(dst), port_kind, src_port, dst_port};
    t.by_key.insert_or_assign(std::move(key), result);
    return result;
}

conversation *conversation_find(const net_address *src, const net_address *dst, int port_kind, uint32_t src_port,
                                uint32_t dst_port)
{
    conversation_table &t = table();
    auto it = t.by_key.find(key_view{src, dst, port_kind, src_port, dst_port});
    return it == t.by_key.end() ? nullptr : it->second;
}

decoder_fn conversation_find_decoder(const net_address *src, const net_address *dst, int port_kind,
                                     uint32_t src_port, uint32_t dst_port)
{
    conversation *conv = conversation_find(src, dst, port_kind, src_port, dst_port);
    return conv ? conv->decoder : nullptr;
}
