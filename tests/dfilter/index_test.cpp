// The abbreviation index: built at start-up, looked up by the scanner, fatal on a duplicate.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "command-output.h"
#include "dfilter.h"
#include "filter-fixture.h"
#include "packet.h"

namespace {

TEST(FilterIndex, FindsEveryRegisteredAbbreviation)
{
    filter_fixture_setup();
    EXPECT_EQ(dfilter_lookup_abbrev(proto_field_abbrev(0)), 0);
    EXPECT_EQ(dfilter_lookup_abbrev("frame"), proto_frame);
    EXPECT_EQ(dfilter_lookup_abbrev("xtcp.port"), fx.xtcp_port);
    for (int id = 0; id < proto_field_count(); id++)
        EXPECT_EQ(dfilter_lookup_abbrev(proto_field_abbrev(id)), id) << proto_field_abbrev(id);
    EXPECT_EQ(dfilter_lookup_abbrev("xtcp.nothing"), -1);
    EXPECT_EQ(dfilter_lookup_abbrev(""), -1);
    EXPECT_EQ(dfilter_lookup_abbrev("XTCP"), -1);
}

TEST(FilterIndex, IsGoneAfterTeardownAndBackAfterSetup)
{
    filter_fixture_setup();
    dfilter_teardown();
    EXPECT_EQ(dfilter_lookup_abbrev("xtcp"), -1);
    dfilter_program *program = nullptr;
    EXPECT_NE(dfilter_build("xtcp", &program), 0);
    dfilter_setup();
    EXPECT_EQ(dfilter_lookup_abbrev("xtcp"), fx.xtcp);
}

using FilterIndexDeathTest = ::testing::Test;

TEST_F(FilterIndexDeathTest, CoreStartUpBuildsTheIndex)
{
    filter_fixture_setup();
    EXPECT_EXIT(
        {
            dfilter_teardown();
            packet_startup();
            bool built = dfilter_lookup_abbrev("frame") == proto_frame && dfilter_lookup_abbrev("text") >= 0;
            std::exit(built ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "");
}

TEST(FilterIndex, RegistryDumpFindsNoDuplicate)
{
    run_result dump = run(std::string("HOME=") + ::testing::TempDir() + " " + ORVANDEL_BUILD_DIR "/orvandel -G");
    EXPECT_EQ(dump.status, 0);
    EXPECT_NE(dump.output.find("P\tFrame\tframe\n"), std::string::npos);
}

TEST_F(FilterIndexDeathTest, DuplicateAbbreviationEndsTheProgram)
{
    filter_fixture_setup();
    EXPECT_DEATH(
        {
            proto_declare_protocol("Second Test Transmission Control Protocol", "xtcp");
            dfilter_setup();
        },
        "Already have abbreviation \"xtcp\"(.|\n)*file index.cpp: line [0-9]+: assertion failed: \\(inserted\\)");
}

TEST_F(FilterIndexDeathTest, NullTextsAreProgrammingErrors)
{
    filter_fixture_setup();
    dfilter_program *program = nullptr;
    EXPECT_DEATH(dfilter_build(nullptr, &program),
                 "file compile.cpp: line [0-9]+: assertion failed: \\(text != NULL\\)");
    EXPECT_DEATH(dfilter_lookup_abbrev(nullptr), "file index.cpp: line [0-9]+: assertion failed: \\(abbrev != NULL\\)");
}

}  // namespace
