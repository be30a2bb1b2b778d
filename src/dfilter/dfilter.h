// Display filters: filter text compiled against the field registry, tested against decoded packets.
#pragma once

#include <cstdint>
#include <glib.h>

#include "proto.h"

// A compiled filter; owned by whoever called dfilter_build.
struct dfilter_program;

// The abbreviation index over every registered field; built at start-up after
// every registration (and again by a plug-in that registered fields of its own).
void dfilter_setup();
void dfilter_teardown();

// Field id of a registered filter abbreviation, or -1.
int dfilter_lookup_abbrev(const char *abbrev);

// Compiles text: 0 with *program set (null for a text of nothing but white
// space); nonzero on failure, *program untouched and dfilter_error_text set.
int dfilter_build(const char *text, dfilter_program **program);

// Frees a program; null is accepted.
void dfilter_release(dfilter_program *program);

// TRUE when the program matches the packet decoded into tree from bytes, of
// which captured_length are present. A null program matches nothing.
gboolean dfilter_matches(const dfilter_program *program, proto_node *tree, const uint8_t *bytes,
                         uint32_t captured_length);

// FALSE only when no decode of the bytes can match the program: it asks for an address or a port
// that does not occur among them. TRUE for a null program and whenever the bytes cannot tell.
gboolean dfilter_may_match(const dfilter_program *program, const uint8_t *bytes, uint32_t captured_length);
// TRUE when dfilter_may_match can rule frames out for the program: it does not always say "may match".
gboolean dfilter_tests_bytes(const dfilter_program *program);
// TRUE for the fields that test relies on: each item of theirs holds the frame's bytes where it lies,
// in network order (Ethernet and IP addresses, TCP and UDP ports).
int dfilter_field_holds_frame_bytes(int field_id);

// Adds every field the program tests to the set (for trees that keep only those: proto_tree_keep_only).
// A null program tests none.
void dfilter_add_fields(const dfilter_program *program, proto_field_set *fields);
// A number that tells the program from every other one built (0 for none), so that what is worked
// out from a program can be kept while it is in force.
uint64_t dfilter_serial(const dfilter_program *program);

// After a failed dfilter_build, the message to show; null after a success.
// Valid until the next compile.
extern const char *dfilter_error_text;
