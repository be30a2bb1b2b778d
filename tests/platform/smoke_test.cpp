#include <gtest/gtest.h>
#include "platform.h"
TEST(Smoke, Home) { EXPECT_FALSE(platform_home_dir().empty()); }
