# Sourced by the benchmark scripts: the benchmark programs built natively and for Windows,
# the real servers (scripts/servers.sh) and a Wine prefix under one temporary root, a
# client timed under /usr/bin/time, and medians. After
#     bench_build TARGET...     the "linux" preset, and the "windows" one where mingw-w64
#                               and Wine are there: $linux_bench, $windows_bench (or empty)
#     bench_start SET...        those sets of servers (pop3, smtp, tls, imap) and a Wine prefix
#                               under $root, scratch space $work
# the scripts use the servers' export lines; everything stops and goes at exit.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bench_build() {
  (cd "$here" && cmake --preset linux >/dev/null && cmake --build build/linux --target "$@" >/dev/null)
  linux_bench=$here/build/linux/bench
  windows_bench=
  if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
    (cd "$here" && cmake --preset windows >/dev/null && cmake --build build/windows --target "$@" >/dev/null)
    windows_bench=$here/build/windows/bench
  else
    echo "bench: no mingw-w64 or no Wine here: the Windows rows are left out" >&2
  fi
}

bench_start() {
  server_sets=("$@")
  root=$(mktemp -d /tmp/quillbox-bench.XXXXXX)
  chmod 755 "$root"  # the mail processes run as nobody
  trap bench_stop EXIT
  eval "$("$here/scripts/servers.sh" start "$root" "${server_sets[@]}")"
  if [ -n "$windows_bench" ]; then
    eval "$("$here/scripts/wine-env.sh" start "$root")"
  fi
  work=$root/bench
  mkdir -m 700 "$work"
}

bench_stop() {
  [ -n "$windows_bench" ] && "$here/scripts/wine-env.sh" stop "$root" >/dev/null 2>&1
  "$here/scripts/servers.sh" stop "$root" "${server_sets[@]}" >/dev/null 2>&1
  rm -rf "$root"
}

# What runs a Windows program under Wine, and a Linux path as that program sees it.
wine_run=$here/scripts/wine-run.sh
wine_path() { printf 'Z:%s' "$1"; }

# Runs a command under /usr/bin/time -v; sets wall (seconds) and peak (kB), and leaves
# its output in $work/stdout.txt (CR LF of a Windows program made LF).
measure() {
  local out=$work/time.txt
  /usr/bin/time -v -o "$out" "$@" >"$work/stdout.raw" 2>"$work/stderr.txt" </dev/null || {
    echo "bench: '$*' failed" >&2
    cat "$work/stdout.raw" "$work/stderr.txt" "$out" >&2
    exit 1
  }
  tr -d '\r' <"$work/stdout.raw" >"$work/stdout.txt"
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$out")
  peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$out")
}

# Keeps one figure of one client: record CLIENT NAME VALUE; median FILE gives the median.
record() { echo "$3" >> "$work/$1.$2"; }
median() {
  sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
# Sets ${CLIENT}_${NAME} to the median of each figure kept: medians CLIENT... -- NAME...
medians() {
  local clients=() c k
  while [ "$1" != -- ]; do clients+=("$1"); shift; done
  shift
  for c in "${clients[@]}"; do
    for k in "$@"; do
      if [ -f "$work/$c.$k" ]; then printf -v "${c}_${k}" '%s' "$(median "$work/$c.$k")"; else printf -v "${c}_${k}" '%s' ""; fi
    done
  done
}

# Waits until count messages have arrived in the maildir folder, then empties it for the
# next client: settle COUNT FOLDER LABEL.
settle() {
  local count=$1 folder=$2 label=$3 got
  for _ in $(seq 1200); do
    got=$(find "$folder" -type f 2>/dev/null | wc -l)
    [ "$got" -ge "$count" ] && break
    sleep 0.05
  done
  sleep 0.2
  got=$(find "$folder" -type f 2>/dev/null | wc -l)
  [ "$got" -eq "$count" ] || { echo "bench: $label delivered $got of $count messages" >&2; exit 1; }
  find "$folder" -type f -delete
}

# The mailbox: count messages of about size bytes, CR LF lines of 78 bytes, one in every
# hundred beginning with a dot, in maildir folder cur; set names their files (a server
# keeps what it learnt of a name in its index). Links to the messages, in order, under
# names that Windows takes, go to $work/messages.
make_mailbox() {
  local cur=$1 count=$2 size=$3 set=$4 i
  rm -f "$cur"/* && rm -rf "$work/messages" && mkdir "$work/messages"
  awk -v n=$((size / 80)) 'BEGIN { line = sprintf("%076d", 0); for (i = 0; i < n; i++) printf "%s%s\r\n", (i % 100 == 0 ? "." : ""), line }' > "$work/body"
  for ((i = 1; i <= count; i++)); do
    {
      printf 'From: Sender <sender@mail.test>\r\nTo: test@mail.test\r\nSubject: message %d\r\n\r\n' "$i"
      cat "$work/body"
    } > "$cur/$((1000000000 + i)).M${i}P${set}.bench:2,"
    ln "$cur/$((1000000000 + i)).M${i}P${set}.bench:2," "$work/messages/$(printf '%04d' "$i").eml"
  done
  chown -R 65534:65534 "$cur"
}
