#!/usr/bin/env python3
"""Load benchmark: Orvandel's headless driver and its window against tcpdump and a bare libpcap loop.

Every case runs both sides in pairs (ours, then theirs, round after round), with the same output sink
(/dev/null), TZ=UTC, no name resolution and an empty home directory, and prints the best and the
median of the rounds and the ratios of both, against the target of each case:

    bench/load_bench.py [--build DIR] [--frames N] [--rounds R] [--no-window] [--no-capture]

The capture (N frames, 1,000,000 by default) is made once by orvandel-bench-capture in DIR/bench/
and reused while its size matches: a few dozen TCP conversations at a time with handshakes,
requests and teardowns, DNS and NTP request/response pairs, a media stream, ICMP, ARP and IGMP,
some of it over IPv6 and some on an 802.1Q-tagged segment. Before the filter cases are timed, each
filter's selection is checked against tcpdump's (the same frames, counted). Memory per frame comes
from the maximum resident size (headless: the full load against a one-frame load; the window: after
the load against before it). Then the conversation table's benchmark and, as root, a live capture
at the rate the headless load reached. The benchmark is run by hand; CI never times anything.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)

# A busy server of the benchmark capture, for the address filters.
ADDRESS = "10.0.0.80"

# Display filters with the capture filter that selects the same frames (tagged frames included).
FILTERS = [
    ("tcp.port == 80", "tcp port 80 or (vlan and tcp port 80)"),
    ("udp", "udp or (vlan and udp)"),
    ("frame.pkt_len > 1000", "greater 1001"),
    ("ip.src == %s" % ADDRESS, "ip src %s or (vlan and ip src %s)" % (ADDRESS, ADDRESS)),
    # A boolean field alone tests that it is set.
    ("ip.addr == %s and tcp.flags.syn" % ADDRESS,
     "(ip host %s and tcp[tcpflags] & tcp-syn != 0) or (vlan and ip host %s and tcp[tcpflags] & tcp-syn != 0)"
     % (ADDRESS, ADDRESS)),
]


def run(argv, env):
    """Runs a program with its output to /dev/null: (seconds, max resident KiB, exit status)."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        proc = subprocess.Popen(argv, stdout=null, stderr=null, env=env)
        _, status, usage = os.wait4(proc.pid, 0)
    return time.perf_counter() - start, usage.ru_maxrss, os.waitstatus_to_exitcode(status)


def max_resident(argv, env):
    """The maximum resident size of a run in KiB, as /usr/bin/time measures it: this process's own
    size must not count (a child made by fork starts out as large as its parent)."""
    out = os.path.join(os.environ.get("TMPDIR", "/tmp"), "orvandel-bench-rss-%d" % os.getpid())
    with open(os.devnull, "wb") as null:
        status = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", out] + argv, stdout=null, stderr=null, env=env)
    if status != 0:
        sys.exit("benchmark: %s exited with %d" % (" ".join(argv), status))
    kib = int(open(out).read().split()[-1])
    os.unlink(out)
    return kib


def checked(result, argv):
    if result[2] != 0:
        sys.exit("benchmark: %s exited with %d" % (" ".join(argv), result[2]))
    return result


class Timing:
    def __init__(self, seconds):
        self.seconds = sorted(seconds)

    @property
    def best(self):
        return self.seconds[0]

    @property
    def median(self):
        return statistics.median(self.seconds)


def paired(ours, theirs, rounds):
    """Alternates the two sides for the given rounds: (ours, theirs) as Timings. Each side is a
    callable giving one run's seconds."""
    a, b = [], []
    for _ in range(rounds):
        a.append(ours())
        b.append(theirs())
    return Timing(a), Timing(b)


TABLE = []


def report(name, ours, theirs, target, peer):
    best = ours.best / theirs.best
    median = ours.median / theirs.median
    verdict = "ok" if median <= target else "OVER"
    TABLE.append((name, ours, theirs, best, median, target, verdict, peer))
    print("%-46s %6.2f %6.2f | %6.2f %6.2f | %5.2f %5.2f | <= %-4s %s   (%s)" % (
        name, ours.best, ours.median, theirs.best, theirs.median, best, median, target, verdict, peer),
        flush=True)


def header():
    print("%-46s %13s | %13s | %11s |" % ("case", "ours s", "peer s", "ratio", ))
    print("%-46s %6s %6s | %6s %6s | %5s %5s | target" % ("", "best", "median", "best", "median", "best", "median"))


def program_runner(argv, env):
    def go():
        return checked(run(argv, env), argv)[0]
    return go


def displayed(printer, env, args, capture):
    """Frames kept and displayed by a headless load with these options."""
    out = subprocess.run([printer, "-n", "-q"] + args + [capture], env=env, capture_output=True, text=True,
                         check=True).stdout.split()
    return int(out[0]), int(out[2])


def tcpdump_count(tcpdump, capture, expression):
    out = subprocess.run([tcpdump, "-nn", "-r", capture, expression], capture_output=True, text=True,
                         check=True).stdout
    return out.count("\n")


def window_run(loader, prefix, env, capture, display_filter=None):
    """One orvandel-window-load run: its fields as a dict."""
    argv = prefix + [loader] + (["-d", display_filter] if display_filter else []) + [capture]
    words = subprocess.run(argv, env=env, check=True, capture_output=True, text=True).stdout.split()
    return {words[i]: float(words[i + 1]) for i in range(0, len(words) - 1, 2)}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(SOURCE, "build-rel"))
    parser.add_argument("--frames", type=int, default=1000000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--no-window", action="store_true", help="leave out the window's cases")
    parser.add_argument("--no-capture", action="store_true", help="leave out the live capture")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    if args.rounds < 5:
        sys.exit("benchmark: at least 5 rounds, for a median worth the name")

    if not os.path.exists(os.path.join(args.build, "CMakeCache.txt")):
        subprocess.check_call(["cmake", "-S", SOURCE, "-B", args.build, "-DCMAKE_BUILD_TYPE=Release"])
    targets = ["orvandel-print", "orvandel-bench-capture", "orvandel-pcap-floor", "conversation_bench",
               "orvandel-capture-bench"]
    if not args.no_window:
        targets.append("orvandel-window-load")
    subprocess.check_call(["cmake", "--build", args.build, "-j4", "--target"] + targets)
    tool = lambda name: os.path.join(args.build, name)
    printer = tool("orvandel-print")
    floor = tool("orvandel-pcap-floor")
    tcpdump = shutil.which("tcpdump") or "/usr/sbin/tcpdump"

    data = os.path.join(args.build, "bench")
    os.makedirs(data, exist_ok=True)
    capture = os.path.join(data, "traffic-%d.pcap" % args.frames)
    one = os.path.join(data, "traffic-1.pcap")
    stamp = capture + ".frames"
    if not (os.path.exists(capture) and os.path.exists(stamp)):
        print("making %s (%d frames) ..." % (capture, args.frames), flush=True)
        subprocess.check_call([tool("orvandel-bench-capture"), str(args.frames), capture])
        open(stamp, "w").write("%d\n" % args.frames)
    if not os.path.exists(one):
        subprocess.check_call([tool("orvandel-bench-capture"), "1", one])

    # Our own settings must not slow the run: an empty home directory.
    home = os.path.join(data, "home")
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, TZ="UTC")

    print("capture: %s, %d frames, %.1f MB; %d rounds, paired; load average %.1f" % (
        capture, args.frames, os.path.getsize(capture) / 1e6, args.rounds, os.getloadavg()[0]))

    # The same frames on both sides of every filter case.
    for display, expression in FILTERS:
        ours = displayed(printer, env, ["-d", display], capture)[1]
        theirs = tcpdump_count(tcpdump, capture, expression)
        if ours != theirs:
            sys.exit("benchmark: %r selects %d frames, tcpdump's %r %d" % (display, ours, expression, theirs))
        print("  %-40s selects %7d frames, as does %r" % (display, ours, expression))
    print()
    header()

    quiet = [printer, "-n", "-q", capture]
    dump = [tcpdump, "-S", "-nn", "-r", capture]
    headless, _ = paired(program_runner(quiet, env), program_runner([floor, capture], env), args.rounds)
    report("-q -n, against a bare pcap_next_ex loop", headless, _, 2, "orvandel-pcap-floor")
    ours, theirs = paired(program_runner(quiet, env), program_runner(dump, env), args.rounds)
    report("-q -n, against tcpdump -S -nn", ours, theirs, 0.5, "tcpdump -S -nn -r")
    ours, theirs = paired(program_runner([printer, "-n", "-S", capture], env), program_runner(dump, env),
                          args.rounds)
    report("-S -n (a line a frame), against tcpdump -S -nn", ours, theirs, 0.8, "tcpdump -S -nn -r")
    ours, theirs = paired(program_runner([printer, "-n", capture], env),
                          program_runner([tcpdump, "-S", "-nn", "-v", "-r", capture], env), args.rounds)
    report("-n (whole trees), against tcpdump -S -nn -v", ours, theirs, 2, "tcpdump -S -nn -v -r")
    for option in ("-d", "-R"):
        for display, expression in FILTERS:
            ours, theirs = paired(program_runner([printer, "-n", "-S", option, display, capture], env),
                                  program_runner(dump + [expression], env), args.rounds)
            report("-S %s %s" % (option, display), ours, theirs, 1.5, "tcpdump -S -nn -r FILE %r" % expression)

    full = max_resident(quiet, env)
    base = max_resident([printer, "-n", "-q", one], env)
    per_frame = (full - base) * 1024.0 / args.frames
    print("\nresident memory per frame, headless: %.0f bytes (%d KiB loaded, %d KiB for one frame; target <= 160)"
          % (per_frame, full, base))

    if not args.no_window:
        window(args, capture, env, tool("orvandel-window-load"), quiet)

    print("\nconversation table, adding N conversations and finding each from its other end:", flush=True)
    subprocess.run([tool("conversation_bench"), "--benchmark_repetitions=1"], env=env, check=True)

    if not args.no_capture:
        rate = args.frames / headless.median
        frames = min(args.frames, 300000)
        print("\nlive capture at the headless load's rate (%.0f frames a second), %d frames:" % (rate, frames),
              flush=True)
        subprocess.run([tool("orvandel-capture-bench"), capture, str(frames), "%.0f" % rate], env=env)


def window(args, capture, env, loader, quiet):
    """The window's load and re-filter against the headless load of the same file."""
    prefix = [] if os.environ.get("DISPLAY") else ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"]
    wenv = dict(env, NO_AT_BRIDGE="1", GSETTINGS_BACKEND="memory", GTK_THEME="Adwaita")
    results = []

    def load():
        results.append(window_run(loader, prefix, wenv, capture, FILTERS[0][0]))
        return results[-1]["load"]

    ours, theirs = paired(load, program_runner(quiet, env), args.rounds)
    report("the window's load, against -q -n", ours, theirs, 1.5, "orvandel-print -q -n")
    refilters = Timing([r["refilter"] for r in results])
    report("applying %r in the window, against -q -n" % FILTERS[0][0], refilters, theirs, 1.2,
           "orvandel-print -q -n")
    grown = max((r["rss-after"] - r["rss-before"]) for r in results)
    print("\nresident memory per frame, the window: %.0f bytes (target <= 300)" % (grown * 1024.0 / args.frames))


if __name__ == "__main__":
    main()
