#!/usr/bin/env bash
# Times the readers as whole processes beside other tools, on the same files, with hyperfine, and
# gives the peak memory of one run of each with GNU time (package time).
#   bash bench/execution/compare.sh BUILD_DIR [WORK_DIR]
# BUILD_DIR is a Release build with the benchmarks. Needs hyperfine, unzip, xlsx2csv and LibreOffice
# Calc (soffice) for the comparison only; none of them is needed to build or test Quorvane.
set -euo pipefail
build="$(cd "$1" && pwd)"
work="${2:-$(mktemp -d)}"
tools="$build/bench/execution"
mkdir -p "$work/out"
"$tools/quorvane-make-bench-files" "$work"
workbook="$work/classeur-100000x10.xlsx"
archive="$work/archive-100MB.zip"
profile="file://$work/soffice-profile"
# A first run makes LibreOffice's profile, so that no run below pays for it.
soffice -env:UserInstallation="$profile" --headless --convert-to csv --outdir "$work/out" "$workbook" >/dev/null 2>&1

hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/workbook.json" \
    -n quorvane "$tools/quorvane-xlsx-to-csv $workbook > $work/out/quorvane.csv" \
    -n xlsx2csv "xlsx2csv $workbook > $work/out/xlsx2csv.csv" \
    -n soffice "soffice -env:UserInstallation=$profile --headless --convert-to csv --outdir $work/out $workbook"
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/archive.json" \
    -n quorvane "$tools/quorvane-unzip-entries $archive > /dev/null" \
    -n unzip "unzip -p $archive > /dev/null"
# Medians, side by side.
python3 - "$work/workbook.json" "$work/archive.json" <<'PY'
import json, sys
for path in sys.argv[1:]:
    results = json.load(open(path))["results"]
    first = results[0]["median"]
    for result in results:
        print(f'{result["command"]:>10}  median {result["median"]:.3f} s  ({result["median"] / first:.2f} x quorvane)')
    print()
PY
# Peak memory (maximum resident set size) of one run of each, from GNU time.
peak() {
    local name="$1"
    shift
    /usr/bin/time -f "%M" -o "$work/peak" "$@" > /dev/null
    printf '%10s  peak %6.1f MiB\n' "$name" "$(awk '{print $1 / 1024}' "$work/peak")"
}
peak quorvane "$tools/quorvane-xlsx-to-csv" "$workbook"
peak xlsx2csv xlsx2csv "$workbook"
peak soffice soffice -env:UserInstallation="$profile" --headless --convert-to csv --outdir "$work/out" "$workbook"
echo
peak quorvane "$tools/quorvane-unzip-entries" "$archive"
peak unzip unzip -p "$archive"
