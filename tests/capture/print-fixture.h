// A test protocol, decoded trees and small capture files for the printing tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "packet.h"
#include "proto.h"
#include "test-files.h"

struct print_fixture_ids {
    int proto_test;
    int hf_flags, hf_name, hf_hidden;
    int ett_outer, ett_inner;
};
extern print_fixture_ids pfx;

// Sets up the registry once with the frame and data protocols and the test protocol.
void print_fixture_setup();

// The bytes 00 01 02 ... of a frame of the given length.
std::vector<uint8_t> counting_bytes(size_t length);

// A labelled tree over 8 bytes: the test protocol item with flags, a hidden item, an inner subtree
// and a last item, then a data item over bytes 4-7.
proto_node *print_fixture_tree(const uint8_t *bytes, frame_data *fd);
