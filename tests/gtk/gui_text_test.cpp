// Texts for GTK: names made valid UTF-8, and stream bytes shown one character each.
#include <gtest/gtest.h>

#include <glib.h>

#include <string>

#include "gui-text.h"

namespace {

TEST(GuiText, EveryByteOfAStreamIsOneCharacter)
{
    const std::string bytes("a\tb\nc\r\n\x1a\x00\x7f~\x80\xe9\xff", 14);
    std::string text = gui_text(bytes.data(), bytes.size());
    EXPECT_TRUE(g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr));
    EXPECT_EQ(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())), static_cast<glong>(bytes.size()));
    EXPECT_EQ(text, "a\tb\nc.\n...~\u0080\u00e9\u00ff");
    EXPECT_EQ(gui_text(bytes.data(), 0), "");
}

TEST(GuiText, NamesAreMadeValid)
{
    EXPECT_EQ(gui_text("caf\xc3\xa9"), "caf\xc3\xa9");
    std::string fixed = gui_text("caf\xe9.pcap");
    EXPECT_TRUE(g_utf8_validate(fixed.c_str(), -1, nullptr));
    EXPECT_EQ(gui_text(nullptr), "");
}

}  // namespace
