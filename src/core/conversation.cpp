// Conversations, kept for one pass over the frames of a file.
#include "conversation.h"

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// An address whose bytes the key owns.
struct owned_address {
    int kind;
    std::vector<uint8_t> bytes;
};

struct conversation_key {
    owned_address src, dst;
    int port_kind;
    uint32_t src_port, dst_port;
};

// A key to look up with, pointing at the caller's addresses.
struct key_view {
    const net_address *src, *dst;
    int port_kind;
    uint32_t src_port, dst_port;
};

size_t address_length(const net_address *a)
{
    return a->address_bytes && a->length > 0 ? static_cast<size_t>(a->length) : 0;
}

owned_address net_address_copy(const net_address *a)
{
    size_t n = address_length(a);
    return {a->kind, n ? std::vector<uint8_t>(a->address_bytes, a->address_bytes + n) : std::vector<uint8_t>{}};
}

net_address address_of(const owned_address &a)
{
    net_address view;
    net_address_set(&view, a.kind, static_cast<int>(a.bytes.size()), a.bytes.data());
    return view;
}

key_view view_of(const conversation_key &k, net_address &src, net_address &dst)
{
    src = address_of(k.src);
    dst = address_of(k.dst);
    return {&src, &dst, k.port_kind, k.src_port, k.dst_port};
}

uint32_t byte_sum(const net_address *a)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < address_length(a); i++)
        sum += a->address_bytes[i];
    return sum;
}

bool address_equal(const net_address *a, const net_address *b)
{
    size_t n = address_length(a);
    return a->kind == b->kind && n == address_length(b) &&
           (n == 0 || memcmp(a->address_bytes, b->address_bytes, n) == 0);
}

// The byte sums of both addresses and both ports: the same either way round.
uint32_t conversation_key_hash(const key_view &k)
{
    return byte_sum(k.src) + byte_sum(k.dst) + k.src_port + k.dst_port;
}

// Equal in the same direction or with both ends swapped.
bool conversation_key_equal(const key_view &a, const key_view &b)
{
    if (a.port_kind != b.port_kind)
        return false;
    if (a.src_port == b.src_port && a.dst_port == b.dst_port && address_equal(a.src, b.src) &&
        address_equal(a.dst, b.dst))
        return true;
    return a.src_port == b.dst_port && a.dst_port == b.src_port && address_equal(a.src, b.dst) &&
           address_equal(a.dst, b.src);
}

struct key_hash {
    using is_transparent = void;
    size_t operator()(const conversation_key &k) const
    {
        net_address s, d;
        return conversation_key_hash(view_of(k, s, d));
    }
    size_t operator()(const key_view &k) const { return conversation_key_hash(k); }
};

struct key_equal {
    using is_transparent = void;
    bool operator()(const conversation_key &a, const conversation_key &b) const
    {
        net_address as, ad, bs, bd;
        return conversation_key_equal(view_of(a, as, ad), view_of(b, bs, bd));
    }
    bool operator()(const conversation_key &a, const key_view &b) const
    {
        net_address s, d;
        return conversation_key_equal(view_of(a, s, d), b);
    }
    bool operator()(const key_view &a, const conversation_key &b) const { return (*this)(b, a); }
};

// The keys own their address copies, so no chain of keys is kept to free them at a reset.
struct conversation_table {
    std::unordered_map<conversation_key, conversation *, key_hash, key_equal> by_key;
    std::vector<std::unique_ptr<conversation>> all;  // every conversation made since the reset
    uint32_t conversation_next_index = 0;
};

conversation_table &table()
{
    static conversation_table t;
    return t;
}

}  // namespace

void conversation_table_reset()
{
    table() = conversation_table{};
}

conversation *conversation_add(const net_address *src, const net_address *dst, int port_kind, uint32_t src_port,
                               uint32_t dst_port, void *data)
{
    conversation_table &t = table();
    auto conv = std::make_unique<conversation>();
    conv->index = t.conversation_next_index++;
    conv->data = data;
    conv->decoder = nullptr;
    conversation *result = conv.get();
    t.all.push_back(std::move(conv));
    conversation_key key{net_address_copy(src), net_address_copy(dst), port_kind, src_port, dst_port};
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

decoder_fn conversation_find_decoder(const net_address *src, const net_address *dst, int port_kind, uint32_t src_port,
                                     uint32_t dst_port)
{
    conversation *conv = conversation_find(src, dst, port_kind, src_port, dst_port);
    return conv ? conv->decoder : nullptr;
}
