// Named dispatch tables (decoders by key) and heuristic lists (decoders tried in turn).
#pragma once

#include <cstdint>

#include "packet.h"

// A decoder reached with an offset: through a table, a list, a conversation or a plug-in.
typedef void (*decoder_fn)(const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);
// The same shape; TRUE when it took the payload (FALSE: it added nothing and set no column).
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

void heuristic_list_new(const char *name, heuristic_list *head);
heuristic_list *heuristic_list_find(const char *name);
void heuristic_list_add(const char *name, heuristic_fn fn);
// Tries the functions in order until one returns TRUE.
int heuristic_list_try(heuristic_list list, const uint8_t *pd, int offset, frame_data *fd, proto_node *tree);

// Drops every table and list (proto_setup does, before registration runs again).
void dispatch_reset();
