#!/usr/bin/env python3
"""The tour in README.md: real runs of Quarvo in transcript mode.

Each tour block in the README sits between `<!-- tour: NAME -->` and
`<!-- /tour -->`. This script makes the tour's files in a scratch directory,
runs build/quarvo there with its keys on stdin (a pipe) and its stdout
redirected (the plain-text transcript), and compares the block with the
output (--check) or writes it in (--update).
"""

import argparse
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import zlib

PRG_PAGE = 16384
CHR_PAGE = 8192


def image(prg, chr_pages, byte6=0, byte7=0, reserved=bytes(8), footer=b"", same_pages=False):
    data = b"NES\x1a" + bytes([prg, chr_pages, byte6, byte7]) + reserved
    for page in range(prg):
        data += bytes([(i * 7 + (0 if same_pages else page * 13)) & 0xFF for i in range(256)]) * (PRG_PAGE // 256)
    for page in range(chr_pages):
        data += bytes([(i * 3 + page) & 0xFF for i in range(256)]) * (CHR_PAGE // 256)
    return data + footer


def nes2_image(prg, chr_pages, mapper=0, submapper=0, byte6=0, console=0, bytes10to15=bytes(6), following=b""):
    """A NES 2.0 image: the mark in byte 7, the 12-bit mapper and the submapper in byte 8."""
    header = b"NES\x1a" + bytes([prg, chr_pages, byte6 | (mapper & 0x0F) << 4, (mapper & 0xF0) | 0x08 | console,
                                 submapper << 4 | mapper >> 8, 0]) + bytes10to15
    return header + image(prg, chr_pages)[16:] + following


def write(directory, name, data):
    with open(os.path.join(directory, name), "wb") as out:
        out.write(data)


def database_entry(data, mapper, battery):
    """An NstDatabase.xml that knows the image `data` (its PRG+CHR after a 16-byte header)."""
    rom = data[16:]
    wram = '<wram size="8k" battery="1"/>' if battery else ""
    return (f'<database version="1.0"><game><cartridge system="NES-NTSC" dump="ok" '
            f'crc="{zlib.crc32(rom):08X}" sha1="{hashlib.sha1(rom).hexdigest().upper()}">'
            f'<board type="NES-SNROM" mapper="{mapper}"><prg size="{2 * PRG_PAGE // 1024}k"/>'
            f'<chr size="{CHR_PAGE // 1024}k"/>{wram}</board></cartridge></game></database>\n').encode()


ZELDA_LIKE = image(2, 1, 0x01)

# name -> (files to make, runs of (arguments, keys typed))
TOURS = {
    "check": (
        {"game.nes": image(2, 1, 0x11, 0x0E, b"JUNK\0\0\0\0", b"Dumped by me")},
        [(["game.nes"], "yyn")],
    ),
    "dupes": (
        {"twice.nes": image(2, 1, same_pages=True)},
        [(["-d", "twice"], "y")],
    ),
    "info": (
        {"quest.nes": ZELDA_LIKE, "db.xml": database_entry(ZELDA_LIKE, 1, True)},
        [(["-i", "quest"], "")],
    ),
    "list": (
        {"quest.nes": ZELDA_LIKE, "db.xml": database_entry(ZELDA_LIKE, 1, True),
         "Super Mario Bros. 3 (USA).nes": image(4, 2, 0x41, 0x40, footer=b"footer"),
         "junk.nes": image(1, 1, 0x10, 0x0E, b"DiskDude")},
        [(["-l", "*.nes"], "")],
    ),
    "nes2": (
        {"game.nes": nes2_image(2, 1, mapper=4, submapper=1, byte6=0x02, bytes10to15=bytes([0x70, 0, 0, 0, 1, 0]),
                                following=bytes(range(64)))},
        [(["game.nes"], "n")],
    ),
    "split-join": (
        {"game.nes": image(2, 1, 0x01, 0, bytes(8), b"footer")},
        [(["-s", "game"], ""), (["-jq", "game"], "")],
    ),
}


def run_tour(quarvo, name):
    files, runs = TOURS[name]
    with tempfile.TemporaryDirectory(prefix="quarvo-tour-") as directory:
        for file_name, data in files.items():
            write(directory, file_name, data)
        lines = []
        for arguments, keys in runs:
            if name == "split-join" and arguments[0].startswith("-j"):
                os.rename(os.path.join(directory, "game.nes"), os.path.join(directory, "old.nes"))
            shown = " ".join(f"'{a}'" if any(c in a for c in "*? ") else a for a in arguments)
            lines.append(f"$ quarvo {shown}")
            # The game database is the tour's own (or none), whatever this machine has.
            database = os.path.join(directory, "db.xml")
            environment = dict(os.environ, QUARVO_DATABASE=database if os.path.exists(database) else "")
            result = subprocess.run([quarvo] + arguments, cwd=directory, input=keys.encode(), env=environment,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
            lines.extend(result.stdout.decode("utf-8", "replace").rstrip("\n").split("\n"))
            if name == "list":
                lines.append("$ echo $?")
                lines.append(str(result.returncode))
            if name == "split-join" and arguments[0].startswith("-j"):
                with open(os.path.join(directory, "old.nes"), "rb") as a, \
                        open(os.path.join(directory, "GAME.NES"), "rb") as b:
                    lines.append("$ cmp old.nes GAME.NES && echo the same bytes")
                    lines.append("the same bytes" if a.read() == b.read() else "they differ")
            if name == "split-join" and arguments[0] == "-s":
                listing = sorted(n for n in os.listdir(directory) if n.upper().startswith("GAME."))
                lines.append("$ ls")
                lines.append("  ".join(listing))
        return "\n".join(lines) + "\n"


BLOCK = re.compile(r"(<!-- tour: (?P<name>[\w-]+) -->\n```console\n)(?P<body>.*?)(```\n<!-- /tour -->)", re.S)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--quarvo", default="build/quarvo")
    parser.add_argument("--readme", default=os.path.join(os.path.dirname(__file__), "..", "README.md"))
    mode = parser.add_mutually_exclusive_group(required=True)
    mode.add_argument("--check", action="store_true")
    mode.add_argument("--update", action="store_true")
    args = parser.parse_args()
    quarvo = os.path.abspath(args.quarvo)
    with open(args.readme, encoding="utf-8") as f:
        readme = f.read()
    stale = []

    def replace(match):
        fresh = run_tour(quarvo, match.group("name"))
        if fresh != match.group("body"):
            stale.append(match.group("name"))
        return match.group(1) + fresh + match.group(4)

    updated = BLOCK.sub(replace, readme)
    names = [m.group("name") for m in BLOCK.finditer(readme)]
    if sorted(names) != sorted(TOURS):
        print(f"README tour blocks {names} do not match the tours {sorted(TOURS)}")
        return 1
    if args.update:
        with open(args.readme, "w", encoding="utf-8") as f:
            f.write(updated)
        return 0
    if stale:
        print("README tour out of date (run `make readme`):", ", ".join(stale))
        return 1
    print("README tour matches the program")
    return 0


if __name__ == "__main__":
    sys.exit(main())
