#include <gtest/gtest.h>
#include "packet.h"
TEST(Smoke, Startup) { packet_startup(); EXPECT_GT(proto_field_count(), 0); }
