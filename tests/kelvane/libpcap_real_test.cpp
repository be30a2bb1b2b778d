// libpcap files against the real thing: Debian's libpcap reads our files, we read pcap_dump's and tcpdump's.
#include <gtest/gtest.h>

#include <pcap/pcap.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_files.h"

using namespace kvn_test;

namespace {

struct Frame {
    int32_t seconds, microseconds;
    uint32_t wire_length;
    std::vector<uint8_t> data;
};

std::vector<Frame> sample_frames()
{
    return {
        {1000000000, 0, 60, pattern(60, 1)},
        {1000000000, 999999, 1514, pattern(128, 2)},
        {1234567890, 424242, 1, pattern(1, 3)},
        {2000000000, 17, 9000, pattern(9000, 4)},
        {2000000001, 0, 0, {}},
    };
}

struct PcapRead {
    bool opened = false;
    std::string error;
    int datalink = -1;
    int snapshot = -1;
    std::vector<Frame> frames;
};

PcapRead read_with_libpcap(const std::string &path)
{
    PcapRead out;
    char errbuf[PCAP_ERRBUF_SIZE] = "";
    pcap_t *p = pcap_open_offline(path.c_str(), errbuf);
    if (p == nullptr) {
        out.error = errbuf;
        return out;
    }
    out.opened = true;
    out.datalink = pcap_datalink(p);
    out.snapshot = pcap_snapshot(p);
    struct pcap_pkthdr *h;
    const u_char *data;
    while (pcap_next_ex(p, &h, &data) == 1)
        out.frames.push_back({static_cast<int32_t>(h->ts.tv_sec),
                              static_cast<int32_t>(h->ts.tv_usec),
                              h->len,
                              std::vector<uint8_t>(data, data + h->caplen)});
    pcap_close(p);
    return out;
}

void expect_same_frames(const std::vector<ReadRecord> &ours, const std::vector<Frame> &want)
{
    ASSERT_EQ(ours.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(ours[i].header.seconds, want[i].seconds) << i;
        EXPECT_EQ(ours[i].header.microseconds, want[i].microseconds) << i;
        EXPECT_EQ(ours[i].header.captured_length, want[i].data.size()) << i;
        EXPECT_EQ(ours[i].header.wire_length, want[i].wire_length) << i;
        EXPECT_EQ(ours[i].data, want[i].data) << i;
    }
}

TEST(LibpcapReal, LibpcapReadsOurFiles)
{
    // libpcap knows the modified variant by its magic; the Red Hat variant's
    // standard magic tells it nothing, so only our reader reads that back.
    TempDir dir;
    for (int file_type : {KVN_FILE_LIBPCAP, KVN_FILE_MODLIBPCAP}) {
        SCOPED_TRACE(kvn_file_type_name(file_type));
        std::string path = dir.file("ours.pcap");
        int err = 0;
        kvn_writer *writer = kvn_writer_open(path.c_str(), file_type, KVN_ENCAP_ETHER, 9000, &err);
        ASSERT_NE(writer, nullptr);
        for (const Frame &f : sample_frames()) {
            kvn_packet_header h{};
            h.seconds = f.seconds;
            h.microseconds = f.microseconds;
            h.captured_length = static_cast<uint32_t>(f.data.size());
            h.wire_length = f.wire_length;
            ASSERT_TRUE(kvn_write_record(writer, &h, f.data.data(), &err));
        }
        ASSERT_TRUE(kvn_writer_close(writer, &err));

        PcapRead theirs = read_with_libpcap(path);
        ASSERT_TRUE(theirs.opened) << theirs.error;
        EXPECT_EQ(theirs.datalink, DLT_EN10MB);
        // libpcap reports a modified file's snapshot length 14 bytes longer.
        if (file_type == KVN_FILE_LIBPCAP) {
            EXPECT_EQ(theirs.snapshot, 9000);
        }
        ASSERT_EQ(theirs.frames.size(), sample_frames().size());
        for (size_t i = 0; i < theirs.frames.size(); i++) {
            EXPECT_EQ(theirs.frames[i].seconds, sample_frames()[i].seconds);
            EXPECT_EQ(theirs.frames[i].microseconds, sample_frames()[i].microseconds);
            EXPECT_EQ(theirs.frames[i].wire_length, sample_frames()[i].wire_length);
            EXPECT_EQ(theirs.frames[i].data, sample_frames()[i].data);
        }
    }
}

TEST(LibpcapReal, BothByteOrdersReadAsLibpcapReadsThem)
{
    std::vector<RawRecord> records;
    for (const Frame &f : sample_frames())
        records.push_back({static_cast<uint32_t>(f.seconds),
                           static_cast<uint32_t>(f.microseconds),
                           static_cast<uint32_t>(f.data.size()),
                           f.wire_length,
                           f.data});
    TempDir dir;
    for (bool big_endian : {false, true}) {
        SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
        FileSpec spec;
        spec.big_endian = big_endian;
        std::string path = dir.file("order.pcap");
        write_file(path, pcap_bytes(spec, records));
        PcapRead theirs = read_with_libpcap(path);
        ASSERT_TRUE(theirs.opened) << theirs.error;
        ReadResult ours = read_all(path);
        ASSERT_TRUE(ours.opened);
        expect_same_frames(ours.records, theirs.frames);
    }
}

// Writes frames with libpcap's own dumper for a link type; returns the file.
std::string dump_with_libpcap(const TempDir &dir, int dlt, const std::vector<Frame> &frames)
{
    std::string path = dir.file("dumped.pcap");
    pcap_t *dead = pcap_open_dead(dlt, 65535);
    pcap_dumper_t *dumper = pcap_dump_open(dead, path.c_str());
    EXPECT_NE(dumper, nullptr) << pcap_geterr(dead);
    for (const Frame &f : frames) {
        struct pcap_pkthdr h {};
        h.ts.tv_sec = f.seconds;
        h.ts.tv_usec = f.microseconds;
        h.caplen = static_cast<bpf_u_int32>(f.data.size());
        h.len = f.wire_length;
        pcap_dump(reinterpret_cast<u_char *>(dumper), &h, f.data.data());
    }
    pcap_dump_close(dumper);
    pcap_close(dead);
    return path;
}

TEST(LibpcapReal, WeReadPcapDumpFiles)
{
    TempDir dir;
    std::string path = dump_with_libpcap(dir, DLT_EN10MB, sample_frames());
    ReadResult ours = read_all(path);
    ASSERT_TRUE(ours.opened) << kvn_error_text(ours.open_err);
    EXPECT_TRUE(ours.for_each_ok);
    EXPECT_EQ(ours.file_type, KVN_FILE_LIBPCAP);
    EXPECT_EQ(ours.encapsulation, KVN_ENCAP_ETHER);
    EXPECT_EQ(ours.snapshot_length, 65535);
    expect_same_frames(ours.records, sample_frames());
    expect_rereads_match(path, KVN_FILE_LIBPCAP, ours.records);
}

TEST(LibpcapReal, TodaysLinkTypeNumbers)
{
    // libpcap stores these link types under their newer numbers (101, 100, 106).
    struct Case {
        int dlt;
        bool opens;
        int encapsulation_or_err;
    };
    const Case cases[] = {
        {DLT_RAW, true, KVN_ENCAP_RAWIP},
        {DLT_ATM_RFC1483, true, KVN_ENCAP_ATM_RFC1483},
        {DLT_ATM_CLIP, true, KVN_ENCAP_LINUX_ATM_CLIP},
        {DLT_NULL, true, KVN_ENCAP_NULL},
        {DLT_PPP, true, KVN_ENCAP_PPP},
        {DLT_LINUX_SLL, false, KVN_ERR_NETWORK_TYPE},  // the "any" device: not decoded here
        {DLT_IEEE802_11, false, KVN_ERR_NETWORK_TYPE},
    };
    TempDir dir;
    std::vector<Frame> frames = {{5, 6, 20, pattern(20, 0x45)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(pcap_datalink_val_to_name(c.dlt));
        std::string path = dump_with_libpcap(dir, c.dlt, frames);
        ReadResult ours = read_all(path);
        EXPECT_EQ(ours.opened, c.opens);
        if (c.opens) {
            EXPECT_EQ(ours.encapsulation, c.encapsulation_or_err);
            expect_same_frames(ours.records, frames);
        } else {
            EXPECT_EQ(ours.open_err, c.encapsulation_or_err);
        }
    }
}

// Runs a shell script; its exit status, or -1 when it could not run.
int run_script(const std::string &script)
{
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(LibpcapReal, TcpdumpCaptureOfLoopbackTraffic)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root: tcpdump captures inside a network namespace the test makes";
    if (run_script("unshare --net true 2>/dev/null") != 0)
        GTEST_SKIP() << "cannot make a network namespace here (unshare --net failed)";
    if (run_script("command -v tcpdump >/dev/null && command -v ip >/dev/null") != 0)
        GTEST_SKIP() << "tcpdump or ip is not installed";

    // In a fresh namespace only our own datagrams to 127.0.0.1 cross lo.
    // tcpdump says "listening on" once it captures; we send only after that,
    // and it ends by itself after the fifth packet.
    TempDir dir;
    std::string capture = dir.file("lo.pcap");
    std::string log = dir.file("tcpdump.log");
    std::string script = dir.file("capture.sh");
    std::string text = "set -e\n"
                       "ip link set lo up\n"
                       "tcpdump -i lo -n -U -Z root -c 5 -w '" +
                       capture + "' udp port 9999 2>'" + log +
                       "' &\n"
                       "dump=$!\n"
                       "for i in $(seq 1 600); do grep -q 'listening on' '" +
                       log +
                       "' && break; sleep 0.05; done\n"
                       "grep -q 'listening on' '" +
                       log +
                       "'\n"
                       "for n in 1 2 3 4 5; do printf 'orvandel datagram %s' $n > /dev/udp/127.0.0.1/9999; done\n"
                       "wait $dump\n";
    write_file(script, std::vector<uint8_t>(text.begin(), text.end()));
    ASSERT_EQ(run_script("unshare --net bash '" + script + "'"), 0)
        << "tcpdump failed; its log:\n"
        << std::string(read_file(log).begin(), read_file(log).end());

    ReadResult ours = read_all(capture);
    ASSERT_TRUE(ours.opened) << kvn_error_text(ours.open_err);
    EXPECT_TRUE(ours.for_each_ok) << kvn_error_text(ours.read_err);
    EXPECT_EQ(ours.file_type, KVN_FILE_LIBPCAP);
    EXPECT_EQ(ours.encapsulation, KVN_ENCAP_ETHER);  // lo delivers Ethernet frames
    ASSERT_EQ(ours.records.size(), 5u);
    for (size_t i = 0; i < ours.records.size(); i++) {
        const ReadRecord &r = ours.records[i];
        std::string payload = "orvandel datagram " + std::to_string(i + 1);
        // Ethernet 14 + IPv4 20 + UDP 8 + payload, all captured.
        EXPECT_EQ(r.header.captured_length, 42 + payload.size());
        EXPECT_EQ(r.header.wire_length, r.header.captured_length);
        ASSERT_GE(r.data.size(), payload.size());
        EXPECT_EQ(std::string(r.data.end() - static_cast<long>(payload.size()), r.data.end()), payload);
        if (i > 0) {
            const kvn_packet_header &prev = ours.records[i - 1].header;
            EXPECT_LE(int64_t{prev.seconds} * 1000000 + prev.microseconds,
                      int64_t{r.header.seconds} * 1000000 + r.header.microseconds);
        }
    }
    PcapRead theirs = read_with_libpcap(capture);
    ASSERT_TRUE(theirs.opened) << theirs.error;
    expect_same_frames(ours.records, theirs.frames);
    expect_rereads_match(capture, KVN_FILE_LIBPCAP, ours.records);
}

}  // namespace
