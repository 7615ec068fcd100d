#!/usr/bin/env bash
# The same tournament twice, on different numbers of processes, prints the same table: every battle depends only
# on its seed, never on which process plays it or when.
set -euo pipefail
binary=$1
ladder="$(dirname "$0")/../../tools/ladder/ladder.py"
table() { # processes
    # The whole output first: sed ending the pipe at the table's end would break the pipe the ladder still writes to.
    local out
    out=$(python3 "$ladder" 4 --binary "$binary" --jobs "$1")
    sed '/^$/q' <<<"$out"
}
first=$(table 3)
second=$(table 1)
echo "$first"
if [ "$first" != "$second" ]; then
    echo "the second run's table differs:" >&2
    echo "$second" >&2
    exit 1
fi
# Each of the eight rows played its four battles.
[ "$(echo "$first" | awk '$(NF-5) == 4' | wc -l)" -eq 8 ] || { echo "a row did not play all its battles" >&2; exit 1; }
