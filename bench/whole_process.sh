#!/usr/bin/env bash
# Times `greetcard-cli render NAME -o FILE.bmp` as a whole process (start-up,
# font loading, picture pass, caption, file write) and measures its peak
# resident memory and the file's size. For a BMP at scale 1 it also times
# bench/greetcard-straightforward, the same render the straightforward way,
# interleaved with the tool, and gives the ratio.
#   bench/whole_process.sh [CLI] [RUNS] [NAME] [FORMAT] [SCALE]
# CLI defaults to build/src/greetcard-cli, RUNS to 15, NAME to "ana novak",
# FORMAT (bmp, png or webp; webp times the animation) to bmp, SCALE to 1.
# With BASELINE set to another build's greetcard-cli (the previous commit's,
# built in its own folder), the same render by that build is timed in the
# same run, paired with this one run for run (their order alternating), and
# the ratio of the medians and both peaks are given.
# Needs GNU time (/usr/bin/time, Debian package "time").
set -euo pipefail
cd "$(dirname "$0")/.."

cli=${1:-build/src/greetcard-cli}
runs=${2:-15}
name=${3:-ana novak}
format=${4:-bmp}
scale=${5:-1}
case "$format" in bmp | png | webp) ;; *) echo "whole_process.sh: FORMAT must be bmp, png or webp, got '$format'" >&2; exit 2 ;; esac
case "$scale" in [1-8]) ;; *) echo "whole_process.sh: SCALE must be 1 to 8, got '$scale'" >&2; exit 2 ;; esac

if [ ! -x "$cli" ]; then
    echo "whole_process.sh: no greetcard-cli at '$cli'; build it first or pass its path" >&2
    exit 2
fi
if [ ! -x /usr/bin/time ]; then
    echo "whole_process.sh: /usr/bin/time is missing; install the Debian package 'time'" >&2
    exit 2
fi
case "$runs" in
'' | *[!0-9]* | 0) echo "whole_process.sh: RUNS must be a whole number of at least 1, got '$runs'" >&2; exit 2 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
card="$work/card.$format"

# The same with three decimals, for ratios.
stats3() { sort -n | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                                printf "%.3f %.3f %.3f\n", m, v[1], v[NR] }'; }

# Median, minimum and maximum of numbers, one a line.
stats() { sort -n | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                               printf "%.1f %.1f %.1f\n", m, v[1], v[NR] }'; }

# One run first, so that every timed run finds the program and its libraries
# and fonts in the page cache.
"$cli" render "$name" -o "$card" --scale "$scale"

# Wall time without the measuring wrapper, to leave its own start-up out.
for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$cli" render "$name" -o "$card" --scale "$scale"
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
done | awk '{ print $1 / 1000 }' >"$work/ms"

# Peak memory, and processor time (user + system), which a busy machine
# disturbs less than wall time.
for _ in $(seq "$runs"); do
    /usr/bin/time -f "%M %U %S" -o "$work/used" "$cli" render "$name" -o "$card" --scale "$scale"
    awk '{ print $1 / 1024 }' "$work/used" >>"$work/mib"
    awk '{ print ($2 + $3) * 1000 }' "$work/used" >>"$work/cpu"
done

# At scale 1 to BMP, the same card the straightforward way, in the same run
# and interleaved with it, as a yardstick (wall time).
yardstick=$(dirname "$cli")/../bench/greetcard-straightforward
if [ "$format" = bmp ] && [ "$scale" = 1 ] && [ -x "$yardstick" ]; then
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        "$yardstick" "$name" "$work/plain.bmp" 2>/dev/null
        mid=$(date +%s%N)
        "$cli" render "$name" -o "$card"
        end=$(date +%s%N)
        echo "$(((mid - start) / 1000)) $(((end - mid) / 1000))"
    done >"$work/pairs"
fi

# Against the previous build, pair by pair: a busy machine slows both alike.
baseline=${BASELINE:-}
if [ -n "$baseline" ]; then
    [ -x "$baseline" ] || { echo "whole_process.sh: BASELINE '$baseline' is not a program" >&2; exit 2; }
    "$baseline" render "$name" -o "$work/base.$format" --scale "$scale"
    timed() {
        local start end
        start=$(date +%s%N)
        "$@"
        end=$(date +%s%N)
        echo $(((end - start) / 1000))
    }
    for k in $(seq "$runs"); do
        if [ $((k % 2)) = 0 ]; then
            b=$(timed "$baseline" render "$name" -o "$work/base.$format" --scale "$scale")
            n=$(timed "$cli" render "$name" -o "$card" --scale "$scale")
        else
            n=$(timed "$cli" render "$name" -o "$card" --scale "$scale")
            b=$(timed "$baseline" render "$name" -o "$work/base.$format" --scale "$scale")
        fi
        echo "$b $n"
    done >"$work/baseline-pairs"
    for _ in $(seq "$runs"); do
        /usr/bin/time -f "%M" -o "$work/used" "$baseline" render "$name" -o "$work/base.$format" --scale "$scale"
        awk '{ print $1 / 1024 }' "$work/used" >>"$work/base-mib"
    done
fi

read -r t_med t_min t_max < <(stats <"$work/ms")
read -r m_med m_min m_max < <(stats <"$work/mib")
read -r c_med c_min c_max < <(stats <"$work/cpu")
printf 'greetcard-cli render "%s" -o card.%s --scale %s, %d runs each, %d cores, %s\n' "$name" "$format" "$scale" "$runs" "$(nproc)" "$(date -u +%FT%TZ)"
printf '%-24s %10s %10s %10s\n' "" median min max
printf '%-24s %10s %10s %10s\n' "wall time (ms)" "$t_med" "$t_min" "$t_max"
printf '%-24s %10s %10s %10s\n' "processor time (ms)" "$c_med" "$c_min" "$c_max"
printf '%-24s %10s %10s %10s\n' "peak resident (MiB)" "$m_med" "$m_min" "$m_max"
printf '%-24s %10s\n' "file size (bytes)" "$(stat -c %s "$card")"
if [ -s "$work/pairs" ]; then
    read -r y_med _ < <(awk '{ print $1 / 1000 }' "$work/pairs" | stats)
    read -r o_med _ < <(awk '{ print $2 / 1000 }' "$work/pairs" | stats)
    printf 'the straightforward way (bench/greetcard-straightforward), interleaved: median %s ms against %s ms, %sx\n' \
        "$y_med" "$o_med" "$(awk -v a="$y_med" -v b="$o_med" 'BEGIN { printf "%.1f", a / b }')"
fi
if [ -s "$work/baseline-pairs" ]; then
    read -r b_med _ < <(awk '{ print $1 / 1000 }' "$work/baseline-pairs" | stats)
    read -r n_med _ < <(awk '{ print $2 / 1000 }' "$work/baseline-pairs" | stats)
    read -r r_med r_min r_max < <(awk '{ print $2 / $1 }' "$work/baseline-pairs" | stats3)
    read -r bm_med _ < <(stats <"$work/base-mib")
    printf 'against BASELINE (%s), paired: median %s ms against %s ms, %sx (pair ratios: median %s, %s to %s); peak %s MiB against %s MiB\n' \
        "$baseline" "$n_med" "$b_med" "$(awk -v a="$n_med" -v b="$b_med" 'BEGIN { printf "%.2f", a / b }')" \
        "$r_med" "$r_min" "$r_max" "$m_med" "$bm_med"
fi
