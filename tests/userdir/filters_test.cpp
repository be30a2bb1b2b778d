// The named-filter file: which lines become filters, the warnings for malformed ones, and Save's round trip.
#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "filters.h"
#include "home-fixture.h"
#include "ui-record.h"

namespace {

std::vector<std::string> warnings;

void record_warning(const gchar *, GLogLevelFlags, const gchar *message, gpointer)
{
    warnings.push_back(message);
}

void clear_list()
{
    while (named_filter_list)
        named_filter_delete(static_cast<named_filter *>(named_filter_list->data));
}

std::vector<std::pair<std::string, std::string>> list_contents()
{
    std::vector<std::pair<std::string, std::string>> out;
    for (GList *item = named_filter_list; item; item = item->next) {
        auto *filter = static_cast<named_filter *>(item->data);
        out.emplace_back(filter->name, filter->text);
    }
    return out;
}

class FiltersFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        clear_list();
        warnings.clear();
        path_ = test_user_dir() + "/filters";
        handler_ = g_log_set_handler(nullptr, G_LOG_LEVEL_WARNING, record_warning, nullptr);
    }
    void TearDown() override
    {
        g_log_remove_handler(nullptr, handler_);
        clear_list();
        g_remove(path_.c_str());
    }
    std::string path_;
    guint handler_ = 0;
};

TEST_F(FiltersFile, ReadsWellFormedLinesAndWarnsOfMalformedOnes)
{
    write_text_file(path_,
                    "\"Telnet\" tcp.port eq 23\n"
                    "# comment\n"
                    "\n"
                    "\"x\"\n"
                    "\"x\"   \n"
                    "\"x\n"
                    "junk \"Web\"\t http  \n"
                    "\"\" empty name\n"
                    "\"Last\" udp");
    filters_read();
    std::vector<std::pair<std::string, std::string>> expected = {
        {"Telnet", "tcp.port eq 23"}, {"Web", "http  "}, {"", "empty name"}, {"Last", "udp"}};
    EXPECT_EQ(list_contents(), expected);
    std::vector<std::string> expected_warnings;
    for (int line : {4, 5, 6})
        expected_warnings.push_back("Malformed filter in '" + path_ + "' line " + std::to_string(line) + ".");
    EXPECT_EQ(warnings, expected_warnings);
}

TEST_F(FiltersFile, ReadsOnlyIntoAnEmptyList)
{
    write_text_file(path_, "\"A\" a\n");
    filters_read();
    write_text_file(path_, "\"B\" b\n");
    filters_read();
    EXPECT_EQ(list_contents().size(), 1u);
    clear_list();
    filters_read();
    ASSERT_EQ(list_contents().size(), 1u);
    EXPECT_EQ(list_contents()[0].first, "B");
}

TEST_F(FiltersFile, AMissingFileGivesAnEmptyListQuietly)
{
    filters_read();
    EXPECT_EQ(named_filter_list, nullptr);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(FiltersFile, SaveWritesEveryFilterAndReadsBackTheSame)
{
    for (auto [name, text] : std::vector<std::pair<const char *, const char *>>{
             {"Telnet", "tcp.port eq 23"}, {"Trailing", "udp  "}, {"Copy of Telnet", "tcp.port eq 23"}})
        named_filter_list = g_list_append(named_filter_list, new named_filter{name, text});
    auto before = list_contents();
    // Save makes the directory again when it is missing.
    ASSERT_EQ(g_rmdir(test_user_dir().c_str()), 0);
    filters_write();
    EXPECT_EQ(read_text_file(path_),
              "\"Telnet\" tcp.port eq 23\n\"Trailing\" udp  \n"
              "\"Copy of Telnet\" tcp.port eq 23\n");
    clear_list();
    filters_read();
    EXPECT_EQ(list_contents(), before);
}

// A line of any length is read whole, so every filter the dialog saves reads back.
TEST_F(FiltersFile, AnOverlongLineIsReadWhole)
{
    std::string long_text(3000, 'a');
    write_text_file(path_, "\"Long\" " + long_text + " \"Bad\n\"Next\" ip\n");
    filters_read();
    auto contents = list_contents();
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(contents[0], std::make_pair(std::string("Long"), long_text + " \"Bad"));
    EXPECT_EQ(contents[1], std::make_pair(std::string("Next"), std::string("ip")));
    EXPECT_TRUE(warnings.empty());

    filters_write();
    clear_list();
    filters_read();
    EXPECT_EQ(list_contents(), contents);
}

// A Save that cannot write says so, with the file and the system's error.
TEST_F(FiltersFile, ASaveThatCannotWriteWarns)
{
    named_filter_list = g_list_append(named_filter_list, new named_filter{"Telnet", "tcp.port eq 23"});
    ASSERT_EQ(g_mkdir(path_.c_str(), 0700), 0);
    ui_record_reset();
    EXPECT_FALSE(filters_write());
    g_rmdir(path_.c_str());
    EXPECT_EQ(ui_record_messages(),
              (std::vector<std::string>{"Could not open\n" + path_ + "\nfor writing: " + g_strerror(EISDIR) + "."}));

    // A full disk shows only when the buffered lines are written out.
    ASSERT_EQ(symlink("/dev/full", path_.c_str()), 0);
    ui_record_reset();
    EXPECT_FALSE(filters_write());
    EXPECT_EQ(ui_record_messages(),
              (std::vector<std::string>{"The file \"" + path_ +
                                        "\" could not be saved because there is no space "
                                        "left on the file system."}));
    ui_record_reset();
    g_remove(path_.c_str());
    EXPECT_TRUE(filters_write());
    EXPECT_TRUE(ui_record_messages().empty());
}

TEST(NamedFilter, WhatTheFileCannotHoldIsRefused)
{
    EXPECT_EQ(named_filter_refusal("Telnet", "tcp.port eq 23"), nullptr);
    EXPECT_EQ(named_filter_refusal("Web", "http contains \"GET\""), nullptr);
    EXPECT_STREQ(named_filter_refusal("a\"b", "ip"), "Filter names must not use the '\"' character.");
    EXPECT_STREQ(named_filter_refusal("a\nb", "ip"), "Filter names and strings must not use line breaks.");
    EXPECT_STREQ(named_filter_refusal("ab", "ip\r"), "Filter names and strings must not use line breaks.");
}

}  // namespace
