#!/usr/bin/env bash
# Installs what is missing, builds optimised and starts Orvandel on the bundled sample capture.
set -euo pipefail
cd "$(dirname "$0")"
./install-packages.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
# Only the program (and its orvandel-capture link): the tests, fuzz targets and benchmarks are test.sh's.
cmake --build build -j"$(nproc)" --target orvandel
if [ $# -eq 0 ] && [ -f samples/sample.pcap ]; then
    exec build/orvandel -r samples/sample.pcap
fi
exec build/orvandel "$@"
