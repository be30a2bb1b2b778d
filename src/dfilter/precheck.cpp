// Telling from a frame's bytes alone that a filter cannot match it, before the frame is decoded.
//
// A relation "field == literal" can hold only if some item of the field has the literal's value. For
// the fields below, an item's value is always the frame's own bytes where the item lies (an address
// or a port as it stands in its header, in network order), so it can hold only if those bytes occur
// somewhere in the frame. Such relations, joined by "and" and "or", give a test that is never false
// for a frame that the filter matches; anything else (other fields, other operators, "not", "xor")
// counts as "may match".
#include <cstring>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "byte-order.h"
#include "dfilter-int.h"

namespace {

// Whether the needle (at least 2 bytes) occurs among the n bytes, one position at a time.
bool contains_bytewise(const uint8_t *bytes, size_t n, const uint8_t *needle, size_t length)
{
    for (size_t at = 0; at + length <= n; at++)
        if (bytes[at] == needle[0] && std::memcmp(bytes + at + 1, needle + 1, length - 1) == 0)
            return true;
    return false;
}

// Every frame a filter tests is searched, and the C library's search is slow on needles this short,
// so candidates are found many positions at a time: in each round the bytes at the positions, the
// bytes one further on and the bytes where the needle's last byte would be are compared at once.
#if defined(__x86_64__) && defined(__GNUC__)
// Whether the needle starts at one of the 32 positions from at on: reads bytes [at, at + length + 31).
__attribute__((target("avx2"), always_inline)) inline bool round_avx2(const uint8_t *bytes, size_t at,
                                                                      const uint8_t *needle, size_t length)
{
    __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + at));
    __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + at + 1));
    __m256i end = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + at + length - 1));
    __m256i hits = _mm256_and_si256(_mm256_cmpeq_epi8(here, _mm256_set1_epi8(static_cast<char>(needle[0]))),
                                    _mm256_cmpeq_epi8(next, _mm256_set1_epi8(static_cast<char>(needle[1]))));
    hits = _mm256_and_si256(hits, _mm256_cmpeq_epi8(end, _mm256_set1_epi8(static_cast<char>(needle[length - 1]))));
    for (auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(hits)); mask != 0; mask &= mask - 1) {
        size_t start = at + static_cast<size_t>(__builtin_ctz(mask));
        if (std::memcmp(bytes + start + 2, needle + 2, length - 2) == 0)
            return true;
    }
    return false;
}

__attribute__((target("avx2"))) bool contains_avx2(const uint8_t *bytes, size_t n, const uint8_t *needle,
                                                   size_t length)
{
    if (n < length + 31)
        return contains_bytewise(bytes, n, needle, length);
    size_t at = 0;
    for (; at + length + 31 <= n; at += 32)
        if (round_avx2(bytes, at, needle, length))
            return true;
    // The starts left over are tested by one more round ending at the last byte (it tests some
    // starts again).
    return at + length <= n && round_avx2(bytes, n - length - 31, needle, length);
}
#endif

#ifdef __SSE2__
// Whether the needle starts at one of the 16 positions from at on: reads bytes [at, at + length + 15).
inline bool round_sse2(const uint8_t *bytes, size_t at, const uint8_t *needle, size_t length)
{
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at));
    __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at + 1));
    __m128i end = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at + length - 1));
    __m128i hits = _mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8(static_cast<char>(needle[0]))),
                                 _mm_cmpeq_epi8(next, _mm_set1_epi8(static_cast<char>(needle[1]))));
    hits = _mm_and_si128(hits, _mm_cmpeq_epi8(end, _mm_set1_epi8(static_cast<char>(needle[length - 1]))));
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0; mask &= mask - 1) {
        size_t start = at + static_cast<size_t>(__builtin_ctz(mask));
        if (std::memcmp(bytes + start + 2, needle + 2, length - 2) == 0)
            return true;
    }
    return false;
}
#endif

bool contains_sse2(const uint8_t *bytes, size_t n, const uint8_t *needle, size_t length)
{
#ifdef __SSE2__
    if (n < length + 15)
        return contains_bytewise(bytes, n, needle, length);
    size_t at = 0;
    for (; at + length + 15 <= n; at += 16)
        if (round_sse2(bytes, at, needle, length))
            return true;
    return at + length <= n && round_sse2(bytes, n - length - 15, needle, length);
#else
    return contains_bytewise(bytes, n, needle, length);
#endif
}

bool contains(const uint8_t *bytes, size_t n, const uint8_t *needle, size_t length)
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return contains_avx2(bytes, n, needle, length);
#endif
    return contains_sse2(bytes, n, needle, length);
}

// The fields whose items hold the frame's bytes at the item, in network order.
constexpr const char *byte_valued_fields[] = {
    "eth.dst", "eth.src",
    "ip.src", "ip.dst", "ip.addr",
    "ipv6.src", "ipv6.dst",
    "tcp.srcport", "tcp.dstport", "tcp.port",
    "udp.srcport", "udp.dstport", "udp.port",
};

}  // namespace

int dfilter_field_holds_frame_bytes(int field_id)
{
    const hfinfo *hf = proto_field_record(field_id);
    if (!hf || !hf->abbrev)
        return FALSE;
    for (const char *name : byte_valued_fields)
        if (std::strcmp(hf->abbrev, name) == 0)
            return TRUE;
    return FALSE;
}

namespace {

// The bytes an item of the field holds when it equals the literal; false when there is no
// such simple form.
bool needle_of(const dfilter_node *field, const dfilter_node *literal, dfilter_precheck_step *step)
{
    if (field->ntype != variable || field->range_length != 0 || !dfilter_field_holds_frame_bytes(field->value.field_id))
        return false;
    const hfinfo *hf = proto_field_record(field->value.field_id);
    if (field->fill_array_func == fill_array_ipv4_variable && literal->fill_array_func == fill_array_ipv4_value) {
        if (literal->value.ipv4.netmask != 0xFFFFFFFFu)
            return false;
        write_be32(step->needle, literal->value.ipv4.address);
        step->length = 4;
        return true;
    }
    if (field->fill_array_func == fill_array_ipv6_variable && literal->fill_array_func == fill_array_ipv6_value) {
        std::memcpy(step->needle, literal->value.ipv6, 16);
        step->length = 16;
        return true;
    }
    if (field->fill_array_func == fill_array_ether_variable && literal->fill_array_func == fill_array_ether_value) {
        std::memcpy(step->needle, literal->value.ether, 6);
        step->length = 6;
        return true;
    }
    if (field->fill_array_func == fill_array_numeric_variable &&
        literal->fill_array_func == fill_array_numeric_value && hf->type == FT_UINT16 && hf->bitmask == 0 &&
        literal->value.numeric <= 0xFFFF) {
        write_be16(step->needle, static_cast<uint16_t>(literal->value.numeric));
        step->length = 2;
        return true;
    }
    return false;
}

dfilter_precheck_step step_for_test(const dfilter_node *node)
{
    dfilter_precheck_step step{};
    step.kind = dfilter_precheck_step::MAY_MATCH;
    if (node->ntype != relation || node->value.op != TOK_EQ)
        return step;
    if (needle_of(node->left, node->right, &step) || needle_of(node->right, node->left, &step))
        step.kind = dfilter_precheck_step::NEEDLE;
    return step;
}

}  // namespace

void dfilter_compile_precheck(dfilter_program *program)
{
    program->precheck.clear();
    program->precheck_decides = false;
    if (!program->root)
        return;
    // Post-order without recursion: a long chain of "and" is as deep as it is long.
    struct visit {
        const dfilter_node *node;
        bool operands_done;
    };
    std::vector<visit> stack{{program->root, false}};
    while (!stack.empty()) {
        visit v = stack.back();
        stack.pop_back();
        const dfilter_node *node = v.node;
        bool joins = node->ntype == logical && (node->value.op == TOK_AND || node->value.op == TOK_OR);
        if (!joins) {
            dfilter_precheck_step step = step_for_test(node);
            program->precheck.push_back(step);
            program->precheck_decides = program->precheck_decides || step.kind == dfilter_precheck_step::NEEDLE;
            continue;
        }
        if (v.operands_done) {
            dfilter_precheck_step step{};
            step.kind = node->value.op == TOK_AND ? dfilter_precheck_step::AND : dfilter_precheck_step::OR;
            program->precheck.push_back(step);
            continue;
        }
        stack.push_back({node, true});
        stack.push_back({node->right, false});
        stack.push_back({node->left, false});
    }
}

gboolean dfilter_tests_bytes(const dfilter_program *program)
{
    return program && program->precheck_decides;
}

gboolean dfilter_may_match(const dfilter_program *program, const uint8_t *bytes, uint32_t captured_length)
{
    if (!program || !program->precheck_decides)
        return TRUE;
    // Kept between calls so that a frame costs no allocation.
    static std::vector<char> results;
    results.clear();
    for (const dfilter_precheck_step &step : program->precheck) {
        switch (step.kind) {
        case dfilter_precheck_step::MAY_MATCH:
            results.push_back(1);
            break;
        case dfilter_precheck_step::NEEDLE:
            results.push_back(contains(bytes, captured_length, step.needle, step.length));
            break;
        case dfilter_precheck_step::AND:
        case dfilter_precheck_step::OR: {
            char right = results.back();
            results.pop_back();
            char &left = results.back();
            left = step.kind == dfilter_precheck_step::AND ? (left && right) : (left || right);
            break;
        }
        }
    }
    return results.back() ? TRUE : FALSE;
}
