#!/usr/bin/env bash
# Builds in Release and runs every benchmark; each compares our code with a
# baseline measured in the same run. Not part of CI.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${LS_BENCH_BUILD_DIR:-$root/build-bench}"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLS_BUILD_BENCHMARKS=ON
# The benchmarks and what they need only, not the tests.
# LS_JOBS: fewer compile jobs than processors, on a machine shared with other work.
cmake --build "$build" --parallel "${LS_JOBS:-$(nproc)}" --target ls_benchmarks
# Real multi-page PDFs for the PDF benchmark (the R manuals, as Debian packs them) and pdftoppm
# as its baseline: fetched here for the benchmarks alone, never by the build.
pdf_docs="$build/bench-data/pdf"
if ! ls "$pdf_docs"/*.pdf >/dev/null 2>&1; then
    command -v pdftoppm >/dev/null || apt-get install -y --no-install-recommends poppler-utils
    rm -rf "$build/bench-data/r-doc-pdf"
    mkdir -p "$build/bench-data/r-doc-pdf" "$pdf_docs"
    (cd "$build/bench-data/r-doc-pdf" && apt-get download r-doc-pdf && dpkg-deb -x r-doc-pdf_*.deb .)
    cp -L "$build"/bench-data/r-doc-pdf/usr/share/R/doc/manual/*.pdf "$pdf_docs"/
fi
export LS_BENCH_PDF_DIR="$pdf_docs"
# The benchmarks only: the folder also holds their helper programs and the build's own
# sub-folders. Every one runs, whatever the arguments and whatever an earlier one did; the
# failures are reported at the end.
failed=()
for bench in "$build"/bench/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    name=$(basename "$bench")
    echo "== $name"
    status=0
    case "$name" in
    # Uploads textures through OpenGL, which needs a display.
    bench_videodisplay | bench_seats) xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb "$bench" "$@" || status=$? ;;
    # A classroom window and the room's services, in fresh folders as the tests have them.
    bench_crowd) bash "$root/scripts/test-env.sh" "$bench" "$@" || status=$? ;;
    *) "$bench" "$@" || status=$? ;;
    esac
    if [ "$status" -ne 0 ]; then
        echo "== $name failed (exit status $status)"
        failed+=("$name")
    fi
done
if [ "${#failed[@]}" -gt 0 ]; then
    echo "failed: ${failed[*]}" >&2
    exit 1
fi
