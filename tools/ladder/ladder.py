#!/usr/bin/env python3
"""Plays seeded headless battles between the game's opponents and prints their win rates.

Every battle is one run of the game (`--autoplay --battles 1`) at one campaign level with one seed, in its own
throwaway data folder; the runs go in parallel over the given number of processes. Rows:
  - the scripted player against each opponent (the player's win rate);
  - each opponent against the one below it, each side of the field played by each of the two in turn (the
    stronger one's win rate), and the strongest against the weakest.
The table depends only on the seeds: the same run twice prints the same table. Times and decision costs are
wall-clock and CPU figures of this run and are printed apart from it.
"""

import argparse
import concurrent.futures
import json
import math
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TIERS = ["classic", "tactician", "general", "marshal"]
LEVELS = 20
COUNTRIES = 11  # the campaign screen's countries


def wilson(wins, n, z=1.959964):
    """The 95% Wilson score interval of a win rate."""
    if n == 0:
        return 0.0, 0.0
    p = wins / n
    centre = (p + z * z / (2 * n)) / (1 + z * z / n)
    half = z * math.sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n)
    return max(0.0, centre - half), min(1.0, centre + half)


def play(binary, scratch, job):
    player, bot, level, seed, mode = job
    folder = tempfile.mkdtemp(prefix="battle-", dir=scratch)
    # A province battle is fought in the player's own country: the position in the campaign's list of countries
    # takes the place of the level.
    where = ["--level", str(level)] if mode == "country" else ["--own-country", str(level)]
    args = [binary, "--headless", "--no-render", "--autoplay", "--battles", "1", "--seed", str(seed), *where,
            "--player-policy", player, "--bot-policy", bot, "--data-dir", folder, "--scratch-data", "--game-mode", mode]
    try:
        done = subprocess.run(args, capture_output=True, text=True, timeout=600)
        lines = [line for line in done.stdout.splitlines() if line.startswith("{")]
        if done.returncode != 0 or not lines:
            return job, None
        return job, json.loads(lines[-1])
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def jobs_for(battles, player, bot, mode):
    # Every level (province battles: every country) in turn, a new seed for every pass through them.
    places = LEVELS if mode == "country" else COUNTRIES
    return [(player, bot, i % places, 1 + i // places, mode) for i in range(battles)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("battles", nargs="?", type=int, default=1000, help="battles per row (default 1000)")
    parser.add_argument("--binary", default="build/flagfall")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--mode", default="country", choices=["country", "province"])
    opts = parser.parse_args()
    if opts.battles < 2:
        parser.error("at least 2 battles per row")

    rows = []  # (label, [(job, winner-side-that-counts)])
    for bot in TIERS:
        rows.append((f"scripted player vs {bot}", [(j, "player") for j in
                                                   jobs_for(opts.battles, "scripted", bot, opts.mode)]))
    pairs = [(TIERS[i + 1], TIERS[i]) for i in range(len(TIERS) - 1)] + [(TIERS[-1], TIERS[0])]
    for strong, weak in pairs:
        half = opts.battles // 2
        row = [(j, "player") for j in jobs_for(half, strong, weak, opts.mode)]
        row += [(j, "bot") for j in jobs_for(opts.battles - half, weak, strong, opts.mode)]
        rows.append((f"{strong} vs {weak}", row))

    everything = sorted({job for _, row in rows for job, _ in row})
    results = {}
    scratch = tempfile.mkdtemp(prefix="flagfall-ladder-")
    started = time.monotonic()
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
            for job, line in pool.map(lambda j: play(opts.binary, scratch, j), everything):
                results[job] = line
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    wall = time.monotonic() - started
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = used.ru_utime + used.ru_stime

    print(f"{'pairing':<32} {'battles':>7} {'wins':>6} {'win rate':>9} {'95% interval':>15} "
          f"{'undecided':>9} {'median s':>9}")
    costs = {}
    failed = 0
    for label, row in rows:
        wins = undecided = played = 0
        lengths = []
        for job, side in row:
            line = results.get(job)
            if line is None:
                failed += 1
                continue
            played += 1
            wins += line["winner"] == side
            undecided += line["winner"] == "none"
            lengths.append(line["gameSeconds"])
            if "decisionMs" in line:
                costs.setdefault(job[0], []).append(line["decisionMs"])
        low, high = wilson(wins, played)
        rate = wins / played if played else 0.0
        median = statistics.median(lengths) if lengths else 0.0
        print(f"{label:<32} {played:>7} {wins:>6} {rate:>8.1%} {f'{low:.1%}-{high:.1%}':>15} "
              f"{undecided:>9} {median:>9.1f}")
    # The strongest against the weakest, level by level and side by side: its worst cell.
    label, row = rows[-1]
    cells = {}
    for job, side in row:
        line = results.get(job)
        if line is not None:
            tally = cells.setdefault((job[2], side), [0, 0])
            tally[0] += line["winner"] == side
            tally[1] += 1
    if cells:
        (place, side), (won, played) = min(cells.items(), key=lambda kv: (kv[1][0] / kv[1][1], kv[0]))
        where = "level" if opts.mode == "country" else "country"
        print(f"{label}: worst {where} and side is {where} {place} as the {side}: {won}/{played}")

    if opts.mode == "province":
        # The scripted player's win rate in each country, against each opponent.
        print()
        print(f"{'scripted player by country':<32} " + " ".join(f"{t:>10}" for t in TIERS))
        countries = {}
        for label, row in rows[:len(TIERS)]:
            for job, side in row:
                line = results.get(job)
                if line is not None:
                    tally = countries.setdefault(line.get("country", "?"), {}).setdefault(job[1], [0, 0])
                    tally[0] += line["winner"] == side
                    tally[1] += 1
        for name in sorted(countries):
            cells = []
            for tier in TIERS:
                won, played = countries[name].get(tier, [0, 0])
                cells.append(f"{won:>4}/{played:<5}" if played else f"{'-':>10}")
            print(f"{name:<32} " + " ".join(cells))
    if failed:
        print(f"{failed} runs failed to report a battle", file=sys.stderr)
    print()
    print(f"{len(everything)} battles on {max(1, opts.jobs)} processes: {wall:.1f} s wall, {cpu:.1f} s CPU "
          f"({1000 * cpu / max(1, len(everything)):.0f} ms a battle)")
    print("mean decision cost of a turn on the player's side (wall clock, ms):")
    for tier in TIERS:
        if tier in costs:
            print(f"  {tier:<10} {statistics.mean(costs[tier]):.3f} (worst battle {max(costs[tier]):.3f})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
