#!/usr/bin/env python3
"""Makes the seed corpora of the fuzz targets, one folder per corpus, from
real tools: genisoimage for disc images, zip and Python's zipfile for
archives, the shipped games database with small variants of it, and DOSBox
configurations such as games bring."""

import argparse
import json
import os
import random
import shutil
import struct
import subprocess
import tempfile
import zipfile
from pathlib import Path

SECTOR = 2048
RAW_SECTOR = 2352


def write(folder, name, data):
    folder.mkdir(parents=True, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8", "surrogateescape")
    (folder / name).write_bytes(data)


def tree(root, files):
    for name in files:
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(b"data of " + name.encode())


def genisoimage(content, image, options):
    subprocess.run(["genisoimage", "-quiet", "-no-pad", *options, "-o", str(image), str(content)], check=True)
    return image.read_bytes()


def raw_bin(iso):
    """The image's blocks as raw mode 1 sectors: sync, address, mode, data,
    and zeros where the error codes go."""
    out = bytearray()
    for lba in range(len(iso) // SECTOR):
        frames = lba + 150
        bcd = lambda v: (v // 10) << 4 | v % 10
        header = bytes([bcd(frames // (75 * 60)), bcd(frames // 75 % 60), bcd(frames % 75), 1])
        out += b"\x00" + b"\xff" * 10 + b"\x00" + header + iso[lba * SECTOR:(lba + 1) * SECTOR]
        out += bytes(RAW_SECTOR - 16 - SECTOR)
    return bytes(out)


def disc_seeds(out, work):
    layouts = {
        "plain": (["GAME.EXE", "SETUP.EXE", "INSTALL.EXE", "X.EXE", "GAME.BAT", "GO.COM", "README.TXT"], []),
        "nested": ([
            "GAME.EXE", "DATA/LEVELS/MAP01.DAT", "DATA/LEVELS/DEEP/ER/STILL/RUN.EXE", "BIN/PLAY.EXE",
            "BIN/GAME.EXE", "DRIVERS/SOUND/SETSOUND.COM", "DRIVERS/GAME.BAT",
        ], []),
        "rock_ridge_joliet": ([
            "game.exe", "Long Folder Name/Another Long Name.exe", "setup/install.bat", "tools/fix.com",
        ], ["-R", "-J"]),
        "joliet_only": (["GAME.EXE", "Mixed Case Dir/Start Game.exe"], ["-J"]),
    }
    for name, (files, options) in layouts.items():
        content = work / ("disc_" + name)
        tree(content, files)
        iso = genisoimage(content, work / (name + ".iso"), options)
        write(out / "disc_iso", name + ".iso", iso)
        raw = raw_bin(iso)
        write(out / "disc_bin", name + ".bin", raw)
        if name in ("plain", "nested"):
            sheets = {
                "quoted": 'FILE "TRACK01.BIN" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n',
                "windows_path": 'REM made by a tool\nFILE "C:\\Games\\Disc\\TRACK01.BIN" BINARY\n'
                                "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n",
                "bare_word": "file TRACK01.BIN binary\ntrack 01 mode1/2352\nindex 01 00:00:00\n",
                "audio_first": 'FILE "music.wav" WAVE\n  TRACK 01 AUDIO\nFILE "TRACK01.BIN" BINARY\n'
                               "  TRACK 02 MODE1/2352\n",
            }
            for style, sheet in sheets.items():
                write(out / "disc_cue", name + "_" + style, sheet.encode() + b"\0" + raw)
    write(out / "disc_cue", "plain_2048", b'FILE "TRACK01.BIN" BINARY\n  TRACK 01 MODE1/2048\n\0' +
          (out / "disc_iso" / "plain.iso").read_bytes())


def patch_name(data, placeholder, name, flag_bits):
    """Puts `name` (bytes of the same length) in place of the placeholder in
    the local and central headers, and ORs `flag_bits` into both flags."""
    assert len(placeholder) == len(name)
    data = bytearray(data.replace(placeholder, name))
    for signature, flag_at in ((b"PK\x03\x04", 6), (b"PK\x01\x02", 8)):
        at = data.find(signature)
        while at >= 0:
            (flags,) = struct.unpack_from("<H", data, at + flag_at)
            struct.pack_into("<H", data, at + flag_at, flags | flag_bits)
            at = data.find(signature, at + 4)
    return bytes(data)


def zip_seeds(out, work):
    folder = out / "zip"
    content = work / "zip_content"
    tree(content, ["GAME.EXE", "SETUP.EXE", "DATA/LEVEL1.DAT", "DATA/SOUND/DIGI.CFG", "GAME.BAT"])
    os.symlink("GAME.EXE", content / "LINK.EXE")
    os.symlink("../../etc", content / "OUT")

    def run_zip(name, *options):
        target = work / name
        subprocess.run(["zip", "-q", "-X", *options, str(target), "."], cwd=content, check=True)
        write(folder, name, target.read_bytes())

    run_zip("zip_tree.zip", "-r")
    run_zip("zip_stored.zip", "-r", "-0")
    run_zip("zip_links.zip", "-r", "-y")

    def py_zip(name, members, compression=zipfile.ZIP_DEFLATED):
        target = work / name
        with zipfile.ZipFile(target, "w", compression) as z:
            for member, data in members:
                z.writestr(member, data)
        return target.read_bytes()

    # Non-ASCII names: Python marks them as UTF-8; CP437 names carry no mark.
    write(folder, "py_utf8_flag.zip", py_zip("a.zip", [("Spiel/Über.exe", b"MZ"), ("ゲーム/起動.bat", b"@echo")]))
    write(folder, "py_cp437.zip", py_zip("b.zip", [("GAME/README.TXT", b"text"), ("GAME/RUN.BAT", b"@echo")]))
    write(folder, "py_stored.zip", py_zip("c.zip", [("A.EXE", b"MZ" * 40)], zipfile.ZIP_STORED))
    write(folder, "py_hostile_names.zip", py_zip("d.zip", [
        ("../../x.exe", b"MZ"), ("/abs/y.exe", b"MZ"), ("C:\\DOS\\GAME.EXE", b"MZ"), ("a/./b/../c.bat", b"x"),
        ("dir/", b""),
    ]))
    # Latin-1 bytes with the UTF-8 mark set, as some archivers write them.
    latin = py_zip("e.zip", [("SPIEL/M_NCHEN.EXE", b"MZ"), ("CAF_.BAT", b"x")], zipfile.ZIP_STORED)
    latin = patch_name(latin, b"M_NCHEN", b"M\xdcNCHEN", 0)
    latin = patch_name(latin, b"CAF_", b"CAF\xc9", 0x0800)
    write(folder, "py_latin1_marked_utf8.zip", latin)
    # Without any UTF-8 mark: CP437 bytes above 0x7F.
    write(folder, "py_cp437_high.zip",
          patch_name(py_zip("f.zip", [("SP_EL.EXE", b"MZ")], zipfile.ZIP_STORED), b"SP_EL", b"SP\x81EL", 0))


SAMPLE_DB = {"games": {
    "doom": {"title": "DOOM", "cycles": "max", "memsize": 16},
    "doom2": {"title": "DOOM II: Hell on Earth", "cycles": 30000, "memsize": "32", "xms": True, "ems": 0},
    "wingcommander3": {"title": "Wing Commander III: Heart of the Tiger", "exe": "WC3.EXE", "memsize": 24},
    "commanderkeen4": {"title": "Commander Keen 4: Secret of the Oracle", "cycles": "auto"},
}}

QUERIES = ["Doom", "Doom2 V1", "Wing Commander 3 (CD version)", "Wing Commander 3 Deluxe", "Commander Keen",
           "Hell on Earth", "Commander", "Keen", "Doom II (1994) v1.9 DOS", "DOS", "win", "cd", "oom",
           "Über Racer", "Quake_GOG", ""]


def exodos_seeds(out, assets):
    folder = out / "exodos"
    shipped = (assets / "master_games.json").read_bytes()
    variants = {
        "sample": json.dumps(SAMPLE_DB, indent=1).encode(),
        "repeated_keys": b'{"games": {"doom": {"title": "A"}, "doom": {"title": "B"}, "x": 1, "doomii": []}}',
        "not_objects": b'{"games": {"doom": "DOOM", "doom2": null, "keen": {"title": 5, "memsize": "big"}}}',
        "no_games": b'{"other": {"doom": {"title": "DOOM"}}}',
        "games_array": b'{"games": [{"title": "DOOM"}]}',
        "escapes": '{"games": {"uberracer": {"title": "\\u00dcber Racer", "exe": "\\"X\\".EXE"}}}'.encode(),
        "empty_key": b'{"games": {"": {"title": ""}, "dos": {"title": "DOS"}}}',
    }
    for i, query in enumerate(QUERIES):
        write(folder, "shipped_%02d" % i, query.encode() + b"\n" + shipped)
    for name, db in variants.items():
        for query in ("Doom", "Doom II", "DOS"):
            write(folder, name + "_" + query.replace(" ", "_"), query.encode() + b"\n" + db)


def library_seeds(out, golden):
    entry = {
        "id": "doom2", "name": "Doom II", "archive_name": "doom2.zip", "extracted_path": "/games/doom2",
        "exe_path": "DOOM2.EXE", "date_added": "2024-01-31", "cycles": "max 20000", "memsize": 16, "xms": True,
        "ems": False,
    }
    cd = dict(entry, id="wc3", cd_isos=["/discs/wc3/CD1.iso", "/discs/wc3/CD 2.cue"], cd_mount=True,
              cd_exe="WC3.EXE")
    mapped = dict(entry, controller_map={"btn_a": "key_lctrl", "ls_up": "key_up", "btn_rt": "(none)",
                                        "nonsense": "key_a", "btn_b": "key_escape"})
    common = {
        "golden.json": golden.read_bytes(),
        "empty.json": b"[]",
        "one.json": json.dumps([entry], indent=2).encode(),
        "cd_and_map.json": json.dumps([cd, mapped], indent=2).encode(),
        "escapes.json": b'[{"id": "caf\\u00e9", "name": "\\ud83c\\udfae \\"x\\"\\n", '
                        b'"extracted_path": "/g/\\udce9t\\udce9", "unknown": {"deep": [1, 2.5, null, -3e300]}}]',
        "repeated_field.json": b'[{"id": "a", "name": "one", "id": "b"}]',
        "not_array.json": b'{"id": "a"}',
    }
    for name, data in common.items():
        write(out / "library", name, data)
        write(out / "run_files", name, data)
    hostile = {
        "memsize_extremes": [dict(entry, memsize=m) for m in
                             (-9223372036854775808, 9223372036854775807, 0, -1, 385, 63, "24", " +8 ", "x")],
        "cycles": [dict(entry, cycles=c) for c in ("max 80%", "MAX LIMIT 35000", "auto", "3000\n[autoexec]",
                                                    "fixed 4000", "", 12000, 1.5, None)],
        "paths": [dict(entry, exe_path=p) for p in ("GAME.BAT", "sub dir/RUN.BAT", "../../bin/sh", "/abs.exe", "")],
        "ids": [dict(mapped, id=i) for i in ("../escape", "a/b", "Doom (1993) Final", "..", "", "doom2_dos_win")],
        "cd": [dict(cd, cd_isos=x) for x in ([], ["a b.iso", 5, None], "x.iso")],
        "types": [dict(entry, xms="yes", ems=1, cd_mount="true", controller_map=["btn_a"])],
        "dosbox_settings": [dict(entry, emulator=e, dosbox_settings=d) for e, d in (
            ("classic", {"sblaster": {"sbtype": "sbpro1", "sbbase": 240}, "speaker": {"disney": "true"}}),
            ("staging", {"midi": {"mididevice": "mt32"}, "sdl": {"mapperfile": "/x.map", "fullscreen": "true"},
                         "render": {"glshader": "../crt"}, "dos": {"umb": "a\n[autoexec]"}}),
            ("dosbox-x", {"cpu": {"cycles": "max", "cpu_cycles": 3000}, "serial": {"serial1": "file file:/x"},
                          "]": {"=": "1"}, "mouse": ["x"]}))],
    }
    for name, entries in hostile.items():
        write(out / "run_files", name + ".json", json.dumps(entries, indent=2).encode())


def names_seeds(out):
    names = ["doom2_v1", "my_game-2", "../../x.exe", "C:\\DOS\\GAME.EXE", "/abs/y.exe", "a/./b/../c",
             "Doom II (1994) v1.9 DOS", "Über Racer", "-9223372036854775808", " +16 ", "max limit 35000",
             "GAME.ISO", "Track 01.bin", "GAME.EXE;1\nSETUP.EXE;1\nGO.COM;1\nX.EXE;1\nGAME.BAT;1",
             "dosbox-staging, version 0.82.2\nCopyright", "DOSBox version 0.74-3\nCopyright 2002-2019",
             "\xff\xfe bad bytes"]
    for i, name in enumerate(names):
        write(out / "names", "name_%02d" % i, name.encode("utf-8", "surrogateescape") if "\xff" not in name
              else name.encode("latin-1"))


def game_conf_seeds(out):
    confs = {
        "plain": "[cpu]\ncycles=max\n[dosbox]\nmemsize=32\n[autoexec]\nmount c .\nc:\nGAME.EXE\nexit\n",
        "disc": "[autoexec]\n@echo off\nmount c \".\"\nimgmount d \"CD\\GAME.CUE\" -t iso\nc:\ncd game\n"
                "call ..\\go.bat\nlh main -x\n",
        "pack": "[dos]\nxms=false\nems=true\n[autoexec]\nmount C \"..\"\nmount d ..\\cd -t cdrom\nC:\n"
                "loadfix -32 SETUP\ncd \\GAME\nMAIN.EXE /nosound\n",
        "outside": "[autoexec]\nmount c /\nmount d ../../outside\nmount e LINK\nd:\nEVIL\ne:\nevil.exe\n",
        "unmounts": "[autoexec]\nmount c .\nmount -u c\nimgmount a disk.img -t floppy\na:\nboot\n",
    }
    for name, text in confs.items():
        write(out / "game_conf", name + ".conf", text.encode())


def round_trip_seeds(out):
    generator = random.Random(24)
    for i in range(8):
        write(out / "library_round_trip", "bytes_%d" % i, bytes(generator.randrange(256) for _ in range(64 << i % 5)))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--assets", type=Path, required=True)
    parser.add_argument("--library", type=Path, required=True, help="a library file written by the program")
    parser.add_argument("--out", type=Path, required=True)
    args = parser.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        work = Path(tmp)
        disc_seeds(args.out, work)
        zip_seeds(args.out, work)
    exodos_seeds(args.out, args.assets)
    library_seeds(args.out, args.library)
    names_seeds(args.out)
    round_trip_seeds(args.out)
    game_conf_seeds(args.out)


if __name__ == "__main__":
    main()
