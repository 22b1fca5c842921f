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


def game_entry(data, mapper, battery, pad=""):
    """The <game> of an NstDatabase.xml for the image `data` (its PRG+CHR after a 16-byte header)."""
    rom = data[16:]
    wram = '<wram size="8k" battery="1"/>' if battery else ""
    return (f'<game><cartridge system="NES-NTSC" dump="ok" '
            f'crc="{zlib.crc32(rom):08X}" sha1="{hashlib.sha1(rom).hexdigest().upper()}">'
            f'<board type="NES-SNROM" mapper="{mapper}"><prg size="{len(rom) // 1024 - CHR_PAGE // 1024}k"/>'
            f'<chr size="{CHR_PAGE // 1024}k"/>{wram}{pad}</board></cartridge></game>')


def database_entry(data, mapper, battery):
    """An NstDatabase.xml that knows the image `data` (its PRG+CHR after a 16-byte header)."""
    return f'<database version="1.0">{game_entry(data, mapper, battery)}</database>\n'.encode()


ZELDA_LIKE = image(2, 1, 0x01)
# The fix's set: each a game of its own, a footer on one, one without its header.
FIX_GAMES = [image(2, 1, 0x01), image(1, 1, 0x00), image(4, 1, 0x10)]
VERTICAL = '<pad h="1" v="0"/>'
HORIZONTAL = '<pad h="0" v="1"/>'
FIX_SET = {
    "quest.nes": FIX_GAMES[0],
    "race.nes": FIX_GAMES[1][:6] + bytes([0x01]) + FIX_GAMES[1][7:] + b"(c) my dump",
    "bare.nes": FIX_GAMES[2][16:],
    "other.nes": image(1, 0),
    "db.xml": ('<database version="1.0">' + game_entry(FIX_GAMES[0], 1, True, VERTICAL) +
               game_entry(FIX_GAMES[1], 0, False, HORIZONTAL) + game_entry(FIX_GAMES[2], 1, False) +
               "</database>\n").encode(),
}


def sums_of(data, sha1_upper=True):
    return f"{zlib.crc32(data):08X}", hashlib.sha1(data).hexdigest().upper()


# The header the tour's nes20db gives ZELDA_LIKE: mapper 1, vertical, a
# battery, 8 KiB of PRG-NVRAM.
QUEST_NES2_HEADER = bytes([0x4E, 0x45, 0x53, 0x1A, 2, 1, 0x13, 0x08, 0, 0, 0x70, 0, 0, 0, 0, 0])


def nes20db_entry(data, name):
    """A NES 2.0 header database that knows the image `data` as mapper 1 with an 8 KiB battery RAM."""
    rom = data[16:]
    prg, chr_ = rom[:2 * PRG_PAGE], rom[2 * PRG_PAGE:]
    (pc, ps), (cc, cs), (rc, rs) = sums_of(prg), sums_of(chr_), sums_of(rom)
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<nes20db date="2020-09-27">\n\t<game>\n'
            f'\t\t<!-- Licensed USA\\{name}.nes -->\n'
            f'\t\t<prgrom size="{len(prg)}" crc32="{pc}" sha1="{ps}" sum16="0000"/>\n'
            f'\t\t<chrrom size="{len(chr_)}" crc32="{cc}" sha1="{cs}" sum16="0000"/>\n'
            f'\t\t<rom size="{len(rom)}" crc32="{rc}" sha1="{rs}"/>\n\t\t<prgnvram size="8192"/>\n'
            f'\t\t<pcb mapper="1" submapper="0" mirroring="V" battery="1"/>\n'
            f'\t\t<console type="0" region="0"/>\n\t</game>\n</nes20db>\n').encode()


def dat_entry(data, header, name):
    """A No-Intro DAT in clrmamepro's form: the image once with `header`, once without one."""
    rom = data[16:]
    (fc, fs), (rc, rs) = sums_of(header + rom), sums_of(rom)
    return (f'clrmamepro (\n\tname "Nintendo - Nintendo Entertainment System"\n\tversion 20260101-000000\n)\n\n'
            f'game (\n\tname "{name}"\n'
            f'\trom ( name "{name}.nes" size {len(rom) + 16} crc {fc} sha1 {fs} flags verified )\n'
            f'\trom ( name "{name}.unh" size {len(rom)} crc {rc} sha1 {rs} )\n)\n').encode()

# An 8x8 picture of each letter the tile tour spells, "#" the pixels set.
LETTERS = {
    "Q": [" ####  ", "##  ## ", "##  ## ", "##  ## ", "## ### ", " ####  ", "    ## ", "       "],
    "U": ["##  ## ", "##  ## ", "##  ## ", "##  ## ", "##  ## ", "##  ## ", " ####  ", "       "],
    "A": ["  ##   ", " ####  ", "##  ## ", "##  ## ", "###### ", "##  ## ", "##  ## ", "       "],
    "R": ["#####  ", "##  ## ", "##  ## ", "#####  ", "## ##  ", "##  ## ", "##  ## ", "       "],
    "V": ["##  ## ", "##  ## ", "##  ## ", "##  ## ", " ####  ", " ####  ", "  ##   ", "       "],
    "O": [" ####  ", "##  ## ", "##  ## ", "##  ## ", "##  ## ", "##  ## ", " ####  ", "       "],
    "N": ["##  ## ", "### ## ", "###### ", "## ### ", "##  ## ", "##  ## ", "##  ## ", "       "],
    "E": ["###### ", "##     ", "##     ", "#####  ", "##     ", "##     ", "###### ", "       "],
    "S": [" ####  ", "##  ## ", "##     ", " ####  ", "    ## ", "##  ## ", " ####  ", "       "],
    " ": ["       "] * 8,
}


def tile(pixel):
    """The 16 bytes of a tile whose pixel (x, y) is pixel(x, y), 0-3."""
    low, high = [], []
    for y in range(8):
        row = [pixel(x, y) for x in range(8)]
        low.append(sum((p & 1) << (7 - x) for x, p in enumerate(row)))
        high.append(sum((p >> 1) << (7 - x) for x, p in enumerate(row)))
    return bytes(low + high)


def letter_tile(letter, ink, shadow):
    """A letter in shade `ink` with a shadow to its lower right in shade `shadow`."""
    rows = [r.ljust(8) for r in LETTERS[letter]]
    on = lambda x, y: 0 <= x < 8 and 0 <= y < 8 and rows[y][x] == "#"
    return tile(lambda x, y: ink if on(x, y) else (shadow if on(x - 1, y - 1) else 0))


def tile_tour_chr():
    """One CHR bank: the four shades and patterns, then lines of letters."""
    patterns = [
        lambda x, y: 0, lambda x, y: 1, lambda x, y: 2, lambda x, y: 3,
        lambda x, y: 3 * ((x // 2 + y // 2) % 2),       # checkers
        lambda x, y: x // 2,                             # a ramp across
        lambda x, y: y // 2,                             # a ramp down
        lambda x, y: (x + y) // 4 % 4,                   # diagonal bands
        lambda x, y: 3 if x in (0, 7) or y in (0, 7) else (1 if x in (1, 6) or y in (1, 6) else 0),  # a frame
        lambda x, y: 3 - max(abs(2 * x - 7), abs(2 * y - 7)) // 2,                                  # a pyramid
    ]
    tiles = [tile(p) for p in patterns]
    text = "QUARVO NES "
    for i in range(len(tiles), 512):
        tiles.append(letter_tile(text[(i - 10) % len(text)], 3, 1))
    return b"".join(tiles)


TILE_TOUR = b"NES\x1a" + bytes([1, 1, 0, 0]) + bytes(8) + bytes(range(256)) * 64 + tile_tour_chr()
TILE_SHEET = os.path.join(os.path.dirname(__file__), "..", "docs", "tour-tiles.png")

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
    "references": (
        {"quest.nes": ZELDA_LIKE, "fixed.nes": QUEST_NES2_HEADER + ZELDA_LIKE[16:],
         "nes20db.xml": nes20db_entry(ZELDA_LIKE, "Quest (USA)"),
         "nointro.dat": dat_entry(ZELDA_LIKE, QUEST_NES2_HEADER, "Quest (USA)")},
        [(["--databases"], ""), (["-i", "quest"], ""), (["-l", "*.nes"], "")],
    ),
    "list": (
        {"quest.nes": ZELDA_LIKE, "db.xml": database_entry(ZELDA_LIKE, 1, True),
         "Super Mario Bros. 3 (USA).nes": image(4, 2, 0x41, 0x40, footer=b"footer"),
         "junk.nes": image(1, 1, 0x10, 0x0E, b"DiskDude"),
         "twice.nes": image(2, 1, same_pages=True)},
        [(["-l", "*.nes"], "")],
    ),
    "nes2": (
        {"game.nes": nes2_image(2, 1, mapper=4, submapper=1, byte6=0x02, bytes10to15=bytes([0x70, 0, 0, 0, 1, 0]),
                                following=bytes(range(64)))},
        [(["game.nes"], "n")],
    ),
    "tiles": (
        {"tiles.nes": TILE_TOUR},
        [(["-v", "tiles"], ""), (["-v:p", "tiles"], "")],
    ),
    "fix": (
        FIX_SET,
        [(["-f:n", "*.nes"], ""), (["-f", "*.nes"], ""), (["-u"], "")],
    ),
    "split-join": (
        {"game.nes": image(2, 1, 0x01, 0, bytes(8), b"footer")},
        [(["-s", "game"], ""), (["-jq", "game"], "")],
    ),
}


def png_pixels(data):
    """The image header and the inflated rows of a PNG: what its pixels are,
    whatever zlib version compressed them."""
    at, header, compressed = 8, b"", b""
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            compressed += body
        at += 12 + length
    return header, zlib.decompress(compressed)


def run_tour(quarvo, name, sheets):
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
            # The game databases are the tour's own (or none), whatever this machine has,
            # named as the directory holds them.
            databases = sorted(n for n in os.listdir(directory) if n.endswith((".xml", ".dat")))
            environment = dict(os.environ, QUARVO_DATABASE=":".join(databases))
            result = subprocess.run([quarvo] + arguments, cwd=directory, input=keys.encode(), env=environment,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
            lines.extend(result.stdout.decode("utf-8", "replace").rstrip("\n").split("\n"))
            if name == "list" or (name == "fix" and arguments[0] == "-f"):
                lines.append("$ echo $?")
                lines.append(str(result.returncode))
            if name == "split-join" and arguments[0].startswith("-j"):
                with open(os.path.join(directory, "old.nes"), "rb") as a, \
                        open(os.path.join(directory, "GAME.NES"), "rb") as b:
                    lines.append("$ cmp old.nes GAME.NES && echo the same bytes")
                    lines.append("the same bytes" if a.read() == b.read() else "they differ")
            if name == "fix" and arguments[0] == "-f":
                lines.append("$ ls")
                lines.append("  ".join(sorted(n for n in os.listdir(directory) if n != "db.xml")))
            if name == "tiles" and arguments[0] == "-v:p":
                with open(os.path.join(directory, "TILES.PNG"), "rb") as png:
                    sheets["tiles"] = png.read()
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
    sheets = {}

    def replace(match):
        fresh = run_tour(quarvo, match.group("name"), sheets)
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
        os.makedirs(os.path.dirname(TILE_SHEET), exist_ok=True)
        with open(TILE_SHEET, "wb") as f:
            f.write(sheets["tiles"])
        return 0
    if not os.path.exists(TILE_SHEET) or png_pixels(open(TILE_SHEET, "rb").read()) != png_pixels(sheets["tiles"]):
        stale.append("the tile sheet docs/tour-tiles.png")
    if stale:
        print("README tour out of date (run `make readme`):", ", ".join(stale))
        return 1
    print("README tour matches the program")
    return 0


if __name__ == "__main__":
    sys.exit(main())
