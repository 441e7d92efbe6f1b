#!/bin/sh
# Runs the benchmarks behind the README's "Speed and size": a Release build
# in build-release (configured when missing), pinned to two cores, random
# interleaving, repetitions, medians; each memory benchmark in a process of
# its own; the kind-3 runs on a PostgreSQL test server this script starts
# and stops. Writes one JSON file per run into the output folder and prints
# the medians; last the scaling sweep, whose table of growth figures also
# goes into sweep.md there.
#
#   bench/speed_and_size.sh [OUTPUT_FOLDER]     (default /tmp/tembra-speed)
#   TEMBRA_BENCH_CORES=2,3 bench/speed_and_size.sh   (cores to pin to; 0,1)
set -eu
cd "$(dirname "$0")/.."
out=${1:-/tmp/tembra-speed}
cores=${TEMBRA_BENCH_CORES:-0,1}
mkdir -p "$out"

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j4
bench=build-release/bench

eval "$(scripts/pg-test-server.sh start "$out/pg")"
trap 'scripts/pg-test-server.sh stop "$out/pg" >/dev/null' EXIT

# run NAME PROGRAM REPETITIONS [ARGUMENTS...]
run() {
    name=$1
    program=$2
    repetitions=$3
    shift 3
    echo "== $name"
    taskset -c "$cores" "$bench/$program" --benchmark_enable_random_interleaving=true \
        --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
        --benchmark_out="$out/$name.json" "$@" | grep -E '_median|^BM_.*Memory'
}

run grid controls_grid_bench 5 --benchmark_filter=-Memory
for memory in GridMemory PlainListMemory BusinessGridMemory BusinessListMemory KeptTextsMemory PlainKeptTextsMemory; do
    run "memory-$memory" controls_grid_bench 1 --benchmark_filter="^BM_$memory/"
done
run query db_query_bench 5
run connection db_connection_bench 5
run charts charts_draw_bench 5 --benchmark_filter=-Memory
for memory in BoardMemory QueryRowsMemory; do
    for rows in 10000 100000 1000000; do
        run "memory-$memory-$rows" charts_draw_bench 1 --benchmark_filter="^BM_$memory/$rows/"
    done
done
run printing printing_table_bench 5
run forms forms_builder_bench 5
run select-info-table actions_select_info_table_bench 5
run stored-form forms_stored_form_bench 5
# 1,000 forms opened and closed on an Xvfb display of its own.
run form-life forms_life_bench 1
for memory in ClosedGridFormMemory ClosedPlainDialogMemory; do
    run "memory-$memory" forms_closed_memory_bench 1 --benchmark_filter="^BM_$memory/"
done
run export actions_excel_export_bench 5
run script app_service_script_bench 5
run merge app_menu_merge_bench 5
run trees app_trees_bench 5 --benchmark_filter=-Memory
for memory in MenuTreeMemory PlainTreeMemory; do
    for entries in 10000 100000; do
        run "memory-$memory-$entries" app_trees_bench 1 --benchmark_filter="^BM_$memory/$entries/"
    done
done
run statements core_sql_statements_bench 5
run filling core_sql_fill_bench 5
run command-filling core_shell_fill_bench 7
run ini core_ini_file_bench 7
run start app_start_to_login_bench 40

# The scaling sweep: every entry at its three sizes, interleaved, 3
# repetitions each of at least 0.1 s of rounds that time the function and its
# reference back to back; its summary of the ratios and growth figures.
echo "== sweep"
taskset -c "$cores" "$bench/sweep_bench" --benchmark_enable_random_interleaving=true \
    --benchmark_repetitions=3 --benchmark_min_time=0.1 --benchmark_display_aggregates_only=true \
    --benchmark_out="$out/sweep.json" | sed -n '/^Growth:/,$p' | tee "$out/sweep.md"
