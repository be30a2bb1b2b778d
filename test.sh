#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./install-packages.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DORVANDEL_SANITIZE=ON >/dev/null
jobs="${ORVANDEL_JOBS:-$(nproc)}"  # fewer when several builds share the machine
cmake --build build-test -j"$jobs"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory GTK_THEME=Adwaita TZ=UTC
cd build-test
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$jobs" "$@"
