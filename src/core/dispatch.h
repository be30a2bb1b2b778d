// Named dispatch tables (decoders by key) and heuristic lists (decoders tried in turn).
#pragma once

#include <cstdint>
#include <vector>

#include "packet.h"

// A decoder_fn (packet.h) with a result: TRUE when it took the payload (FALSE: it added nothing and set
// no column).
typedef int (*heuristic_fn)(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);

struct dispatch_table;
struct heuristic_functions;
// The head of a heuristic list, a variable owned by the decoder that created it.
typedef heuristic_functions *heuristic_list;

dispatch_table *dispatch_table_new(const char *name);
dispatch_table *dispatch_table_find(const char *name);
void dispatch_table_add(const char *name, uint32_t key, decoder_fn decoder);  // last add wins
void dispatch_table_remove(const char *name, uint32_t key);
decoder_fn dispatch_table_lookup(const dispatch_table *table, uint32_t key);
// Sets dstate.matched_key to key and calls the key's decoder: TRUE; FALSE when it has none.
int dispatch_table_try(const dispatch_table *table, uint32_t key, const uint8_t *pd, int offset, frame_data *fd,
                       proto_node *tree);
// The keys that have a decoder, in ascending order.
std::vector<uint32_t> dispatch_table_keys(const dispatch_table *table);

void heuristic_list_new(const char *name, heuristic_list *head);
heuristic_list *heuristic_list_find(const char *name);
void heuristic_list_add(const char *name, heuristic_fn fn);
// Tries the functions in order until one returns TRUE.
int heuristic_list_try(heuristic_list list, const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);
// The function at index in trying order; null past the end.
heuristic_fn heuristic_list_at(heuristic_list list, int index);

// Drops every table and list (proto_setup does, before registration runs again).
void dispatch_reset();
