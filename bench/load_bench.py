#!/usr/bin/env python3
"""Load benchmark: reading a large capture into the packet list, headless, against tcpdump.

Times `orvandel-print -q` (read, decode and filter exactly as loading into the packet list does)
and `tcpdump -nn -r` (its output to /dev/null) on the same file in one run, best of a few rounds
each, and prints the ratios and the resident memory per loaded frame.

    bench/load_bench.py [--build DIR] [--frames N] [--rounds R] [--window]

The capture (N mixed frames, 1,000,000 by default) is made once with our own writer
(orvandel-gen-capture) in DIR/bench/ and reused while its size matches. With --window the
same file is also loaded into the main window (under xvfb-run when there is no display).
"""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)


def run(argv, env=None):
    """Runs a program with its output to /dev/null: (seconds, max resident KiB, exit status)."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        proc = subprocess.Popen(argv, stdout=null, stderr=null, env=env)
        _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    return elapsed, usage.ru_maxrss, os.waitstatus_to_exitcode(status)


def best(argv, rounds, env=None):
    results = [run(argv, env) for _ in range(rounds)]
    for _, _, status in results:
        if status != 0:
            sys.exit("benchmark: %s exited with %d" % (" ".join(argv), status))
    return min(r[0] for r in results), max(r[1] for r in results)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"))
    parser.add_argument("--frames", type=int, default=1000000)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--window", action="store_true", help="also load the file into the main window")
    args = parser.parse_args()

    if not os.path.exists(os.path.join(args.build, "CMakeCache.txt")):
        subprocess.check_call(["cmake", "-S", SOURCE, "-B", args.build, "-DCMAKE_BUILD_TYPE=Release"])
    subprocess.check_call(["cmake", "--build", args.build, "-j6", "--target", "orvandel-print",
                           "orvandel-gen-capture", "orvandel"])
    printer = os.path.join(args.build, "orvandel-print")
    generator = os.path.join(args.build, "orvandel-gen-capture")
    tcpdump = shutil.which("tcpdump") or "/usr/bin/tcpdump"

    data = os.path.join(args.build, "bench")
    os.makedirs(data, exist_ok=True)
    capture = os.path.join(data, "load-%d.pcap" % args.frames)
    empty = os.path.join(data, "load-1.pcap")
    stamp = capture + ".frames"
    if not (os.path.exists(capture) and os.path.exists(stamp)):
        print("making %s (%d frames) ..." % (capture, args.frames), flush=True)
        subprocess.check_call([generator, "mixed", str(args.frames), capture])
        open(stamp, "w").write("%d\n" % args.frames)
    if not os.path.exists(empty):
        subprocess.check_call([generator, "mixed", "1", empty])

    # Our own settings must not slow the run: an empty home directory.
    home = os.path.join(data, "home")
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, TZ="UTC")

    size = os.path.getsize(capture)
    print("capture: %s, %d frames, %.1f MB" % (capture, args.frames, size / 1e6))
    print("best of %d rounds\n" % args.rounds)

    rows = []
    cases = [
        ("all frames", [printer, "-n", "-q", capture], [tcpdump, "-nn", "-r", capture], 1.0),
        ("tcp.port == 80", [printer, "-n", "-q", "-d", "tcp.port == 80", capture],
         [tcpdump, "-nn", "-r", capture, "tcp port 80"], 1.5),
    ]
    for name, ours, theirs, target in cases:
        t_ours, rss_ours = best(ours, args.rounds, env)
        t_theirs, _ = best(theirs, args.rounds, env)
        ratio = t_ours / t_theirs
        rows.append((name, t_ours, t_theirs, ratio, target))
        print("%-16s orvandel-print -q %7.2f s   tcpdump -nn -r %7.2f s   ratio %.2f (target <= %.1f) %s"
              % (name, t_ours, t_theirs, ratio, target, "ok" if ratio <= target else "OVER"), flush=True)

    _, rss_full = best([printer, "-n", "-q", capture], 1, env)
    _, rss_base = best([printer, "-n", "-q", empty], 1, env)
    per_frame = (rss_full - rss_base) * 1024.0 / args.frames
    print("\nresident memory, headless: %d KiB loaded, %d KiB for one frame: %.0f bytes per frame (target <= 400)"
          % (rss_full, rss_base, per_frame))

    if args.window:
        window(args, capture, empty, env, printer)


def window(args, capture, empty, env, printer):
    """Loads the file into the main window and quits; the window reports its own load time."""
    program = os.path.join(args.build, "orvandel")
    prefix = [] if os.environ.get("DISPLAY") else ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"]
    wenv = dict(env, ORVANDEL_QUIT_AFTER_LOAD="1", NO_AT_BRIDGE="1", GSETTINGS_BACKEND="memory")
    t_head, _ = best([printer, "-n", "-q", capture], 1, env)
    t_win, rss_win = best(prefix + [program, "-n", "-r", capture], 1, wenv)
    _, rss_win_base = best(prefix + [program, "-n", "-r", empty], 1, wenv)
    print("window: %.2f s to load and quit, headless %.2f s: ratio %.2f (target <= 2.0)"
          % (t_win, t_head, t_win / t_head))
    print("resident memory, window: %.0f bytes per frame" % ((rss_win - rss_win_base) * 1024.0 / args.frames))


if __name__ == "__main__":
    main()
