// orvandel-capture-bench: live capture at a given rate. In a network namespace of its own, a sender puts
// the first frames of a capture file onto the loopback at that many packets a second while the
// program's capture loop (with the recording UI) captures them into a file; then the counters of the
// statistics window and the saved file are checked against what was sent.
//
//     orvandel-capture-bench FILE FRAMES RATE [SENDERS]
//
// SENDERS processes (as many as the rate needs, 4 to 8, unless given) send the frames in batches of 64
// off one timetable at the rate: one process cannot put a million frames a second through the
// loopback. Every frame the senders put on the loopback passes the one capturing socket, under its
// lock, on the sender's processor; beyond some 1.2 to 1.6 million frames a second (on the 15-processor
// machine this was measured on) the senders mostly wait for one another there, and the line shows
// the rate they reached rather than the one asked for. The capturing process runs at a higher
// priority than the rest of the machine (nice -10), so that what is measured is the capture loop and
// not whatever else the machine is doing.
// One line: "sent N in S s (R/s) captured N saved N tcp A/A udp B/B icmp C/C other D/D: no packet lost"
// (or "... LOST"), exit status 0 when nothing was lost; 77 (skipped) when not run as root.
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "capture-mode.h"
#include "capture.h"
#include "color-filters.h"
#include "file.h"
#include "kelvane.h"
#include "netns.h"
#include "packet.h"
#include "ui-record.h"

namespace {

double now_seconds()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::vector<std::vector<uint8_t>> read_frames(const char *path, size_t count)
{
    std::vector<std::vector<uint8_t>> frames;
    int err = 0;
    kvn_reader *reader = kvn_reader_open(path, &err);
    if (!reader) {
        fprintf(stderr, "orvandel-capture-bench: %s: %s\n", path, kvn_error_text(err));
        exit(1);
    }
    while (frames.size() < count && kvn_reader_next(reader, &err) > 0) {
        const kvn_packet_header *h = kvn_reader_header(reader);
        const uint8_t *data = kvn_reader_data(reader);
        frames.emplace_back(data, data + h->captured_length);
    }
    kvn_reader_close(reader);
    return frames;
}

// Counts the frames as the capture loop does.
capture_tally expected_tally(const std::vector<std::vector<uint8_t>> &frames)
{
    capture_tally tally{};
    for (const auto &f : frames) {
        decode_state_set_lengths(static_cast<int>(f.size()), static_cast<int>(f.size()));
        packet_count_frame(KVN_ENCAP_ETHER, f.data(), &tally);
    }
    return tally;
}

// The senders' common timetable, in memory they share: batch b of the frames is due at
// start + b * batch / rate, and goes out with whichever sender takes it first, so that a sender
// held up by the rest of the machine does not hold the rate back.
struct send_schedule {
    std::atomic<size_t> next_batch;
    double start;
    double rate;
};

constexpr size_t send_batch = 64;

// Takes batches of the frames off the timetable and sends each on the loopback once it is due;
// exits with 0 when all went out, after reporting when its last batch had.
[[noreturn]] void send_frames(const std::vector<std::vector<uint8_t>> &frames, send_schedule *schedule, int start_fd,
                              int report_fd)
{
    char go;
    if (read(start_fd, &go, 1) != 1)
        _exit(2);
    int s = socket(AF_PACKET, SOCK_RAW, 0);
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_ifindex = static_cast<int>(if_nametoindex("lo"));
    to.sll_halen = ETH_ALEN;
    int buffer = 64 << 20;
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    if (s < 0 || to.sll_ifindex == 0)
        _exit(2);
    std::vector<mmsghdr> messages(send_batch);
    std::vector<iovec> vectors(send_batch);
    for (;;) {
        size_t first = schedule->next_batch.fetch_add(1) * send_batch;
        if (first >= frames.size())
            break;
        // Ahead of the rate: wait until the batch is due, asleep, so that the capture has the
        // processors it needs.
        double due = schedule->start + static_cast<double>(first) / schedule->rate;
        for (double t = now_seconds(); t < due; t = now_seconds()) {
            timespec pause = {0, static_cast<long>((due - t) * 1e9)};
            nanosleep(&pause, nullptr);
        }
        size_t n = std::min(send_batch, frames.size() - first);
        for (size_t i = 0; i < n; i++) {
            const auto &f = frames[first + i];
            vectors[i] = {const_cast<uint8_t *>(f.data()), f.size()};
            messages[i] = {};
            messages[i].msg_hdr.msg_name = &to;
            messages[i].msg_hdr.msg_namelen = sizeof to;
            messages[i].msg_hdr.msg_iov = &vectors[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        for (size_t sent = 0; sent < n;) {
            int done = sendmmsg(s, messages.data() + sent, static_cast<unsigned>(n - sent), 0);
            if (done < 0) {
                if (errno == ENOBUFS || errno == EAGAIN || errno == EINTR)
                    continue;
                _exit(3);
            }
            sent += static_cast<size_t>(done);
        }
    }
    double elapsed = now_seconds() - schedule->start;
    if (write(report_fd, &elapsed, sizeof elapsed) != sizeof elapsed)
        _exit(4);
    _exit(0);
}

// Senders enough for the rate as the loopback carries it here (some 200,000 frames a second each),
// at least 4; never more than 8, as beyond that they mostly wait for one another at the capturing
// socket, nor more than the processors leave beside the capture and its writer.
size_t default_senders(double rate)
{
    size_t wanted = static_cast<size_t>(rate / 150000.0) + 1;
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    size_t spare = processors > 3 ? static_cast<size_t>(processors) - 2 : 1;
    return std::min({std::max<size_t>(wanted, 4), size_t{8}, spare});
}

size_t records_in(const char *path)
{
    int err = 0;
    kvn_reader *reader = kvn_reader_open(path, &err);
    if (!reader)
        return 0;
    size_t n = 0;
    while (kvn_reader_next(reader, &err) > 0)
        n++;
    kvn_reader_close(reader);
    return n;
}

// "TCP: 12 (40.0%)" -> 12
long label_number(const std::vector<std::string> &labels, const char *name)
{
    std::string prefix = std::string(name) + ": ";
    for (const auto &l : labels)
        if (l.rfind(prefix, 0) == 0)
            return strtol(l.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 5) {
        fprintf(stderr, "usage: orvandel-capture-bench FILE FRAMES RATE [SENDERS]\n");
        return 2;
    }
    size_t count = strtoul(argv[2], nullptr, 10);
    double rate = strtod(argv[3], nullptr);
    size_t senders = argc == 5 ? strtoul(argv[4], nullptr, 10) : default_senders(rate);
    if (senders == 0)
        senders = 1;
    if (count == 0 || rate <= 0) {
        fprintf(stderr, "orvandel-capture-bench: FRAMES and RATE must be above 0\n");
        return 2;
    }
    packet_startup();
    std::vector<std::vector<uint8_t>> frames = read_frames(argv[1], count);
    capture_tally expected = expected_tally(frames);

    test_netns ns;
    std::string why = ns.enter();
    if (!why.empty()) {
        printf("skipped: %s\n", why.c_str());
        return 77;
    }
    char dir[] = "/tmp/orvandel-capture-bench-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    std::string saved = std::string(dir) + "/flood.pcap";

    int start_pipe[2], report_pipe[2];
    if (pipe(start_pipe) != 0 || pipe(report_pipe) != 0)
        return 1;
    void *shared = mmap(nullptr, sizeof(send_schedule), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        return 1;
    auto *schedule = new (shared) send_schedule{};
    schedule->rate = rate;
    std::vector<pid_t> pids;
    for (size_t k = 0; k < senders; k++) {
        pid_t pid = fork();
        if (pid == 0)
            send_frames(frames, schedule, start_pipe[0], report_pipe[1]);
        pids.push_back(pid);
    }

    setpriority(PRIO_PROCESS, 0, -10);
    capture_file_reset(&cf);
    cf.interface = g_strdup("lo");
    cf.count = static_cast<uint32_t>(frames.size());  // the packet limit
    cf.save_file = g_strdup(saved.c_str());
    cf.save_file_fd = -1;
    cf.snapshot_length = 65535;
    g_free(cf.capture_filter_text);
    cf.capture_filter_text = nullptr;

    // The senders start once the loop runs; should packets be lost the limit is never reached, so a
    // second after the senders are done the capture is stopped as Stop would.
    bool started = false;
    double senders_done = 0;
    size_t finished = 0;
    bool senders_ok = true;
    auto reap = [&](int options) {
        for (pid_t &pid : pids) {
            int status;
            if (pid > 0 && waitpid(pid, &status, options) == pid) {
                senders_ok = senders_ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
                pid = 0;
                finished++;
            }
        }
    };
    ui_record_on_pending_events([&] {
        if (!started) {
            started = true;
            schedule->start = now_seconds();
            std::string go(senders, 'g');
            if (write(start_pipe[1], go.data(), go.size()) != static_cast<ssize_t>(go.size()))
                exit(1);
            return;
        }
        reap(WNOHANG);
        if (senders_done == 0 && finished == pids.size())
            senders_done = now_seconds();
        if (senders_done > 0 && now_seconds() > senders_done + 1.0)
            capture_stop_cb(nullptr, ui_record_capture_window_data());
    });
    bool ran = capture_run();
    reap(0);
    // From the start to the last batch sent.
    double send_seconds = 0;
    for (size_t k = 0; k < senders; k++) {
        double t = 0;
        if (read(report_pipe[0], &t, sizeof t) == sizeof t && t > send_seconds)
            send_seconds = t;
    }
    const std::vector<std::string> &labels = ui_record_capture_labels();
    size_t records = records_in(saved.c_str());
    unlink(saved.c_str());
    rmdir(dir);
    if (!ran || !senders_ok) {
        printf("the capture or the sender failed\n");
        return 1;
    }

    long captured = label_number(labels, "Count");
    struct counter {
        const char *name;
        long got;
        uint32_t want;
    } counters[] = {
        {"tcp", label_number(labels, "TCP"), expected.tcp},
        {"udp", label_number(labels, "UDP"), expected.udp},
        {"icmp", label_number(labels, "ICMP"), expected.icmp},
        {"other", label_number(labels, "Other"), expected.other},
    };
    bool whole = captured == static_cast<long>(frames.size()) && records == frames.size();
    printf("sent %zu in %.2f s (%.0f/s) captured %ld saved %zu",
           frames.size(),
           send_seconds,
           send_seconds > 0 ? static_cast<double>(frames.size()) / send_seconds : 0.0,
           captured,
           records);
    for (const counter &c : counters) {
        printf(" %s %ld/%u", c.name, c.got, c.want);
        whole = whole && c.got == static_cast<long>(c.want);
    }
    printf(": %s\n", whole ? "no packet lost" : "LOST");
    return whole ? 0 : 1;
}
