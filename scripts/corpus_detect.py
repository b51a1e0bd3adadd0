#!/usr/bin/env python3
"""Measures program detection on manifests of real DOS game archives.

Each game of the manifest file is laid out as a folder (every file at its
size, programs with their first bytes, batch files with their text), the
companion tool's `detect` runs on it with the archive's folder name as the
game key, and the choice is compared with the programs that start the game.

    scripts/corpus_detect.py MANIFEST.json --inspect build/tavrin_linux/tavrin_inspect
        [--min-right 0.9] [--max-wrong 0.01] [--max-missing 0] [--min-first 0.8] [--verbose]
        [--leave-out-batch-with TEXT]

--leave-out-batch-with lays the games out without the batch files whose text
holds TEXT (any case), which then start no game: a collection's own start
scripts taken away, to see how detection fares on the games as others ship
them. A game that only such a batch file starts is left out.

Prints the four figures, and for the games it asks about, the row of the
picker that holds the right program and the share where it is the first.
Names the games chosen wrongly without asking and those whose program is not
among the candidates; with --verbose also the asked games, with their row.
With limits given, the exit code is 1 when a figure passes its limit.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile


def folder_name(archive):
    """The game's folder and key: the archive's name up to its first dot."""
    return os.path.basename(archive).split(".", 1)[0]


def program_bytes(f):
    """A program's first bytes, then the names of other files its bytes
    mention, as text between NUL bytes, cut at the program's size."""
    data = bytes.fromhex(f["head_hex"])
    if f.get("mentions"):
        data += b"\0" + b"\0".join(m.encode("cp437", errors="replace") for m in f["mentions"]) + b"\0"
    return data[:f["size"]]


def lay_out(game, folder):
    for f in game["files"]:
        path = os.path.join(folder, *f["path"].split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            if "head_hex" in f:
                out.write(program_bytes(f))
            elif "text" in f:
                # Batch files are DOS text: the manifest holds it decoded from
                # code page 437.
                out.write(f["text"].encode("cp437", errors="replace"))
            out.truncate(f["size"])


def without_batches(game, text):
    """The game without its batch files holding `text`, which start it no more."""
    gone = {f["path"].lower() for f in game["files"]
            if f["path"].lower().endswith(".bat") and text.lower() in f.get("text", "").lower()}
    return dict(game, files=[f for f in game["files"] if f["path"].lower() not in gone],
                starts_with=[p for p in game["starts_with"] if p.lower() not in gone])


def relative(path, root):
    return os.path.relpath(os.path.realpath(path), os.path.realpath(root)).replace(os.sep, "/").lower()


def judge(game, detection, folder):
    """The verdict, the program chosen or first in the picker, and for an
    asked game the picker's row (from 1) of the first right program."""
    right = {p.lower() for p in game["starts_with"]}
    candidates = [relative(c["path"], folder) for c in detection["candidates"]]
    best = detection["best"]
    if best is not None:
        chosen = relative(best, folder)
        return ("right" if chosen in right else "wrong"), chosen, None
    rows = [i + 1 for i, c in enumerate(candidates) if c in right]
    if rows:
        return "asked", candidates[0], rows[0]
    return "missing", candidates[0] if candidates else None, None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("manifest")
    parser.add_argument("--inspect", required=True)
    parser.add_argument("--min-right", type=float)
    parser.add_argument("--max-wrong", type=float)
    parser.add_argument("--max-missing", type=float)
    parser.add_argument("--min-first", type=float, help="least share of asked games with the right program first")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--leave-out-batch-with", metavar="TEXT")
    args = parser.parse_args()

    with open(args.manifest, encoding="utf-8") as f:
        games = json.load(f)["games"]
    if args.leave_out_batch_with:
        games = [g for g in (without_batches(g, args.leave_out_batch_with) for g in games) if g["starts_with"]]

    counts = {"right": 0, "asked": 0, "wrong": 0, "missing": 0}
    named = {"wrong": [], "missing": [], "asked": []}
    rows = []  # the right program's row in the picker, per asked game
    with tempfile.TemporaryDirectory(prefix="corpus-") as tmp:
        for index, game in enumerate(games):
            key = folder_name(game["archive"])
            folder = os.path.join(tmp, str(index), key)
            os.makedirs(folder)
            lay_out(game, folder)
            run = subprocess.run([args.inspect, "detect", folder, key], capture_output=True, text=True,
                                 stdin=subprocess.DEVNULL)
            if run.returncode != 0:
                sys.exit(f"{game['archive']}: tavrin_inspect failed: {run.stderr}")
            detection = json.loads(run.stdout)
            verdict, chosen, row = judge(game, detection, folder)
            counts[verdict] += 1
            place = ""
            if row is not None:
                rows.append(row)
                place = f"row {row} of {len(detection['candidates'])}, "
            if verdict in named:
                named[verdict].append(f"{game['archive']}: {place}{chosen or '(none)'} (starts with "
                                      f"{', '.join(game['starts_with'])}; {detection.get('reason', '')})")

    total = len(games)
    share = {k: v / total for k, v in counts.items()}
    print(f"games: {total}")
    print(f"right first time:            {counts['right']:4d}  {share['right']:6.1%}")
    print(f"asked, right one listed:     {counts['asked']:4d}  {share['asked']:6.1%}")
    print(f"wrong without asking:        {counts['wrong']:4d}  {share['wrong']:6.1%}")
    print(f"right one missing:           {counts['missing']:4d}  {share['missing']:6.1%}")
    first = sum(1 for r in rows if r == 1) / len(rows) if rows else 1.0
    print(f"asked, right one first:      {sum(1 for r in rows if r == 1):4d}  {first:6.1%} of the asked")
    if rows:
        print(f"  its rows in the picker:    {' '.join(str(r) for r in sorted(rows))}")
    for verdict in ("wrong", "missing") + (("asked",) if args.verbose else ()):
        for line in named[verdict]:
            print(f"  {verdict}: {line}")

    failed = []
    if args.min_right is not None and share["right"] < args.min_right:
        failed.append(f"right first time {share['right']:.1%} is below {args.min_right:.1%}")
    if args.max_wrong is not None and share["wrong"] > args.max_wrong:
        failed.append(f"wrong without asking {share['wrong']:.1%} is above {args.max_wrong:.1%}")
    if args.max_missing is not None and share["missing"] > args.max_missing:
        failed.append(f"right one missing {share['missing']:.1%} is above {args.max_missing:.1%}")
    if args.min_first is not None and first < args.min_first:
        failed.append(f"right one first {first:.1%} of the asked is below {args.min_first:.1%}")
    for line in failed:
        print("FAILED: " + line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
