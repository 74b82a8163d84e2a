#!/usr/bin/env bash
# Measures the digest engines and the file digest job, and prints the figures.
#
#   bash bench/run.sh
#
# Builds the benchmarks (Release) in ${BENCH_BUILD_DIR:-build-bench}, makes a
# 1 GiB file of random bytes at ${BENCH_FILE:-${BENCH_DIR:-/tmp}/sumcrow-bench-1GiB.bin}
# (kept for the next run) and reads it once so that it is in the page cache.
# Then, with BENCH_REPETITIONS (default 5) repetitions each, best one counted:
#   - in memory, 64 MiB: our MD5 against OpenSSL's, our CRC-32 against zlib's,
#     and OpenSSL's EVP SHA-256 (the engine of the SHA-256 job);
#   - the 1 GiB file: the file digest job against a plain loop (read() of 1 MiB
#     into a page-aligned buffer, fed straight to the engine), alternating;
#     throughput by the wall clock and by the processor time of the process,
#     and its peak memory.
#   - the same file dropped from the page cache before each run (wall clock):
#     the MD5 job cold against the MD5 job on the cached file, and the CRC-32
#     job cold against a plain cold read loop of 1 MiB read()s;
#   - a run in the real main window over 100,000 empty files against md5sum
#     given the same names through xargs (wall clock, time per file), and on
#     the full pane the time of one more line and of a scroll to the top;
#   - a run in the real main window over 20,000 files of 1 KiB in a tmpfs
#     folder (${BENCH_SHM_DIR:-/dev/shm}) against the same in a folder on the
#     disk beside the 1 GiB file (wall clock);
#   - 100,000 empty files walked by 選擇資料夾 (20 folders of 5,000, and one
#     folder of 100,000) against the same files dropped (wall clock), with the
#     longest time the window went without an event pass in either run;
#   - the real program verifying a check file of 100,000 entries of 4-byte
#     files against md5sum -c on the same list (bench/verify_field.sh): time
#     to the summary box, peak memory per entry, idle processor afterwards;
#   - 選擇資料夾 over 1,024 cached files of 1 MiB, MD5 and SHA-256, against
#     md5sum and the faster of sha256sum and rhash (bench/tree_field.sh).
# The window benchmarks run on $DISPLAY, or, when it is empty, on an Xvfb of
# their own (tests/run_with_display.sh).
# The last line holds the ratios:
#   md5/openssl=<x> crc32/zlib=<y> jobmd5/engine=<z> jobcrc32/engine=<w>
#   coldmd5/warm=<c> coldcrc32/read=<r> files/md5sum=<f> sha256/openssl=<v>
#   sha1/openssl=<s> sha512/openssl=<t> shm/disk=<s> walktree/drop=<w>
#   walkflat/drop=<u> blake3/b3sum=<b> xxh128/read=<h> sha3/openssl=<k>
#   verify=<t>x/<m>KiB/<i>% treemd5/md5sum=<m> treesha256/best=<s>
# where jobmd5/engine and jobcrc32/engine are by the wall clock, what the
# user waits for (by processor time they are printed on the line before), and
# sha256/openssl is the SHA-256 job on the 1 GiB file by the wall clock
# (what the user waits for; its reader thread copies the file out of the page
# cache on the other core meanwhile) over OpenSSL's EVP SHA-256 on 64 MiB in
# memory, measured in turns with the job, and sha1/openssl and sha512/openssl
# the same for SHA-1 and SHA-512; blake3/b3sum is the BLAKE3 job on the 1 GiB
# file over `b3sum --num-threads 1 --no-mmap` on it (plain b3sum, on every
# core, is printed beside), xxh128/read the XXH128 job over the plain read
# loop, and sha3/openssl the SHA3-256 job over OpenSSL's EVP SHA3-256 in
# memory, each pair measured in turns, by the wall clock.
# The same jobs' processor-time figures, which also count that copy, are
# printed above. The line ends with whatever bench/gui_fields.sh prints,
# when that script exists.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$here/build-bench}
BENCH_FILE=${BENCH_FILE:-${BENCH_DIR:-/tmp}/sumcrow-bench-1GiB.bin}
repetitions=${BENCH_REPETITIONS:-5}
export BENCH_REPETITIONS=$repetitions
file_bytes=$((1 << 30))

echo "== build: Release, in $build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUMCROW_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "${JOBS:-2}" --target bench_engines bench_job bench_gui bench_files bench_walk bench_tree bench_await_window sumcrow >/dev/null
engines_exe=$(find "$build" -name bench_engines -type f -perm -u+x | head -n 1)
job_exe=$(find "$build" -name bench_job -type f -perm -u+x | head -n 1)

echo "== file: $BENCH_FILE"
if [ ! -f "$BENCH_FILE" ] || [ "$(stat -c %s "$BENCH_FILE")" -ne "$file_bytes" ]; then
  head -c "$file_bytes" /dev/urandom > "$BENCH_FILE.part"
  mv "$BENCH_FILE.part" "$BENCH_FILE"
fi
cat "$BENCH_FILE" > /dev/null

# shellcheck source=bench/on_display.sh
. "$here/bench/on_display.sh"

# The largest of the numbers on standard input.
max() { awk 'NR == 1 || $1 > m { m = $1 } END { printf "%.3f\n", m }'; }
# $1 / $2 with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f\n", a / b }'; }

echo "== in memory: GB/s by processor time, best of $repetitions (64 MiB in one feed;"
echo "   1024 and 16384 bytes per feed, as the jobs feed, over 1 MiB)"
csv=$(mktemp)
trap 'rm -f "$csv"' EXIT
"$engines_exe" --benchmark_repetitions="$repetitions" --benchmark_min_time=0.2 \
  --benchmark_out="$csv" --benchmark_out_format=csv >/dev/null 2>&1
# Best bytes per second of one benchmark, in GB/s.
best_of() {
  awk -F, -v name="\"$1\"" '$1 == name { print $6 / 1e9 }' "$csv" | max
}
# The file starts with a few lines about the machine; the table follows a
# header line that starts with "name,".
sed -i '1,/^name,/d' "$csv"
for name in $(awk -F, '$1 !~ /_(mean|median|stddev|cv)"$/ { gsub(/"/, "", $1); print $1 }' "$csv" | awk '!seen[$0]++'); do
  printf '  %-30s %8s GB/s\n' "$name" "$(best_of "$name")"
done
md5_ours=$(best_of Md5Ours/67108864)
md5_openssl=$(best_of Md5OpenSsl/67108864)
crc_ours=$(best_of Crc32Ours/67108864)
crc_zlib=$(best_of Crc32Zlib/67108864)

echo "== the 1 GiB file from the page cache: GB/s by processor time (wall clock beside), best of $repetitions"
# Runs job and engine alternately, one process per run, so that both meet the
# same load; prints the best figures and the job's peak memory. Given the name
# of an in-memory benchmark of bench_engines as well, runs it in the same turns
# and leaves its best GB/s in best_memory: a yardstick taken minutes apart
# from the job would compare two different states of a shared machine.
measure() {
  local kind=$1 memory=${2:-} engine_cpu="" engine_wall="" job_cpu="" job_wall="" job_rss="" line memory_gbs=""
  for _ in $(seq "$repetitions"); do
    if [ -n "$memory" ]; then
      memory_gbs+="$("$engines_exe" --benchmark_filter="^$memory/67108864\$" --benchmark_min_time=0.2 \
        --benchmark_format=csv 2>/dev/null | awk -F, -v name="\"$memory/67108864\"" '$1 == name { print $6 / 1e9 }')"$'\n'
    fi
    for mode in engine job; do
      line=$("$job_exe" "$kind" "$mode" "$BENCH_FILE" 1)
      cpu=$(sed -n 's/.*cpu_GB\/s=\([0-9.]*\).*/\1/p' <<<"$line")
      wall=$(sed -n 's/.*wall_GB\/s=\([0-9.]*\).*/\1/p' <<<"$line")
      digest=$(sed -n 's/.*digest=\([0-9A-F]*\).*/\1/p' <<<"$line")
      if [ "$mode" = engine ]; then
        engine_cpu+="$cpu"$'\n'; engine_wall+="$wall"$'\n'; engine_digest=$digest
      else
        job_cpu+="$cpu"$'\n'; job_wall+="$wall"$'\n'; job_digest=$digest
        job_rss+="$(sed -n 's/.*peak_rss_kib=\([0-9]*\).*/\1/p' <<<"$line")"$'\n'
      fi
    done
  done
  best_engine=$(printf '%s' "$engine_cpu" | max)
  best_job=$(printf '%s' "$job_cpu" | max)
  best_job_wall=$(printf '%s' "$job_wall" | max)
  best_engine_wall=$(printf '%s' "$engine_wall" | max)
  peak_rss=$(printf '%s' "$job_rss" | awk '$1 > m { m = $1 } END { print m }')
  best_memory=$(printf '%s' "$memory_gbs" | max)
  if [ -n "$memory" ]; then
    printf '  %-6s %s in memory, in the same turns: %s GB/s\n' "$kind" "$memory" "$best_memory"
  fi
  printf '  %-6s engine %8s GB/s (wall %s)   digest %s\n' "$kind" "$best_engine" \
    "$(printf '%s' "$engine_wall" | max)" "$engine_digest"
  printf '  %-6s job    %8s GB/s (wall %s)   digest %s   peak RSS %s KiB\n' "$kind" "$best_job" \
    "$(printf '%s' "$job_wall" | max)" "$job_digest" "$peak_rss"
  if [ "$engine_digest" != "$job_digest" ]; then
    echo "  $kind: the job and the engine disagree" >&2
    exit 1
  fi
}
measure md5
jobmd5_engine=$best_engine_wall
jobmd5_job=$best_job_wall
jobmd5_cpu=$(ratio "$best_job" "$best_engine")
JOBMD5_GBS=$best_job
measure crc32
jobcrc32_engine=$best_engine_wall
jobcrc32_job=$best_job_wall
jobcrc32_cpu=$(ratio "$best_job" "$best_engine")
JOBCRC32_GBS=$best_job
measure sha256 Sha256OpenSsl
jobsha256=$best_job_wall
sha256_openssl=$best_memory
measure sha1 Sha1OpenSsl
jobsha1=$best_job_wall
sha1_openssl=$best_memory
measure sha512 Sha512OpenSsl
jobsha512=$best_job_wall
sha512_openssl=$best_memory
export JOBMD5_GBS JOBCRC32_GBS BENCH_FILE BENCH_BUILD_DIR="$build"

echo "== the 1 GiB file dropped from the page cache before each run: wall-clock GB/s, best of $repetitions"
# Best wall-clock GB/s of each of two runs, taken in turns: prints them as
# "<first> <second>".
alternate() {
  local first="" second="" line
  for _ in $(seq "$repetitions"); do
    line=$("$job_exe" "$1" "$2" "$BENCH_FILE" 1 "$3")
    first+="$(sed -n 's/.*wall_GB\/s=\([0-9.]*\).*/\1/p' <<<"$line")"$'\n'
    line=$("$job_exe" "$4" "$5" "$BENCH_FILE" 1 "$6")
    second+="$(sed -n 's/.*wall_GB\/s=\([0-9.]*\).*/\1/p' <<<"$line")"$'\n'
  done
  echo "$(printf '%s' "$first" | max) $(printf '%s' "$second" | max)"
}
read -r cold_md5 warm_md5 <<<"$(alternate md5 job cold md5 job warm)"
printf '  md5    job cold %8s GB/s, cached %s GB/s\n' "$cold_md5" "$warm_md5"
read -r cold_crc cold_read <<<"$(alternate crc32 job cold crc32 read cold)"
printf '  crc32  job cold %8s GB/s; read loop cold %s GB/s\n' "$cold_crc" "$cold_read"
cat "$BENCH_FILE" > /dev/null

echo "== 100000 empty files: a run in the real main window against md5sum, best of $repetitions"
files_dir=$(mktemp -d)
trap 'rm -f "$csv"; rm -rf "$files_dir"' EXIT
files_exe=$(find "$build" -name bench_files -type f -perm -u+x | head -n 1)
files_config=$(mktemp -d -p "$files_dir")
files_line=$(XDG_CONFIG_HOME=$files_config on_display "$files_exe" "$files_dir" 100000 "$repetitions" 2>/dev/null)
window_s=$(sed -n 's/.*files_s=\([0-9.]*\).*/\1/p' <<<"$files_line")
window_us=$(sed -n 's/.*per_file_us=\([0-9.]*\).*/\1/p' <<<"$files_line")
one_more_ms=$(sed -n 's/.*one_more_ms=\([0-9.]*\).*/\1/p' <<<"$files_line")
scroll_ms=$(sed -n 's/.*scroll_ms=\([0-9.]*\).*/\1/p' <<<"$files_line")
md5sum_us=""
for _ in $(seq "$repetitions"); do
  start=$(date +%s%N)
  (cd "$files_dir" && printf 'file%d.iso\0' $(seq 0 99999) | xargs -0 md5sum > /dev/null)
  md5sum_us+="$(awk -v ns=$(( $(date +%s%N) - start )) 'BEGIN { print ns / 1e3 / 100000 }')"$'\n'
done
md5sum_us=$(printf '%s' "$md5sum_us" | awk 'NR == 1 || $1 < m { m = $1 } END { printf "%.2f\n", m }')
printf '  the window %s µs a file; md5sum %s µs a file\n' "$window_us" "$md5sum_us"
printf '  a run over 100000 empty files: %s s; then one more line %s ms; scroll to top %s ms\n' \
  "$window_s" "$one_more_ms" "$scroll_ms"

echo "== 20000 files of 1 KiB: a run in the real main window, in a tmpfs folder and on the disk, best of $repetitions"
shm_dir=$(mktemp -d -p "${BENCH_SHM_DIR:-/dev/shm}")
disk_dir=$(mktemp -d -p "$(dirname "$BENCH_FILE")")
trap 'rm -f "$csv"; rm -rf "$files_dir" "$shm_dir" "$disk_dir"' EXIT
if [ "$(stat -f -c %T "$disk_dir")" = tmpfs ]; then
  echo "  $(dirname "$BENCH_FILE") is on tmpfs too: set BENCH_DIR to a folder on the disk" >&2
fi
# The run's seconds for COUNT files of 1 KiB in a folder.
small_files_s() {
  XDG_CONFIG_HOME=$files_config on_display "$files_exe" "$1" 20000 "$repetitions" 1024 2>/dev/null |
    sed -n 's/.*files_s=\([0-9.]*\).*/\1/p'
}
shm_s=$(small_files_s "$shm_dir")
disk_s=$(small_files_s "$disk_dir")
printf '  tmpfs %s s; disk %s s\n' "$shm_s" "$disk_s"
echo "== 100000 empty files walked by 選擇資料夾 against the same files dropped, best of $repetitions"
walk_exe=$(find "$build" -name bench_walk -type f -perm -u+x | head -n 1)
walk_config=$(mktemp -d -p "$files_dir")
walk_line=$(XDG_CONFIG_HOME=$walk_config on_display "$walk_exe" "$files_dir/walk" "$repetitions" 2>/dev/null)
walk_field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$walk_line"; }
for shape in tree flat; do
  printf '  %s: walked %s s, dropped %s s; longest time without an event pass: walked %s ms, dropped %s ms\n' \
    "$shape" "$(walk_field "${shape}_walk_s")" "$(walk_field "${shape}_drop_s")" \
    "$(walk_field "${shape}_walk_gap_ms")" "$(walk_field "${shape}_drop_gap_ms")"
done

echo "== BLAKE3, XXH128 and SHA3-256 on the 1 GiB file from the page cache: wall-clock GB/s, best of $repetitions"
# The job of bench_job, and the peers, in the same turns; each figure is the
# file's bytes over the wall-clock time of one run.
# GB/s of one run of a command on the file, by the wall clock.
wall_gbs() {
  local start
  start=$(date +%s%N)
  "$@" > /dev/null
  awk -v ns=$(( $(date +%s%N) - start )) -v bytes="$file_bytes" 'BEGIN { printf "%.3f\n", bytes / ns }'
}
# One run of bench_job, its line left in job_line; job_field NAME reads a
# field of it.
run_job() { job_line=$("$job_exe" "$1" "$2" "$BENCH_FILE" 1); }
job_field() { sed -n "s|.*$1=\([0-9A-Za-z.]*\).*|\1|p" <<<"$job_line"; }
have_b3sum=$(command -v b3sum || true)
b3_job="" b3_single="" b3_all="" b3_rss="" xxh_job="" xxh_read="" xxh_rss=""
for _ in $(seq "$repetitions"); do
  run_job blake3 job
  b3_job+="$(job_field wall_GB/s)"$'\n'
  b3_rss+="$(job_field peak_rss_kib)"$'\n'
  b3_digest=$(job_field digest)
  if [ -n "$have_b3sum" ]; then
    b3_single+="$(wall_gbs b3sum --num-threads 1 --no-mmap "$BENCH_FILE")"$'\n'
    b3_all+="$(wall_gbs b3sum "$BENCH_FILE")"$'\n'
  fi
  run_job xxh128 job
  xxh_job+="$(job_field wall_GB/s)"$'\n'
  xxh_rss+="$(job_field peak_rss_kib)"$'\n'
  xxh_digest=$(job_field digest)
  run_job xxh128 read
  xxh_read+="$(job_field wall_GB/s)"$'\n'
done
peak() { awk '$1 > m { m = $1 } END { print m }'; }
b3_job=$(printf '%s' "$b3_job" | max)
xxh_job=$(printf '%s' "$xxh_job" | max)
xxh_read=$(printf '%s' "$xxh_read" | max)
printf '  blake3 job %8s GB/s   digest %s   peak RSS %s KiB\n' "$b3_job" "$b3_digest" "$(printf '%s' "$b3_rss" | peak)"
if [ -n "$have_b3sum" ]; then
  b3_single=$(printf '%s' "$b3_single" | max)
  b3_all=$(printf '%s' "$b3_all" | max)
  printf '  b3sum --num-threads 1 --no-mmap %s GB/s; b3sum (every core, mapped) %s GB/s; job/b3sum on every core %s\n' \
    "$b3_single" "$b3_all" "$(ratio "$b3_job" "$b3_all")"
  b3_peer=$(b3sum --no-names "$BENCH_FILE" 2>/dev/null | tr 'a-f' 'A-F')
  if [ "$b3_peer" != "$b3_digest" ]; then
    echo "  blake3: the job and b3sum disagree ($b3_peer)" >&2
    exit 1
  fi
  blake3_field=$(ratio "$b3_job" "$b3_single")
else
  echo "  b3sum is not installed: no blake3/b3sum figure"
  blake3_field=none
fi
printf '  xxh128 job %8s GB/s   digest %s   peak RSS %s KiB; read loop %s GB/s\n' "$xxh_job" "$xxh_digest" \
  "$(printf '%s' "$xxh_rss" | peak)" "$xxh_read"
if command -v xxhsum > /dev/null; then
  xxh_peer=$(xxhsum -H2 "$BENCH_FILE" 2>/dev/null | awk '{ print toupper($1) }')
  if [ "$xxh_peer" != "$xxh_digest" ]; then
    echo "  xxh128: the job and xxhsum -H2 disagree ($xxh_peer)" >&2
    exit 1
  fi
fi
measure sha3 Sha3_256OpenSsl
newer_fields=" blake3/b3sum=$blake3_field xxh128/read=$(ratio "$xxh_job" "$xxh_read")"
newer_fields+=" sha3/openssl=$(ratio "$best_job_wall" "$best_memory")"

fields="md5/openssl=$(ratio "$md5_ours" "$md5_openssl")"
fields+=" crc32/zlib=$(ratio "$crc_ours" "$crc_zlib")"
fields+=" jobmd5/engine=$(ratio "$jobmd5_job" "$jobmd5_engine")"
fields+=" jobcrc32/engine=$(ratio "$jobcrc32_job" "$jobcrc32_engine")"
fields+=" coldmd5/warm=$(ratio "$cold_md5" "$warm_md5")"
fields+=" coldcrc32/read=$(ratio "$cold_crc" "$cold_read")"
fields+=" files/md5sum=$(ratio "$window_us" "$md5sum_us")"
fields+=" sha256/openssl=$(ratio "$jobsha256" "$sha256_openssl")"
fields+=" sha1/openssl=$(ratio "$jobsha1" "$sha1_openssl")"
fields+=" sha512/openssl=$(ratio "$jobsha512" "$sha512_openssl")"
fields+=" shm/disk=$(ratio "$shm_s" "$disk_s")"
fields+=" walktree/drop=$(ratio "$(walk_field tree_walk_s)" "$(walk_field tree_drop_s)")"
fields+=" walkflat/drop=$(ratio "$(walk_field flat_walk_s)" "$(walk_field flat_drop_s)")"
fields+=$newer_fields

# Hook: further fields, measured by other benchmarks. bench/gui_fields.sh gets
# the job figures in JOBMD5_GBS and JOBCRC32_GBS (GB/s), the file in BENCH_FILE,
# the build folder in BENCH_BUILD_DIR and the repetitions in BENCH_REPETITIONS,
# and prints text such as
# " guimd5/job=<x> guicrc32/job=<y> guicrc32/read=<z>" (leading blank
# included) to be appended.
# Lines it prints before its last one are shown as they are.
if [ -f "$here/bench/gui_fields.sh" ]; then
  extra=$(bash "$here/bench/gui_fields.sh")
  if [ "$(printf '%s\n' "$extra" | wc -l)" -gt 1 ]; then
    printf '%s\n' "$extra" | sed '$d'
  fi
  fields+=$(printf '%s\n' "$extra" | tail -n 1)
fi

# The verification of 100,000 entries in the real program (bench/verify_field.sh):
# " verify=<time to the box over md5sum -c>x/<peak KiB per entry>KiB/<idle %>%".
verify=$(BENCH_BUILD_DIR=$build bash "$here/bench/verify_field.sh")
printf '%s\n' "$verify" | sed '$d'
fields+=$(printf '%s\n' "$verify" | tail -n 1)

# 選擇資料夾 over 1,024 cached files of 1 MiB against the command-line tools
# (bench/tree_field.sh): " treemd5/md5sum=<x> treesha256/best=<y>", how many
# times faster the program is.
tree=$(BENCH_BUILD_DIR=$build bash "$here/bench/tree_field.sh")
printf '%s\n' "$tree" | sed '$d'
fields+=$(printf '%s\n' "$tree" | tail -n 1)

# The file dialogs of 選擇檔案 and 存成檢查檔 opened on a folder of 100,000
# files after a run over it (bench/dialog_stall.sh): the longest time the
# window goes without an event pass, " dialogstall=<s>s", target at most 1 s.
cmake --build "$build" --parallel "${JOBS:-2}" --target bench_dialog >/dev/null
dialogstall=$(BENCH_BUILD_DIR=$build bash "$here/bench/dialog_stall.sh")
printf '%s\n' "$dialogstall" | sed '$d'
fields+=$(printf '%s\n' "$dialogstall" | tail -n 1)

# An abort behind a share that stalls every open, 10,000 files left
# (bench_abort): seconds from the abort to the last line, " abortstalled=<s>s",
# target at most 1 s.
cmake --build "$build" --parallel "${JOBS:-2}" --target bench_abort >/dev/null
abortstalled=$("$build/bench/bench_abort")
printf '%s\n' "$abortstalled" | sed '$d'
fields+=$(printf '%s\n' "$abortstalled" | tail -n 1)

echo "== by processor time (the process's, reading included): jobmd5/engine=$jobmd5_cpu jobcrc32/engine=$jobcrc32_cpu"
echo "$fields"
