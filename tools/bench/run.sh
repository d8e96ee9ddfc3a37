#!/bin/bash
# Builds and runs the start-up benchmark under Wine in a private harness, for both exes: the x64
# one in the host's Wine, then the x86 one in the 32-bit Wine under qemu (tools/x86/env.sh), and
# prints the two figures side by side. The x86 figure is emulation's, for the record, not a goal.
# They print figures, not verdicts.
#   tools/bench/run.sh [rounds, default 20] [x86 rounds, default 5]
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/install-deps.sh
targets=(vctrainer least_window startup_bench)
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)" --target "${targets[@]}"
cmake --preset windows32 >/dev/null
cmake --build --preset windows32 -j"$(nproc)" --target "${targets[@]}"
. tools/wine/harness.sh
. tools/x86/env.sh
trap 'harness_stop; x86_stop' EXIT
harness_start
out=$(mktemp -d)
tools/wine/wine-run build/windows/startup_bench.exe "${1:-20}" | tee "$out/x64"
if x86_start; then
    tools/x86/enter tools/wine/wine-run build/windows32/startup_bench.exe "${2:-5}" | tee "$out/x86"
else
    echo "no x86 figure: $(cat "$X86_STATE/unavailable")" >"$out/x86"
fi
echo
echo "Start-up to a visible window, median (x86 under qemu):"
for arch in x64 x86; do
    printf '  %s  %s\n' "$arch" "$(grep -E '^(vctrainer\.exe +x[0-9]+ start-up|no x86)' "$out/$arch" |
        sed -E 's/.*(median [0-9.]+ ms).*/\1/')"
done
rm -rf "$out"
