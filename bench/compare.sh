#!/usr/bin/env bash
# Measures ORVEL on one generated register beside the floor the hardware sets and the tools
# a user would otherwise reach for, and prints a table of figures and ratios.
#
#   bench/compare.sh [N] [build folder]      (default: 1000000 entries, ./build)
#   ONLY=find bench/compare.sh [N] [build]   the find bar's figures alone
#   ONLY=open bench/compare.sh [N] [build]   Open and Save beside their floors alone
#   ONLY=questions bench/compare.sh [N] [build]   the summary's and the repeats' alone
#
# Every figure is the median of three runs on a warm page cache, and every floor is measured
# in the same run as the figure beside it, so ratios hold on a noisy machine. The floors write
# in blocks of 1 MiB, as fast as the disk takes bytes.
set -euo pipefail
cd "$(dirname "$0")/.."

N=${1:-1000000}
BUILD=${2:-build}
SEED=1  # the seed of the benchmark programs: the same register
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

for tool in sqlite3 gawk; do
    command -v "$tool" >/dev/null || { echo "missing $tool (make deps)"; exit 1; }
done

"$BUILD/tools/gen_baza" "$SEED" "$N" "$WORK/baza.txt"
BYTES=$(stat -c %s "$WORK/baza.txt")
TYPE_BYTES=$((N * 258))

# Median wall time of three runs of a shell command, in milliseconds.
median_ms() {
    local times=()
    for _ in 1 2 3; do
        local start end
        start=$(date +%s%N)
        bash -c "$1" >/dev/null || { echo "failed: $1" >&2; exit 1; }
        end=$(date +%s%N)
        times+=($(((end - start) / 1000000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n 2p
}

cat "$WORK/baza.txt" >/dev/null  # warm the page cache
B="$WORK/baza.txt"

ours() {  # median real time in ms of the benchmark whose name starts with $1
    printf '%s\n' "$ours_csv" | gawk -F, -v prefix="\"$1" '
        index($1, prefix) == 1 && $1 ~ /_median"$/ {
            t = $3; u = $5; gsub(/"/, "", u)
            if (u == "ns") t /= 1e6; else if (u == "us") t /= 1e3; else if (u == "s") t *= 1e3
            printf "%.2f", t; exit }'
}
counter() {  # a user counter ($2) of the median row of benchmark $1
    printf '%s\n' "$ours_csv" | gawk -F, -v prefix="\"$1" -v name="$2" '
        /^name,/ { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); column[$i] = i }; next }
        index($1, prefix) == 1 && $1 ~ /_median"$/ { printf "%.2f", $column[name]; exit }'
}
ratio() { gawk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

row() {  # operation, ours, peer name, peer ms, target
    printf '| %s | %s | %s | %s | %s | %s |\n' "$1" "$2" "$3" "$4" "$(ratio "$2" "$4")" "$5"
}

# The find bar beside grep of the same bytes (case-sensitive, one word: the first word of each
# query, in the case the register stores it), each query's grep measured just before the
# benchmark of that query, so that both see the same minute of this machine.
find_queries=("«ов», common piece of a surname" "«гусев», rare five letters"
    "«иванов сергей 77», three words")
find_words=(ов Гусев Иванов)
find_greps=()
find_csv=""
for q in 0 1 2; do
    pattern=$(printf '%s' "${find_words[q]}" | iconv -f UTF-8 -t WINDOWS-1251)
    # Through a pipe: GNU grep stops at the first match when its output is /dev/null.
    find_greps+=("$(median_ms "LC_ALL=C grep -c -F -e '$pattern' '$B' | cat")")
    for program in registry_bench:BM_EntryFinder ui_find_bench:BM_FindAsYouType; do
        find_csv+=$(QT_QPA_PLATFORM=offscreen "$BUILD/bench/${program%%:*}" \
            --benchmark_filter="^${program#*:}/n:$N/query:$q/" --benchmark_format=csv \
            --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null)
        find_csv+=$'\n'
    done
done
find_report() {
    echo "| operation | ours (ms) | compared with | peer (ms) | ours / peer | target |"
    echo "|---|---|---|---|---|---|"
    for q in 0 1 2; do
        local found
        found=$(ours_csv="$find_csv" counter "BM_FindAsYouType/n:$N/query:$q/" found)
        row "Find bar: ${find_queries[q]} (${found%.*} found), keystroke to painted table" \
            "$(ours_csv="$find_csv" ours "BM_FindAsYouType/n:$N/query:$q/")" \
            "LC_ALL=C grep -c -F ${find_words[q]}" "${find_greps[q]}" "≤ 1"
        row "Find, the scan alone: ${find_queries[q]}" \
            "$(ours_csv="$find_csv" ours "BM_EntryFinder/n:$N/query:$q/")" \
            "LC_ALL=C grep -c -F ${find_words[q]}" "${find_greps[q]}" "≤ 1"
    done
    echo
    for q in 0 1 2; do
        local still growth
        still=$(ours_csv="$find_csv" counter "BM_FindAsYouType/n:$N/query:$q/" longest_still_ms)
        growth=$(ours_csv="$find_csv" counter "BM_FindAsYouType/n:$N/query:$q/" peak_growth_mb)
        echo "Find bar, ${find_queries[q]}: the window's thread busy at most $still ms at a time" \
            "(target < 100); the find adds $growth MB to the peak," \
            "$(gawk -v g="$growth" -v b="$BYTES" 'BEGIN { printf "%.2f", 100 * g * 1e6 / b }') %" \
            "of baza.txt (target ≤ 5 %)."
    done
}

# The inspector's questions beside the shell's pipelines over the same bytes: the summary of the
# registration numbers (the third value of a line) and the repeated plate-and-region pairs, each
# pipeline measured just before the benchmarks it is held against.
questions_csv=""
questions_floors=()
questions_run() {  # pipeline, then program:benchmark pairs
    questions_floors+=("$(median_ms "$1")")
    shift
    for program in "$@"; do
        questions_csv+=$(QT_QPA_PLATFORM=offscreen "$BUILD/bench/${program%%:*}" \
            --benchmark_filter="^${program#*:}/n:$N/" --benchmark_format=csv \
            --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null)
        questions_csv+=$'\n'
    done
}
questions_report() {
    questions_run "cut -d' ' -f3 '$B' | sort | uniq -c | cat" \
        ui_questions_bench:BM_SummaryOfNumbers registry_bench:BM_CountValues
    questions_run "cut -d' ' -f3,4 '$B' | sort | uniq -d | cat" \
        ui_questions_bench:BM_PlateRepeatsWindow registry_bench:BM_PlateRepeats
    echo "| operation | ours (ms) | compared with | peer (ms) | ours / peer | target |"
    echo "|---|---|---|---|---|---|"
    row "Summary of the numbers, choice to painted table" \
        "$(ours_csv="$questions_csv" ours "BM_SummaryOfNumbers/n:$N/")" \
        "cut -d' ' -f3 \| sort \| uniq -c" "${questions_floors[0]}" "≤ 0.5"
    row "Summary of the numbers, the count alone" \
        "$(ours_csv="$questions_csv" ours "BM_CountValues/n:$N/")" \
        "cut -d' ' -f3 \| sort \| uniq -c" "${questions_floors[0]}" "≤ 0.5"
    row "Repeated plates, click to painted table" \
        "$(ours_csv="$questions_csv" ours "BM_PlateRepeatsWindow/n:$N/")" \
        "cut -d' ' -f3,4 \| sort \| uniq -d" "${questions_floors[1]}" "≤ 0.5"
    row "Repeated plates, the grouping alone" \
        "$(ours_csv="$questions_csv" ours "BM_PlateRepeats/n:$N/")" \
        "cut -d' ' -f3,4 \| sort \| uniq -d" "${questions_floors[1]}" "≤ 0.5"
    echo
    for bench in BM_SummaryOfNumbers BM_PlateRepeatsWindow; do
        echo "$bench: the window's thread still at most" \
            "$(ours_csv="$questions_csv" counter "$bench/n:$N/" longest_still_ms) ms at a time" \
            "(target ≤ 100); the progress box after" \
            "$(ours_csv="$questions_csv" counter "$bench/n:$N/" box_after_ms) ms (-1: none)."
    done
}

if [ "${ONLY:-}" = questions ]; then
    echo "ORVEL inspector's questions at N = $N entries: baza.txt $BYTES bytes"
    echo
    questions_report
    exit 0
fi

if [ "${ONLY:-}" = find ]; then
    echo "ORVEL find bar at N = $N entries: baza.txt $BYTES bytes"
    echo
    find_report
    exit 0
fi

MIB=1048576
# One family at a time: the CSV report wants the same counters in every row.
bench_csv() {  # program, benchmark family
    "$BUILD/bench/$1" --benchmark_filter="^$2/n:$N(/|\$)" --benchmark_format=csv \
        --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null
}
if [ "${ONLY:-}" != open ]; then
# Save writes two new files and syncs them: its floor writes and syncs a new file of the same
# bytes. A file written over would cost the floor the truncation of the old one.
save_floors=()
for _ in 1 2 3; do
    sync
    start=$(date +%s%N)
    dd if=/dev/zero of="$WORK/save.out" bs=1M count=$(((BYTES + TYPE_BYTES + MIB - 1) / MIB)) conv=fsync status=none
    end=$(date +%s%N)
    save_floors+=($(((end - start) / 1000000)))
    rm -f "$WORK/save.out"
done
floor_write_sync=$(printf '%s\n' "${save_floors[@]}" | sort -n | sed -n 2p)
# The surname the search benchmarks look for: that of the first entry. Fields are split at
# every single blank, as the program splits them.
surname=$(LC_ALL=C gawk -F'[ ]' 'NR == 1 { print $6 }' "$B")
sort_model=$(median_ms "LC_ALL=C sort -s -t' ' -k1,1 '$B'")
sort_number=$(median_ms "LC_ALL=C sort -s -t' ' -k3,3 '$B'")
sort_tex=$(median_ms "LC_ALL=C sort -s -t' ' -k5,5 '$B'")
sort_surname=$(median_ms "LC_ALL=C sort -s -t' ' -k6,6 '$B'")
# Through a pipe: GNU grep stops at the first match when its output is /dev/null.
grep_exact=$(median_ms "LC_ALL=C grep -c -E '^([^ ]* ){5}$surname ' '$B' | cat")
awk_exact=$(median_ms "LC_ALL=C gawk -F'[ ]' -v s='$surname' '\$6 == s' '$B'")
printf '%s\n' 'CREATE TABLE baza(line TEXT);' '.separator "\t" "\n"' ".import $B baza" >"$WORK/import.sql"
sqlite_import=$(median_ms "rm -f '$WORK/db'; sqlite3 '$WORK/db' < '$WORK/import.sql'")

# Our figures: the benchmark programs at the same size, on the same generated register
# (same seed), median of three repetitions.
ours_csv=$(
    for family in BM_Open BM_Save BM_SaveSorted; do bench_csv files_bench "$family"; done
    for family in BM_SortBy BM_Find; do bench_csv registry_bench "$family"; done
    # No counters in any of them: one run, so that the register is opened once.
    bench_csv undo_bench "(BM_Sort|BM_UndoSort|BM_Delete|BM_UndoDelete|BM_RedoDelete)"
    for family in BM_SortByAndShowAll BM_ShowAll BM_ScrollToLastRowAndPaint BM_ScrollToFirstRowAndPaint; do
        QT_QPA_PLATFORM=offscreen bench_csv ui_table_bench "$family"
    done
    QT_QPA_PLATFORM=offscreen bench_csv ui_open_bench BM_OpenWindow
    QT_QPA_PLATFORM=offscreen bench_csv ui_sort_bench BM_SortWindow
)
fi
# Open beside its floor, round by round. This machine's speed drifts over minutes (other
# virtual machines, the page cache's writeback), so each round measures the floor and then
# Open straight after it, both from a page cache with nothing left to write back; the figures
# are the medians of five rounds, and the ratio the median of the rounds' own ratios. The
# floor's dd writes over a file of the same size in place, as Open writes "typefile": that is
# the least the system asks for those bytes (emptying a file of synced pages first costs
# several times more than writing them).
time_ms() {
    local start end
    start=$(date +%s%N)
    bash -c "$1" >/dev/null || { echo "failed: $1" >&2; exit 1; }
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}
bench_ms() {  # program, benchmark family: the mean real time of one run, in ms
    "$BUILD/bench/$1" --benchmark_filter="^$2/n:$N(/|\$)" --benchmark_format=csv 2>/dev/null |
        gawk -F, -v prefix="\"$2/n:$N/" '
            index($1, prefix) == 1 {
                t = $3; u = $5; gsub(/"/, "", u)
                if (u == "ns") t /= 1e6; else if (u == "us") t /= 1e3; else if (u == "s") t *= 1e3
                printf "%.2f", t; exit }'
}
median() { printf '%s\n' "$@" | sort -g | gawk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
paired() {  # floor command, untimed clean-up after it, program, family: "ours floor ratio"
    local ours=() floors=() ratios=()
    for _ in 1 2 3 4 5; do
        # The disk discards what the round before freed (a mount with "discard") once synced:
        # a moment for that, so that the floor does not wait on it.
        sync
        sleep 1
        local floor
        floor=$(time_ms "$1")
        bash -c "$2"
        sync
        local mine
        mine=$(QT_QPA_PLATFORM=offscreen bench_ms "$3" "$4")
        ours+=("$mine")
        floors+=("$floor")
        ratios+=("$(ratio "$mine" "$floor")")
    done
    echo "$(median "${ours[@]}") $(median "${floors[@]}") $(median "${ratios[@]}")"
}
open_floor="cat '$B' > /dev/null; dd if=/dev/zero of='$WORK/dd.out' bs=1M count=$(((TYPE_BYTES + MIB - 1) / MIB)) conv=notrunc status=none"
paired_open() { paired "$open_floor" true "$@"; }
# Open beside the bare Open of the benchmarks' own (bench/bare_open.cpp: the same work, plainly,
# on every processor it may use), round by round as above: the mean of its three Opens, then
# ours. It works on the same "baza.txt" and writes "typefile" beside it.
bare_ms() { "$BUILD/bench/bare_open" "$WORK" | sed -n 's/.*mean_ms=\([0-9.]*\).*/\1/p'; }
paired_bare() {  # program, family: "ours bare ratio"
    local ours=() floors=() ratios=()
    for _ in 1 2 3 4 5; do
        sync
        sleep 1
        local floor mine
        floor=$(bare_ms)
        sync
        mine=$(QT_QPA_PLATFORM=offscreen bench_ms "$1" "$2")
        ours+=("$mine")
        floors+=("$floor")
        ratios+=("$(ratio "$mine" "$floor")")
    done
    echo "$(median "${ours[@]}") $(median "${floors[@]}") $(median "${ratios[@]}")"
}
# Save's floor as above: a new file of the bytes Save writes, written and synced; removed after.
save_floor="dd if=/dev/zero of='$WORK/save.out' bs=1M count=$(((BYTES + TYPE_BYTES + MIB - 1) / MIB)) conv=fsync status=none"



# DuckDB as a user would run it, where it is installed (Debian has no package of it): Open
# as read_csv into a table in memory, and the CSV export as COPY to a file, synced.
duckdb_report() {
    if ! command -v duckdb >/dev/null; then
        echo
        echo "DuckDB is not installed: its rows (Open as read_csv, CSV export as COPY) are skipped."
        return
    fi
    local read="CREATE TABLE baza AS SELECT * FROM read_csv('$B', delim = ' ', header = false, quote = '', escape = '', null_padding = true, all_varchar = true, encoding = 'latin-1')"
    local open copy
    open=$(median_ms "duckdb :memory: -c \"$read\"") || { echo "DuckDB failed: $read"; return; }
    copy=$(median_ms "duckdb :memory: -c \"$read; COPY baza TO '$WORK/duck.csv' (DELIMITER ';', HEADER false)\" && sync '$WORK/duck.csv'")
    echo
    echo "| operation | ours (ms) | compared with | peer (ms) | ours / peer | target |"
    echo "|---|---|---|---|---|---|"
    row "Open, the files routine alone" "$(bench_ms files_bench BM_Open)" "DuckDB $(duckdb --version | cut -d' ' -f1) read_csv into memory, $(nproc) threads" "$open" "< 1"
    echo "(DuckDB's CSV export: $copy ms with its read_csv, which is in it; ORVEL's CSV export is ui_export_bench BM_ExportCsv.)"
}

cpu=$(LC_ALL=C lscpu | sed -n 's/^Model name: *//p' | head -1)
echo "ORVEL at N = $N entries: baza.txt $BYTES bytes, typefile $TYPE_BYTES bytes;" \
    "$cpu, $(nproc) cores, $(df -T "$WORK" | awk 'NR == 2 { print $2 }') in $(dirname "$WORK")"
echo
echo "| operation | ours (ms) | compared with | peer (ms) | ours / peer | target |"
echo "|---|---|---|---|---|---|"
paired_row() {  # operation, "ours floor ratio", floor, target
    local operation=$1 floor=$3 target=$4
    set -- $2
    printf '| %s | %s | %s | %s | %s | %s |\n' "$operation" "$1" "$floor" "$2" "$3" "$target"
}
open_floor_name="cat baza.txt + dd bs=1M conv=notrunc of the typefile bytes, just before (median of 5 rounds)"
# The floor's file, at its full size before the first round.
dd if=/dev/zero of="$WORK/dd.out" bs=1M count=$(((TYPE_BYTES + MIB - 1) / MIB)) status=none
window_open=$(paired_open ui_open_bench BM_OpenWindow)
open_ms=${window_open%% *}
paired_row "Open, as the window runs it" "$window_open" "$open_floor_name" "≤ 2"
paired_row "Open, the files routine alone" "$(paired_open files_bench BM_Open)" "$open_floor_name" "≤ 2"
bare_name="bare_open on $(nproc) threads, just before (mean of its 3 Opens; median of 5 rounds)"
paired_row "Open, as the window runs it" "$(paired_bare ui_open_bench BM_OpenWindow)" "$bare_name" "≤ 1.2"
paired_row "Open, the files routine alone" "$(paired_bare files_bench BM_Open)" "$bare_name" "≤ 1.2"
paired_row "Save, as the window runs it (click to its end)" "$(paired "$save_floor" "rm -f '$WORK/save.out'" ui_save_bench BM_SaveWindow)" \
    "dd bs=1M conv=fsync of a new file of the same bytes, just before (median of 5 rounds)" "≤ 1.3"
if [ "${ONLY:-}" = open ]; then
    duckdb_report
    echo
    open_csv=$(bench_csv files_bench BM_Open; QT_QPA_PLATFORM=offscreen bench_csv ui_open_bench BM_OpenWindow)
    echo "Memory that Open adds (VmHWM growth) per byte of baza.txt: through the window" \
        "$(ours_csv="$open_csv" counter "BM_OpenWindow/n:$N/" peak_growth_per_text_byte)," \
        "the files routine alone $(ours_csv="$open_csv" counter "BM_Open/n:$N/" peak_growth_per_text_byte)" \
        "(target ≤ 1.1); processor time of the files routine's Open" \
        "$(ours_csv="$open_csv" counter "BM_Open/n:$N/" process_cpu_ms) ms; bare_open:" \
        "$("$BUILD/bench/bare_open" "$WORK")."
    exit 0
fi
row "Open, as the window runs it" "$open_ms" "sqlite3 .import of the same lines" "$sqlite_import" "< 1"
row "Save, the files routine alone" "$(ours "BM_Save/n:$N/")" "dd bs=1M conv=fsync of the same bytes" "$floor_write_sync" "≤ 1.5"
row "Save after a Sort by surname, the files routine alone" "$(ours "BM_SaveSorted/n:$N/")" "dd bs=1M conv=fsync of the same bytes" "$floor_write_sync" "≤ 1.5"
row "Sort by surname, click in the Sort window to the refilled table" "$(ours "BM_SortWindow/n:$N/")" \
    "LC_ALL=C sort -s -t' ' -k6,6" "$sort_surname" "≤ 0.15"
row "Sort by surname through the document, to the refilled table" "$(ours "BM_SortByAndShowAll/n:$N/key:4")" \
    "LC_ALL=C sort -s -t' ' -k6,6" "$sort_surname" "≤ 0.15"
fields=(model number year surname)
columns=(1 3 5 6)
peers=("$sort_model" "$sort_number" "$sort_tex" "$sort_surname")
for key in 1 2 3 4; do
    row "SortBy $key (${fields[key - 1]})" "$(ours "BM_SortBy/n:$N/key:$key")" \
        "LC_ALL=C sort -s -k${columns[key - 1]},${columns[key - 1]}" "${peers[key - 1]}" "≤ 0.15"
done
delete_ms=$(ours "BM_Delete/n:$N")
row "Undo of Sort by surname, through the document" "$(ours "BM_UndoSort/n:$N")" \
    "the Sort itself, through the document" "$(ours "BM_Sort/n:$N")" "≤ 1"
row "Undo of Delete of entry 1, through the document" "$(ours "BM_UndoDelete/n:$N")" \
    "the Delete itself, through the document" "$delete_ms" "< 50 ms"
row "Redo of Delete of entry 1, through the document" "$(ours "BM_RedoDelete/n:$N")" \
    "the Delete itself, through the document" "$delete_ms" "< 50 ms"
for criteria in 1 3; do
    noun=criteria
    [ "$criteria" = 1 ] && noun=criterion
    search=$(ours "BM_Find/n:$N/criteria:$criteria/sorted:0")
    row "Search, $criteria $noun" "$search" "grep -E of the surname field" "$grep_exact" "< 20 ms"
    row "Search, $criteria $noun" "$search" "awk \$6 == surname" "$awk_exact" "< 20 ms"
done
echo
echo "| operation | ours (ms) | target |"
echo "|---|---|---|"
echo "| Show all (model reset and paint) | $(ours "BM_ShowAll/n:$N") | < 20 ms |"
echo "| Scroll to the last row and paint | $(ours "BM_ScrollToLastRowAndPaint/n:$N") | as to the first |"
echo "| Scroll to the first row and paint | $(ours "BM_ScrollToFirstRowAndPaint/n:$N") | |"
echo
echo "Memory that Open adds to the program (VmHWM growth through the window's Open) per byte of" \
    "baza.txt: $(counter "BM_OpenWindow/n:$N/" peak_growth_per_text_byte) (target ≤ 1.1); the" \
    "files routine alone: $(counter "BM_Open/n:$N/" peak_growth_per_text_byte); the registry" \
    "itself: $(counter "BM_Open/n:$N/" registry_per_text_byte)."

duckdb_report
echo
echo "Sort by surname through the Sort window: the progress box came $(counter "BM_SortWindow/n:$N/" box_after_ms) ms" \
    "after the click (-1: the sort ended before the box was due; target ≤ 1000), and the window's" \
    "thread went at most $(counter "BM_SortWindow/n:$N/" longest_still_ms) ms without turning to its events."

echo
echo "The shared register on a PostgreSQL server of the benchmark's own on this machine, beside"
echo "the folder Open of the same register measured in the same run (bench/server_bench):"
echo
"$BUILD/bench/server_bench" "$N"
echo
echo "The same through the clerks' windows (bench/ui_server_bench): Open from the server beside"
echo "the folder Open through the window, and an Edit in one window to the other window's table:"
echo
"$BUILD/bench/ui_server_bench" "$N" 2>/dev/null

echo
find_report
echo
questions_report

# Print and export of what the table shows, through the window: at 1,000,000 entries only, as
# the XLSX alone takes about a minute there.
if [ "$N" = 1000000 ]; then
    iconv_sync=$(median_ms "iconv -f CP1251 -t UTF-8 '$B' > '$WORK/iconv.out' && sync")
    # One family at a time, as above: the PDF rows have counters the others lack.
    export_csv=$(for family in '^BM_ExportCsv/n:1000000/' '^BM_ExportXlsx/n:1000000/' '^BM_ExportPdf/'; do
        QT_QPA_PLATFORM=offscreen "$BUILD/bench/ui_export_bench" --benchmark_filter="$family" \
            --benchmark_format=csv 2>/dev/null
    done)
    export_field() {  # benchmark name prefix, column name (real_time in ms or a counter)
        printf '%s\n' "$export_csv" | gawk -F, -v prefix="\"$1" -v name="$2" '
            /^name,/ { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); column[$i] = i }; next }
            index($1, prefix) == 1 { printf "%.2f", $column[name]; exit }'
    }
    echo
    echo "| export, through the window | ours (ms) | compared with | peer (ms) | ours / peer | target |"
    echo "|---|---|---|---|---|---|"
    row "Export CSV (UTF-8, ;) of every entry" "$(export_field "BM_ExportCsv/n:$N/" real_time)" \
        "iconv -f CP1251 -t UTF-8 baza.txt + sync" "$iconv_sync" "≤ 1.5"
    echo
    echo "| export, through the window | time (ms) | memory added (MB) | pages | ms per page |"
    echo "|---|---|---|---|---|"
    for bench in "BM_ExportXlsx/n:$N/" "BM_ExportPdf/n:1000/" "BM_ExportPdf/n:100000/"; do
        printf '| %s | %s | %s | %s | %s |\n' "${bench%/}" "$(export_field "$bench" real_time)" \
            "$(export_field "$bench" peak_growth_MB)" "$(export_field "$bench" pages)" \
            "$(export_field "$bench" ms_per_page)"
    done
    echo
    echo "Targets: XLSX adds at most 50 MB whatever the size; PDF's time per page and memory stay" \
        "flat from 1,000 to 100,000 entries."
fi
