// Adding registered fields straight from a frame_reader: the field's own width and the reader's byte
// order say what is read, and nothing is added when those bytes are not all there.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "attributes.h"
#include "frame-reader.h"
#include "proto.h"

// What one add read. It converts to FALSE when the bytes were not there: then nothing was added,
// the reader did not move, and neither value nor bytes may be used.
struct field_read {
    int present;
    proto_node *item;      // the new item; null without a tree
    uint32_t value;        // integer fields: the bytes read, before the field's mask
    const uint8_t *bytes;  // the field's bytes in the frame
    explicit operator bool() const { return present; }
};

// How many bytes a field covers when it is added from a reader: the width of its type (an
// FT_BOOLEAN's container), or 0 for types whose length the decoder gives (strings, bytes, protocols).
int field_read_width(int id);

// Adds field id over the next field_read_width(id) bytes of r and moves past them.
field_read field_add(proto_node *tree, int id, frame_reader &r);
// The same over the next length bytes (strings, bytes, protocols, text-only and free-width fields).
field_read field_add_length(proto_node *tree, int id, frame_reader &r, int length);
// The same, never visible.
field_read field_add_hidden(proto_node *tree, int id, frame_reader &r);
// Several masked fields of one width over the same next bytes, each getting the whole word; the
// reader moves past the word once.
field_read field_add_bits(proto_node *tree, frame_reader &r, std::initializer_list<int> ids);
// A text item over the next width (1 to 4) bytes of r, labelled by format with the unsigned number
// they hold in r's byte order (the designs' "Name: %u" items that are no registered field).
field_read field_add_text(proto_node *tree, frame_reader &r, int width, const char *format) ORV_PRINTF(4, 0);
// A text item "<label>: <hex>" over the next length bytes of r; FALSE (nothing added, r unmoved)
// when they are not all there.
bool field_add_hex_text(proto_node *tree, frame_reader &r, int length, const char *label);
// What is left of r as "<label>: <hex>", or as "<label>: <characters>"; no line when nothing is left.
void field_add_hex_rest(proto_node *tree, frame_reader &r, const char *label);
void field_add_text_rest(proto_node *tree, frame_reader &r, const char *label);
