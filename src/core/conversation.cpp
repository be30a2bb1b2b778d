// Conversations, kept for one pass over the frames of a file.
#include "conversation.h"

#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// An address whose bytes the key owns: in the key itself up to the size of an IPv6 address.
struct owned_address {
    static constexpr size_t inline_size = 16;
    int kind;
    uint32_t length;
    uint8_t inline_bytes[inline_size];
    std::unique_ptr<uint8_t[]> heap_bytes;
    const uint8_t *bytes() const { return length > inline_size ? heap_bytes.get() : inline_bytes; }
};

// Both kinds of key carry their hash, made once: the table asks for a key's hash at every step of a
// bucket walk, and keys of different hashes are told apart without comparing addresses.
struct conversation_key {
    owned_address src, dst;
    int port_kind;
    uint32_t src_port, dst_port;
    size_t hash;
};

// A key to look up with, pointing at the caller's addresses.
struct key_view {
    const net_address *src, *dst;
    int port_kind;
    uint32_t src_port, dst_port;
    size_t hash;
};

size_t address_length(const net_address *a)
{
    return a->address_bytes && a->length > 0 ? static_cast<size_t>(a->length) : 0;
}

owned_address net_address_copy(const net_address *a)
{
    size_t n = address_length(a);
    owned_address copy{a->kind, static_cast<uint32_t>(n), {}, nullptr};
    uint8_t *to = copy.inline_bytes;
    if (n > owned_address::inline_size) {
        copy.heap_bytes = std::make_unique<uint8_t[]>(n);
        to = copy.heap_bytes.get();
    }
    if (n)
        memcpy(to, a->address_bytes, n);
    return copy;
}

net_address address_of(const owned_address &a)
{
    net_address view;
    net_address_set(&view, a.kind, static_cast<int>(a.length), a.length ? a.bytes() : nullptr);
    return view;
}

key_view view_of(const conversation_key &k, net_address &src, net_address &dst)
{
    src = address_of(k.src);
    dst = address_of(k.dst);
    return {&src, &dst, k.port_kind, k.src_port, k.dst_port, k.hash};
}

// The 64-bit finaliser of MurmurHash3: every input bit reaches every output bit.
uint64_t mix(uint64_t x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// One end of a conversation: its address (kind, length and bytes) and its port.
uint64_t end_hash(const net_address *a, uint32_t port)
{
    size_t n = address_length(a);
    uint64_t h = mix(0x9e3779b97f4a7c15ULL ^ (static_cast<uint64_t>(static_cast<uint32_t>(a->kind)) << 32 | port));
    const uint8_t *p = a->address_bytes;
    for (; n >= 8; n -= 8, p += 8) {
        uint64_t word;
        memcpy(&word, p, 8);
        h = mix(h ^ word);
    }
    uint64_t rest = 0;
    if (n)
        memcpy(&rest, p, n);
    return mix(h ^ rest ^ static_cast<uint64_t>(address_length(a)) << 56);
}

bool address_equal(const net_address *a, const net_address *b)
{
    size_t n = address_length(a);
    if (a->kind != b->kind || n != address_length(b))
        return false;
    // The common lengths compared in place: a library call for four bytes costs more than the rest.
    switch (n) {
    case 0:
        return true;
    case 4:
        return memcmp(a->address_bytes, b->address_bytes, 4) == 0;
    case 6:
        return memcmp(a->address_bytes, b->address_bytes, 6) == 0;
    case 16:
        return memcmp(a->address_bytes, b->address_bytes, 16) == 0;
    default:
        return memcmp(a->address_bytes, b->address_bytes, n) == 0;
    }
}

// Both ends hashed on their own and taken in the order of their hashes, so the same either way
// round; a sum of bytes and ports would put whole subnets and port ranges into one bucket.
size_t conversation_key_hash(const key_view &k)
{
    uint64_t a = end_hash(k.src, k.src_port), b = end_hash(k.dst, k.dst_port);
    if (a > b)
        std::swap(a, b);
    return static_cast<size_t>(mix(a * 0x9e3779b97f4a7c15ULL + b + static_cast<uint64_t>(k.port_kind)));
}

key_view make_key_view(const net_address *src, const net_address *dst, int port_kind, uint32_t src_port,
                       uint32_t dst_port)
{
    key_view view{src, dst, port_kind, src_port, dst_port, 0};
    view.hash = conversation_key_hash(view);
    return view;
}

// Equal in the same direction or with both ends swapped (which hash the same).
bool conversation_key_equal(const key_view &a, const key_view &b)
{
    if (a.hash != b.hash || a.port_kind != b.port_kind)
        return false;
    if (a.src_port == b.src_port && a.dst_port == b.dst_port && address_equal(a.src, b.src) &&
        address_equal(a.dst, b.dst))
        return true;
    return a.src_port == b.dst_port && a.dst_port == b.src_port && address_equal(a.src, b.dst) &&
           address_equal(a.dst, b.src);
}

struct key_hash {
    using is_transparent = void;
    size_t operator()(const conversation_key &k) const { return k.hash; }
    size_t operator()(const key_view &k) const { return k.hash; }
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
    std::deque<conversation> all;  // every conversation made since the reset, where it was made
    uint32_t conversation_next_index = 0;
};

// Looked up for every TCP and UDP payload: held by a pointer, so that the look-up inlines, and never
// destroyed.
conversation_table &table()
{
    static conversation_table *const t = new conversation_table;
    return *t;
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
    conversation *result = &t.all.emplace_back(conversation{t.conversation_next_index++, data, nullptr});
    key_view view = make_key_view(src, dst, port_kind, src_port, dst_port);
    conversation_key key{net_address_copy(src), net_address_copy(dst), port_kind, src_port, dst_port, view.hash};
    t.by_key.insert_or_assign(std::move(key), result);
    return result;
}

conversation *conversation_find(const net_address *src, const net_address *dst, int port_kind, uint32_t src_port,
                                uint32_t dst_port)
{
    conversation_table &t = table();
    // Most segments are looked up while nothing has made a conversation.
    if (t.by_key.empty())
        return nullptr;
    auto it = t.by_key.find(make_key_view(src, dst, port_kind, src_port, dst_port));
    return it == t.by_key.end() ? nullptr : it->second;
}

decoder_fn conversation_find_decoder(const net_address *src, const net_address *dst, int port_kind, uint32_t src_port,
                                     uint32_t dst_port)
{
    conversation *conv = conversation_find(src, dst, port_kind, src_port, dst_port);
    return conv ? conv->decoder : nullptr;
}
