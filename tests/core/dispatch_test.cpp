// Dispatch tables and heuristic lists: look-up, matched_key, order, and the fatal misuses.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "dispatch.h"
#include "packet.h"

namespace {

std::vector<std::string> calls;
std::vector<uint32_t> keys_seen;

void decoder_a(const uint8_t *, int offset, frame_data *, proto_node *)
{
    calls.push_back("a@" + std::to_string(offset));
    keys_seen.push_back(dstate.matched_key);
}

void decoder_b(const uint8_t *, int, frame_data *, proto_node *)
{
    calls.push_back("b");
    keys_seen.push_back(dstate.matched_key);
}

int heur_no(const uint8_t *, int, frame_data *, proto_node *)
{
    calls.push_back("no");
    return FALSE;
}

int heur_yes(const uint8_t *, int, frame_data *, proto_node *)
{
    calls.push_back("yes");
    return TRUE;
}

dispatch_table *port_table;
heuristic_list test_heuristics, empty_heuristics;

void register_tables()
{
    port_table = dispatch_table_new("test.port");
    heuristic_list_new("test", &test_heuristics);
    heuristic_list_new("empty", &empty_heuristics);
}

void handoff_tables()
{
    dispatch_table_add("test.port", 80, decoder_a);
    dispatch_table_add("test.port", 21, decoder_b);
    heuristic_list_add("test", heur_no);
    heuristic_list_add("test", heur_yes);
    heuristic_list_add("test", heur_no);
}

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        proto_setup_with(register_tables, handoff_tables);
        calls.clear();
        keys_seen.clear();
        dstate.matched_key = 0;
    }
    void TearDown() override { proto_teardown(); }
};

TEST_F(Dispatch, TryCallsTheKeysDecoderWithTheKeyRecorded)
{
    // A segment from port 80 to port 21: the source port is tried first.
    uint32_t src = 80, dst = 21;
    EXPECT_TRUE(dispatch_table_try(port_table, src, nullptr, 34, nullptr, nullptr) ||
                dispatch_table_try(port_table, dst, nullptr, 34, nullptr, nullptr));
    EXPECT_EQ(calls, (std::vector<std::string>{"a@34"}));
    EXPECT_EQ(keys_seen, (std::vector<uint32_t>{80}));
    EXPECT_EQ(dstate.matched_key, 80u);
}

TEST_F(Dispatch, MissingKeyLeavesMatchedKeyAlone)
{
    dstate.matched_key = 7;
    EXPECT_FALSE(dispatch_table_try(port_table, 443, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(dstate.matched_key, 7u);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(dispatch_table_lookup(port_table, 443), nullptr);
    EXPECT_FALSE(dispatch_table_try(nullptr, 80, nullptr, 0, nullptr, nullptr));
}

TEST_F(Dispatch, LastAddWinsAndRemoveForgets)
{
    dispatch_table_add("test.port", 80, decoder_b);
    EXPECT_EQ(dispatch_table_lookup(port_table, 80), decoder_b);
    dispatch_table_remove("test.port", 80);
    EXPECT_EQ(dispatch_table_lookup(port_table, 80), nullptr);
    EXPECT_EQ(dispatch_table_lookup(port_table, 21), decoder_b);
}

// Keys that crowd together, added and removed in a random order: every look-up gives what a plain map of
// the same adds and removes holds, whatever the keys' places in the table.
TEST_F(Dispatch, ManyAddsAndRemovesKeepEveryOtherKey)
{
    std::map<uint32_t, decoder_fn> expected = {{80, decoder_a}, {21, decoder_b}};
    std::mt19937 random(7);
    std::uniform_int_distribution<uint32_t> pick(0, 300);
    for (int step = 0; step < 5000; step++) {
        // Port-like keys, and keys that differ only in their high bits.
        uint32_t key = step % 3 ? pick(random) : pick(random) << 20;
        if (random() % 3 == 0) {
            dispatch_table_remove("test.port", key);
            expected.erase(key);
        } else {
            decoder_fn decoder = random() % 2 ? decoder_a : decoder_b;
            dispatch_table_add("test.port", key, decoder);
            expected[key] = decoder;
        }
        if (step % 250 == 0 || step == 4999)
            for (uint32_t k = 0; k <= 300; k++) {
                for (uint32_t candidate : {k, k << 20}) {
                    auto it = expected.find(candidate);
                    ASSERT_EQ(dispatch_table_lookup(port_table, candidate), it == expected.end() ? nullptr : it->second)
                        << "key " << candidate << " after step " << step;
                }
            }
    }
}

TEST_F(Dispatch, FindByName)
{
    EXPECT_EQ(dispatch_table_find("test.port"), port_table);
    EXPECT_EQ(dispatch_table_find("nobody.made.this"), nullptr);
    EXPECT_EQ(heuristic_list_find("test"), &test_heuristics);
    EXPECT_EQ(heuristic_list_find("nobody"), nullptr);
}

TEST_F(Dispatch, HeuristicsInOrderUntilOneTakesIt)
{
    EXPECT_TRUE(heuristic_list_try(test_heuristics, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(calls, (std::vector<std::string>{"no", "yes"}));
    calls.clear();
    EXPECT_FALSE(heuristic_list_try(empty_heuristics, nullptr, 0, nullptr, nullptr));
    heuristic_list_add("empty", heur_no);
    heuristic_list_add("empty", heur_no);
    EXPECT_FALSE(heuristic_list_try(empty_heuristics, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(calls, (std::vector<std::string>{"no", "no"}));
}

TEST_F(Dispatch, SetupAgainStartsAfresh)
{
    proto_setup_with(register_tables, nullptr);
    EXPECT_EQ(dispatch_table_lookup(port_table, 80), nullptr);
    EXPECT_FALSE(heuristic_list_try(test_heuristics, nullptr, 0, nullptr, nullptr));
}

struct misuse {
    const char *what;
    void (*act)();
    const char *message;
};

void PrintTo(const misuse &c, std::ostream *os)
{
    *os << c.what;
}

class DispatchDeathTest : public Dispatch, public ::testing::WithParamInterface<misuse> {};

TEST_P(DispatchDeathTest, MisuseIsFatal)
{
    EXPECT_DEATH(GetParam().act(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Dispatch, DispatchDeathTest,
    ::testing::Values(
        misuse{"DuplicateTable",
               [] { dispatch_table_new("test.port"); },
               "file dispatch\\.cpp: line [0-9]+: assertion failed: \\(!g_hash_table_lookup\\( dissector_tables, "
               "name \\)\\)"},
        misuse{"AddToUnknownTable",
               [] { dispatch_table_add("no.such", 1, decoder_a); },
               "file dispatch\\.cpp: line [0-9]+: assertion failed: \\(sub_dissectors\\)"},
        misuse{"DuplicateList",
               [] { heuristic_list_new("test", &empty_heuristics); },
               "assertion failed: \\(g_hash_table_lookup\\(heur_dissector_lists, name\\) == NULL\\)"},
        misuse{"AddToUnknownList",
               [] { heuristic_list_add("no.such", heur_yes); },
               "assertion failed: \\(sub_dissectors != NULL\\)"},
        misuse{"FindBeforeAnyTable",
               [] {
                   dispatch_reset();
                   dispatch_table_find("x");
               },
               "assertion failed: \\(dissector_tables\\)"},
        misuse{"FindBeforeAnyList",
               [] {
                   dispatch_reset();
                   heuristic_list_find("x");
               },
               "assertion failed: \\(heur_dissector_lists != NULL\\)"}),
    [](const ::testing::TestParamInfo<misuse> &info) { return info.param.what; });

}  // namespace
