// Display-filter internals shared by the scanner, the grammar, the node makers and the evaluator.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "dfilter.h"
#include "ipv4.h"
#include "orv-assert.h"

// Token kinds; a single character is its own kind, the end of the text is 0.
enum dfilter_token_kind {
    TOK_END = 0,
    TOK_FIELD_UINT8 = 258,
    TOK_FIELD_UINT16,
    TOK_FIELD_UINT24,
    TOK_FIELD_UINT32,
    TOK_FIELD_INT8,
    TOK_FIELD_INT16,
    TOK_FIELD_INT24,
    TOK_FIELD_INT32,
    TOK_FIELD_ETHER,
    TOK_FIELD_IPv4,
    TOK_FIELD_IPv6,
    TOK_FIELD_IPXNET,
    TOK_FIELD_DOUBLE,
    TOK_FIELD_NONE,
    TOK_FIELD_BYTES,
    TOK_FIELD_BOOLEAN,
    TOK_FIELD_STRING,
    TOK_WORD,
    TOK_BYTES_TEXT,
    TOK_RANGE,
    TOK_AND,
    TOK_OR,
    TOK_NOT,
    TOK_XOR,
    TOK_EQ,
    TOK_NE,
    TOK_GT,
    TOK_GE,
    TOK_LT,
    TOK_LE,
};

inline bool dfilter_is_field_token(int kind)
{
    return kind >= TOK_FIELD_UINT8 && kind <= TOK_FIELD_STRING;
}

// What the scanner hands over with a token.
struct dfilter_token_value {
    int field_id = -1;          // field tokens
    std::string text;           // TOK_WORD, TOK_BYTES_TEXT
    int32_t range_offset = 0;   // TOK_RANGE
    uint32_t range_length = 0;  // TOK_RANGE; 0 when no length was written
};

struct dfilter_scanner {
    std::string input;
    size_t pos = 0;
    bool ended = false;  // a refused field ends the input early
};

void dfilter_scanner_start(dfilter_scanner *scanner, const char *text);
int dfilter_lex(dfilter_scanner *scanner, dfilter_token_value *value);
void dfilter_scanner_end(dfilter_scanner *scanner);

// Records the first error message of a compile; later ones are dropped.
void dfilter_set_error(const char *format, ...) ORV_PRINTF(1, 2);
bool dfilter_error_recorded();

// Literal values; each records its message and returns false when the text is not one.
bool dfilter_parse_number(const std::string &text, uint32_t *out);
bool dfilter_parse_floating(const std::string &text, double *out);
bool dfilter_parse_ether(const std::string &text, uint8_t address[6]);
void dfilter_parse_byte_string(const std::string &text, std::vector<uint8_t> *out);

// Node kinds.
enum dfilter_ntype {
    relation,
    logical,
    variable,
    existence,
    numeric,
    floating,
    ether,
    bytes,
    ipv6,
    ipxnet
};

// One value gathered for a relation operand.
union dfilter_value {
    uint32_t numeric;
    double floating;
    ipv4_masked_addr ipv4;
    uint8_t ether[6];
    uint8_t ipv6[16];
    const uint8_t *bytes;  // the relation's compared length of bytes
};

using dfilter_value_list = std::vector<dfilter_value>;

struct dfilter_node;

// While one operand's values are gathered.
struct dfilter_gather_state {
    const dfilter_node *operand;
    const uint8_t *packet;
    uint32_t captured_length;
    uint32_t compared_length;  // byte ranges
    dfilter_value_list *values;
};

// Appends the operand's value(s): of one item for a variable, its own for a literal (item null).
using dfilter_fill_fn = void (*)(dfilter_gather_state *state, const field_info *item);
// The any-pair test of one value kind.
using dfilter_test_fn = gboolean (*)(int op, const dfilter_value_list &a, const dfilter_value_list &b,
                                     uint32_t compared_length);

struct dfilter_node {
    dfilter_ntype ntype;
    dfilter_test_fn relation_test_func = nullptr;
    dfilter_fill_fn fill_array_func = nullptr;
    union {
        int op;  // relation and logical: a TOK_* operator kind
        int field_id;
        uint32_t numeric;
        double floating;
        ipv4_masked_addr ipv4;
        uint8_t ether[6];
        uint8_t ipv6[16];
        const std::vector<uint8_t> *bytes;
    } value{};
    int32_t range_offset = 0;
    uint32_t range_length = 0;
    dfilter_node *left = nullptr;  // operands: one for not, two for the others
    dfilter_node *right = nullptr;
};

// One step of the test on a frame's bytes alone (dfilter_may_match), in post-order: a relation whose
// value must occur among the bytes, a test that may always match, or the join of the last two.
struct dfilter_precheck_step {
    enum { MAY_MATCH, NEEDLE, AND, OR } kind;
    uint8_t length;  // NEEDLE: the bytes' length
    uint8_t needle[16];
};

struct dfilter_program {
    uint64_t serial = 0;  // unique among every program built, never reused
    dfilter_node *root = nullptr;
    std::vector<dfilter_precheck_step> precheck;
    bool precheck_decides = false;  // some step can say "cannot match"
    std::deque<dfilter_node> node_memchunk;         // every node, freed with the program
    std::deque<std::vector<uint8_t>> byte_strings;  // byte-string literals
};

// Works out the program's test on bytes alone, once it is parsed.
void dfilter_compile_precheck(dfilter_program *program);

// Parses the scanner's input into the program: 0 when accepted.
int dfilter_parse(dfilter_scanner *scanner, dfilter_program *program);

// Node makers.
dfilter_node *dfilter_make_join(dfilter_program *program, dfilter_ntype ntype, int op, dfilter_node *left,
                                dfilter_node *right);
dfilter_node *dfilter_make_unary(dfilter_program *program, int op, dfilter_node *operand);
dfilter_node *dfilter_make_numeric_variable(dfilter_program *program, int field_id);
dfilter_node *dfilter_make_floating_variable(dfilter_program *program, int field_id);
dfilter_node *dfilter_make_ether_variable(dfilter_program *program, int field_id);
dfilter_node *dfilter_make_ipxnet_variable(dfilter_program *program, int field_id);
dfilter_node *dfilter_make_ipv4_variable(dfilter_program *program, int field_id);
dfilter_node *dfilter_make_ipv6_variable(dfilter_program *program, int field_id);
dfilter_node *dfilter_make_bytes_variable(dfilter_program *program, int field_id, int32_t offset, uint32_t length);
dfilter_node *dfilter_make_existence(dfilter_program *program, int field_id);
dfilter_node *dfilter_make_numeric_value(dfilter_program *program, uint32_t number);
dfilter_node *dfilter_make_floating_value(dfilter_program *program, double number);
dfilter_node *dfilter_make_ether_value(dfilter_program *program, const uint8_t address[6]);
dfilter_node *dfilter_make_ipxnet_value(dfilter_program *program, uint32_t network);
dfilter_node *dfilter_make_ipv4_value(dfilter_program *program, const ipv4_masked_addr &address);
dfilter_node *dfilter_make_ipv6_value(dfilter_program *program, const uint8_t address[16]);
dfilter_node *dfilter_make_bytes_value(dfilter_program *program, const std::vector<uint8_t> *byte_string);

// Node inspection used by the grammar's checks.
int32_t dfilter_node_range_offset(const dfilter_node *node);
uint32_t dfilter_node_range_length(const dfilter_node *node);
void dfilter_node_set_range_length(dfilter_node *node, uint32_t length);
int dfilter_node_field_width(const dfilter_node *node);
const char *dfilter_node_abbrev(const dfilter_node *node);
uint32_t dfilter_node_bytes_length(const dfilter_node *node);

// The fill and check families.
void fill_array_numeric_variable(dfilter_gather_state *state, const field_info *item);
void fill_array_floating_variable(dfilter_gather_state *state, const field_info *item);
void fill_array_ether_variable(dfilter_gather_state *state, const field_info *item);
void fill_array_ipv4_variable(dfilter_gather_state *state, const field_info *item);
void fill_array_ipv6_variable(dfilter_gather_state *state, const field_info *item);
void fill_array_bytes_variable(dfilter_gather_state *state, const field_info *item);
void fill_array_numeric_value(dfilter_gather_state *state, const field_info *item);
void fill_array_floating_value(dfilter_gather_state *state, const field_info *item);
void fill_array_ether_value(dfilter_gather_state *state, const field_info *item);
void fill_array_ipv4_value(dfilter_gather_state *state, const field_info *item);
void fill_array_ipv6_value(dfilter_gather_state *state, const field_info *item);
void fill_array_bytes_value(dfilter_gather_state *state, const field_info *item);

gboolean relation_test_numeric(int op, const dfilter_value_list &a, const dfilter_value_list &b, uint32_t);
gboolean relation_test_floating(int op, const dfilter_value_list &a, const dfilter_value_list &b, uint32_t);
gboolean relation_test_ipv4(int op, const dfilter_value_list &a, const dfilter_value_list &b, uint32_t);
gboolean relation_test_ipv6(int op, const dfilter_value_list &a, const dfilter_value_list &b, uint32_t);
gboolean relation_test_ether(int op, const dfilter_value_list &a, const dfilter_value_list &b, uint32_t);
gboolean relation_test_bytes(int op, const dfilter_value_list &a, const dfilter_value_list &b,
                             uint32_t compared_length);
