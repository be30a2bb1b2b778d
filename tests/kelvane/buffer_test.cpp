// The frame buffer's growth and compaction rules.
#include <gtest/gtest.h>

#include "buffer.h"

namespace {

struct BufferCase {
    uint32_t allocated, start, first_free, ask;
    uint32_t want_allocated, want_start, want_first_free;
};

TEST(Buffer, AssureSpaceCompactsAndGrows)
{
    const BufferCase cases[] = {
        {1500, 0, 0, 1500, 1500, 0, 0},  // fits exactly
        {1500, 0, 0, 1501, 4025, 0, 0},  // grows by the ask plus 1,024
        {30, 10, 20, 15, 1069, 0, 10},   // compacts, then still grows
        {30, 20, 25, 15, 30, 0, 5},      // compaction alone suffices
    };
    for (const auto &c : cases) {
        buffer buf;
        buffer_init(&buf, c.allocated);
        buf.start = c.start;
        buf.first_free = c.first_free;
        buffer_assure_space(&buf, c.ask);
        EXPECT_EQ(buf.allocated, c.want_allocated) << c.ask;
        EXPECT_EQ(buf.start, c.want_start);
        EXPECT_EQ(buf.first_free, c.want_first_free);
        buffer_free(&buf);
    }
}

TEST(Buffer, AppendThenRemoveEverythingEmpties)
{
    buffer buf;
    buffer_init(&buf, 4);
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    buffer_append(&buf, bytes, sizeof bytes);
    EXPECT_EQ(buffer_length(&buf), 6u);
    EXPECT_EQ(buffer_start_ptr(&buf)[5], 6);
    buffer_remove_start(&buf, 2);
    EXPECT_EQ(buffer_start_ptr(&buf)[0], 3);
    buffer_remove_start(&buf, 4);
    EXPECT_EQ(buf.start, 0u);
    EXPECT_EQ(buf.first_free, 0u);
    buffer_free(&buf);
}

TEST(BufferDeathTest, RemovingMoreThanLiveIsFatal)
{
    buffer buf;
    buffer_init(&buf, 8);
    buf.first_free = 3;
    EXPECT_DEATH(buffer_remove_start(&buf, 4), "buffer_remove_start trying to remove 4 bytes. s=0 ff=3!");
    buffer_free(&buf);
}

}  // namespace
