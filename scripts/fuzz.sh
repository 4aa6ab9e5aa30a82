#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, ASan, UBSan) and runs each for a
# while, all at once, starting from the seed corpora in fuzz/corpus/<target>/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]    default: 30 s for each of the targets
# Fails when any target finds anything (a crash, a sanitizer report, a leak, a hang of
# more than 10 s on one input, a broken promise); the input that found it is kept in
# build/fuzz/findings/TARGET/ and named in the output. New inputs go to a scratch
# corpus under build/fuzz/, never into the seeds.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(pop3_session_fuzzer smtp_session_fuzzer profile_text_fuzzer uidl_fuzzer header_summary_fuzzer
  transmission_text_fuzzer imap_response_fuzzer imap_command_fuzzer text_conversion_fuzzer token_answer_fuzzer sign_in_fuzzer)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >/dev/null

out=$here/build/fuzz
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$out/findings/$t" "$out/scratch/$t"
  rm -f "$out/findings/$t"/* 2>/dev/null || true
  # -close_fd_mask=3 keeps a run quiet; the log holds libFuzzer's own report.
  "$out/fuzz/$t" -max_total_time="$seconds" -timeout=10 -max_len=16384 -print_final_stats=1 \
    -artifact_prefix="$out/findings/$t/" "$out/scratch/$t" "$here/fuzz/corpus/$t" \
    >"$out/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[i]}
  status=0
  wait "${pids[i]}" || status=$?
  runs=$(awk '/stat::number_of_executed_units/ { print $NF }' "$out/$t.log")
  findings=$(find "$out/findings/$t" -type f | wc -l)
  echo "fuzz: $t: ${runs:-0} executions in $seconds s, $findings findings (exit $status)"
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    failed=1
    grep -E '^==[0-9]+==|SUMMARY|^    #[0-9]+ ' "$out/$t.log" | head -40 >&2 || true
    find "$out/findings/$t" -type f -printf 'fuzz: finding: %p\n' >&2
  fi
done
exit $failed
