#!/usr/bin/env python3
"""Measures program detection on manifests of real DOS game archives.

Each game of the manifest file is laid out as a folder (every file at its
size, programs with their first bytes, batch files with their text), the
companion tool's `detect` runs on it with the archive's folder name as the
game key, and the choice is compared with the programs that start the game.

    scripts/corpus_detect.py MANIFEST.json --inspect build/tavrin_linux/tavrin_inspect
        [--min-right 0.9] [--max-wrong 0.01] [--max-missing 0] [--verbose]

Prints the four figures and names the games chosen wrongly without asking
and those whose program is not among the candidates. With limits given, the
exit code is 1 when a figure passes its limit.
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


def lay_out(game, folder):
    for f in game["files"]:
        path = os.path.join(folder, *f["path"].split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            if "head_hex" in f:
                out.write(bytes.fromhex(f["head_hex"]))
            elif "text" in f:
                # Batch files are DOS text: the manifest holds it decoded from
                # code page 437.
                out.write(f["text"].encode("cp437", errors="replace"))
            out.truncate(f["size"])


def relative(path, root):
    return os.path.relpath(os.path.realpath(path), os.path.realpath(root)).replace(os.sep, "/").lower()


def judge(game, detection, folder):
    right = {p.lower() for p in game["starts_with"]}
    candidates = [relative(c["path"], folder) for c in detection["candidates"]]
    best = detection["best"]
    if best is not None:
        chosen = relative(best, folder)
        return ("right" if chosen in right else "wrong"), chosen
    if any(c in right for c in candidates):
        return "asked", candidates[0] if candidates else None
    return "missing", candidates[0] if candidates else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("manifest")
    parser.add_argument("--inspect", required=True)
    parser.add_argument("--min-right", type=float)
    parser.add_argument("--max-wrong", type=float)
    parser.add_argument("--max-missing", type=float)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()

    with open(args.manifest, encoding="utf-8") as f:
        games = json.load(f)["games"]

    counts = {"right": 0, "asked": 0, "wrong": 0, "missing": 0}
    named = {"wrong": [], "missing": [], "asked": []}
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
            verdict, chosen = judge(game, detection, folder)
            counts[verdict] += 1
            if verdict in named:
                named[verdict].append(f"{game['archive']}: {chosen or '(none)'} (starts with "
                                      f"{', '.join(game['starts_with'])}; {detection.get('reason', '')})")

    total = len(games)
    share = {k: v / total for k, v in counts.items()}
    print(f"games: {total}")
    print(f"right first time:            {counts['right']:4d}  {share['right']:6.1%}")
    print(f"asked, right one listed:     {counts['asked']:4d}  {share['asked']:6.1%}")
    print(f"wrong without asking:        {counts['wrong']:4d}  {share['wrong']:6.1%}")
    print(f"right one missing:           {counts['missing']:4d}  {share['missing']:6.1%}")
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
    for line in failed:
        print("FAILED: " + line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
