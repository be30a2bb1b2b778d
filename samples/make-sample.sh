#!/usr/bin/env bash
# Makes samples/sample.pcap with our own libpcap writer (build/orvandel-gen-capture): ARP, DNS,
# a whole HTTP exchange over TCP, ICMP, IGMP, ICMPv6, UDP and TCP over IPv6, an 802.3 LLC frame
# and a frame cut short by its snapshot length.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
if [ ! -x "$build_dir/orvandel-gen-capture" ]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build_dir" --target orvandel-gen-capture -j6
fi
"$build_dir/orvandel-gen-capture" sample samples/sample.pcap
echo "wrote samples/sample.pcap"
