// Each LANalyzer, iptrace, nettl, RADCOM and I4B fixture is claimed by its own probe and by no other.
#include "binary_format_util.h"

using namespace kvn_test;

namespace {

struct Probe {
    const char *name;
    kvn_probe_fn fn;
};

const Probe probes[] = {
    {"lanalyzer", kvn_lanalyzer_probe}, {"iptrace", kvn_iptrace_probe}, {"radcom", kvn_radcom_probe},
    {"nettl", kvn_nettl_probe},         {"i4b", kvn_i4b_probe},
};

struct Claim {
    const char *fixture;
    const char *probe;
    int file_type;
};

TEST(BinaryProbes, EachFixtureHasExactlyItsOwnReader)
{
    use_utc();
    const Claim claims[] = {
        {"lanalyzer-ether.tr1", "lanalyzer", KVN_FILE_LANALYZER},
        {"lanalyzer-tr.tr1", "lanalyzer", KVN_FILE_LANALYZER},
        {"iptrace-1.0.trc", "iptrace", KVN_FILE_IPTRACE_1_0},
        {"iptrace-2.0.trc", "iptrace", KVN_FILE_IPTRACE_2_0},
        {"iptrace-2.0-ether.trc", "iptrace", KVN_FILE_IPTRACE_2_0},
        {"nettl.trc", "nettl", KVN_FILE_NETTL},
        {"nettl-hpux11.trc", "nettl", KVN_FILE_NETTL},
        {"radcom-ether.rc", "radcom", KVN_FILE_RADCOM},
        {"radcom-lapb.rc", "radcom", KVN_FILE_RADCOM},
        {"i4b-le.trc", "i4b", KVN_FILE_I4B},
        {"i4b-be.trc", "i4b", KVN_FILE_I4B},
    };
    for (const Claim &c : claims) {
        SCOPED_TRACE(c.fixture);
        const std::string path = fixture_path(c.fixture);
        for (const Probe &p : probes) {
            SCOPED_TRACE(p.name);
            const probe_run run = run_probe(p.fn, path.c_str());
            if (std::string(p.name) == c.probe) {
                EXPECT_EQ(run.result, 1) << p.name;
                EXPECT_EQ(run.reader.file_type, c.file_type);
            } else {
                expect_declined(run);
            }
        }
        // And through the whole probe order.
        int err = 0;
        kvn_reader *reader = kvn_reader_open(path.c_str(), &err);
        ASSERT_NE(reader, nullptr) << err;
        EXPECT_EQ(kvn_reader_file_type(reader), c.file_type);
        kvn_reader_close(reader);
    }
}

} // namespace
