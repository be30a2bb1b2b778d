// The probe order holds all twelve readers, and every fixture is claimed by its own reader and by no other.
#include <set>

#include "test_files.h"

using namespace kvn_test;

namespace {

struct Probe {
    const char *name;
    kvn_probe_fn fn;
};

// The order kvn_reader_open must try them in.
const Probe designed_order[] = {
    {"libpcap", kvn_libpcap_probe},
    {"lanalyzer", kvn_lanalyzer_probe},
    {"ngsniffer", kvn_ngsniffer_probe},
    {"snoop", kvn_snoop_probe},
    {"iptrace", kvn_iptrace_probe},
    {"netmon", kvn_netmon_probe},
    {"netxray", kvn_netxray_probe},
    {"radcom", kvn_radcom_probe},
    {"nettl", kvn_nettl_probe},
    {"ascend", kvn_ascend_probe},
    {"toshiba", kvn_toshiba_probe},
    {"i4b", kvn_i4b_probe},
};
constexpr size_t reader_count = std::size(designed_order);

TEST(ProbeOrder, HoldsEveryReaderInTheDesignedOrder)
{
    size_t n = 0;
    while (kvn_probe_order[n] != nullptr)
        n++;
    ASSERT_EQ(n, reader_count);
    for (size_t i = 0; i < reader_count; i++)
        EXPECT_EQ(kvn_probe_order[i], designed_order[i].fn) << "place " << i << ": " << designed_order[i].name;
}

struct Claim {
    const char *file;  // a committed fixture, or the name of a file our libpcap writer makes
    const char *probe;
    int file_type;
};

const Claim fixture_claims[] = {
    {"lanalyzer-ether.tr1", "lanalyzer", KVN_FILE_LANALYZER},
    {"lanalyzer-tr.tr1", "lanalyzer", KVN_FILE_LANALYZER},
    {"ngsniffer-atm.cap", "ngsniffer", KVN_FILE_NGSNIFFER},
    {"ngsniffer-ether.cap", "ngsniffer", KVN_FILE_NGSNIFFER},
    {"ngsniffer-lapb.cap", "ngsniffer", KVN_FILE_NGSNIFFER},
    {"ngsniffer-ppp.cap", "ngsniffer", KVN_FILE_NGSNIFFER},
    {"snoop-atm.snoop", "snoop", KVN_FILE_SNOOP},
    {"snoop-dpkt-ether.snoop", "snoop", KVN_FILE_SNOOP},
    {"iptrace-1.0.trc", "iptrace", KVN_FILE_IPTRACE_1_0},
    {"iptrace-2.0.trc", "iptrace", KVN_FILE_IPTRACE_2_0},
    {"iptrace-2.0-ether.trc", "iptrace", KVN_FILE_IPTRACE_2_0},
    {"netmon1-ether.cap", "netmon", KVN_FILE_NETMON1},
    {"netmon2-tr.cap", "netmon", KVN_FILE_NETMON2},
    {"netxray-1.0.cap", "netxray", KVN_FILE_NETXRAY},
    {"ngwsniffer-1.1-ring.cap", "netxray", KVN_FILE_NGWSNIFFER_1_1},
    {"ngwsniffer-2.001.cap", "netxray", KVN_FILE_NGWSNIFFER_2_001},
    {"radcom-ether.rc", "radcom", KVN_FILE_RADCOM},
    {"radcom-lapb.rc", "radcom", KVN_FILE_RADCOM},
    {"nettl.trc", "nettl", KVN_FILE_NETTL},
    {"nettl-hpux11.trc", "nettl", KVN_FILE_NETTL},
    {"ascend.txt", "ascend", KVN_FILE_ASCEND},
    {"toshiba.txt", "toshiba", KVN_FILE_TOSHIBA},
    {"i4b-le.trc", "i4b", KVN_FILE_I4B},
    {"i4b-be.trc", "i4b", KVN_FILE_I4B},
};

// No libpcap file is committed: our three libpcap writers make one each.
const Claim written_claims[] = {
    {"libpcap.pcap", "libpcap", KVN_FILE_LIBPCAP},
    {"modlibpcap.pcap", "libpcap", KVN_FILE_MODLIBPCAP},
    {"rh6_1libpcap.pcap", "libpcap", KVN_FILE_RH6_1LIBPCAP},
};

// Two records, so that the Red Hat layout can be told from the standard one.
void write_libpcap(const std::string &path, int file_type)
{
    int err = 0;
    kvn_writer *writer = kvn_writer_open(path.c_str(), file_type, KVN_ENCAP_ETHER, 65535, &err);
    ASSERT_NE(writer, nullptr) << kvn_error_text(err);
    for (int i = 0; i < 2; i++) {
        const std::vector<uint8_t> data = pattern(60, static_cast<unsigned>(i));
        kvn_packet_header h{};
        h.seconds = 1000000000 + i;
        h.captured_length = h.wire_length = static_cast<uint32_t>(data.size());
        ASSERT_TRUE(kvn_write_record(writer, &h, data.data(), &err)) << kvn_error_text(err);
    }
    ASSERT_TRUE(kvn_writer_close(writer, &err)) << kvn_error_text(err);
}

void expect_claimed_only_by(const std::string &path, const Claim &claim)
{
    SCOPED_TRACE(claim.file);
    for (const Probe &p : designed_order) {
        SCOPED_TRACE(p.name);
        const probe_run run = run_probe(p.fn, path.c_str());
        if (std::string(p.name) == claim.probe) {
            EXPECT_EQ(run.result, 1) << kvn_error_text(run.err);
            EXPECT_EQ(run.reader.file_type, claim.file_type);
        } else {
            expect_declined(run);
        }
    }
    // And the same through the whole probe order.
    int err = 0;
    kvn_reader *reader = kvn_reader_open(path.c_str(), &err);
    ASSERT_NE(reader, nullptr) << kvn_error_text(err);
    EXPECT_EQ(kvn_reader_file_type(reader), claim.file_type);
    kvn_reader_close(reader);
}

TEST(ProbeOrder, EachFileIsClaimedByItsOwnReaderAlone)
{
    use_utc();
    std::set<std::string> probes_claiming;
    for (const Claim &c : fixture_claims) {
        expect_claimed_only_by(fixture_path(c.file), c);
        probes_claiming.insert(c.probe);
    }
    TempDir dir;
    for (const Claim &c : written_claims) {
        const std::string path = dir.file(c.file);
        write_libpcap(path, c.file_type);
        expect_claimed_only_by(path, c);
        probes_claiming.insert(c.probe);
    }
    // Every reader has a file, and every committed fixture has its row.
    EXPECT_EQ(probes_claiming.size(), reader_count);
    std::set<std::string> listed;
    for (const Claim &c : fixture_claims)
        listed.insert(c.file);
    GDir *fixtures = g_dir_open(fixture_path("").c_str(), 0, nullptr);
    ASSERT_NE(fixtures, nullptr);
    while (const char *name = g_dir_read_name(fixtures))
        EXPECT_EQ(listed.count(name), 1u) << name << " has no row in the table";
    g_dir_close(fixtures);
}

}  // namespace
