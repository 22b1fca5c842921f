#!/usr/bin/env python3
"""Game databases of realistic size for the benchmarks, made up: an
NstDatabase.xml (2,918 cartridges), a NES 2.0 header database (7,017 games)
and a No-Intro DAT in clrmamepro's text form (7,066 games, each once
headered and once headerless: 14,132 roms). Entries are keyed on checksums
of made-up data, so they know none of the benchmark's images unless asked to:
`known` lists images (header + data bytes) that take the place of the first
made-up entries (as many as each database has room for).

As a tool: synthetic_databases.py DIRECTORY writes the three files there.
"""

import hashlib
import os
import random
import sys
import zlib

WORDS = ("Super Adventure Quest Dragon Warrior Mega Star Force Ninja Castle Legend Battle Racing Soccer Tennis "
         "Golf Baseball Island Kid Monster Space Hero Power Blade Fire Ice Shadow Knight Magic World Tower Zone "
         "Puzzle Tank Jungle Ocean City Robot Galaxy Thunder Crystal Dream Journey Fighter Master Champion").split()
REGIONS = ("USA", "Japan", "Europe", "World", "USA, Europe", "Asia")


def sums(data):
    return f"{zlib.crc32(data) & 0xFFFFFFFF:08X}", hashlib.sha1(data).hexdigest().upper()


def made_up_sums(rng):
    return f"{rng.getrandbits(32):08X}", f"{rng.getrandbits(160):040X}"


def title(rng, i):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 4))) + f" {i} ({rng.choice(REGIONS)})"


def write_nst(path, count, known=(), seed=1):
    rng = random.Random(seed)
    with open(path, "w") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<database version="1.0" conformance="strict">\n')
        entries = [(sums(image[16:]), (len(image) - 16) // 1024, 0) for image in known[:count]]
        entries += [(made_up_sums(rng), rng.choice((128, 256, 512)), rng.choice((0, 128, 256)))
                    for _ in range(count - len(entries))]
        for (crc, sha1), prg, chr_ in entries:
            out.write(f'\t<game>\n\t\t<cartridge system="NES-NTSC" crc="{crc}" sha1="{sha1}" dump="ok" '
                      f'dumper="bootgod" datedumped="2007-06-24">\n'
                      f'\t\t\t<board type="NES-TLROM" pcb="NES-TLROM-03" mapper="4">\n'
                      f'\t\t\t\t<prg name="NES-XX-0 PRG" size="{prg}k" crc="{crc}" sha1="{sha1}" />\n'
                      + (f'\t\t\t\t<chr name="NES-XX-0 CHR" size="{chr_}k" crc="{crc}" sha1="{sha1}" />\n'
                         if chr_ else '\t\t\t\t<vram size="8k" />\n') +
                      '\t\t\t\t<wram size="8k" battery="1" />\n\t\t\t\t<chip type="MMC3B" />\n'
                      '\t\t\t\t<cic type="6113B1" />\n\t\t\t</board>\n\t\t</cartridge>\n\t</game>\n')
        out.write("</database>\n")


def write_nes20db(path, count, known=(), seed=2):
    rng = random.Random(seed)
    with open(path, "w") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<nes20db date="2020-09-27">\n')
        games = []
        for n, image in enumerate(known[:count]):
            prg = image[4] * 16384
            data = image[16:]
            games.append((f"Known Game {n} (World)", prg, sums(data[:prg]), len(data) - prg, sums(data[prg:]),
                          sums(data)))
        for i in range(len(games), count):
            prg = rng.choice((16384, 32768, 131072, 262144))
            chr_ = rng.choice((0, 8192, 131072))
            games.append((title(rng, i), prg, made_up_sums(rng), chr_, made_up_sums(rng), made_up_sums(rng)))
        for name, prg, (pc, ps), chr_, (cc, cs), (rc, rs) in games:
            out.write(f"\t<game>\n\t\t<!-- Licensed USA\\{name}.nes -->\n"
                      f'\t\t<prgrom size="{prg}" crc32="{pc}" sha1="{ps}" sum16="1234"/>\n')
            if chr_:
                out.write(f'\t\t<chrrom size="{chr_}" crc32="{cc}" sha1="{cs}" sum16="5678"/>\n')
            else:
                out.write('\t\t<chrram size="8192"/>\n')
            out.write(f'\t\t<rom size="{prg + chr_}" crc32="{rc}" sha1="{rs}"/>\n'
                      f'\t\t<prgnvram size="8192"/>\n'
                      f'\t\t<pcb mapper="{rng.randint(0, 600)}" submapper="0" mirroring="{rng.choice("HV")}" '
                      f'battery="1"/>\n\t\t<console type="0" region="0"/>\n\t\t<expansion type="1"/>\n\t</game>\n')
        out.write("</nes20db>\n")


def write_clrmamepro_dat(path, games, known=(), seed=3):
    rng = random.Random(seed)
    with open(path, "w") as out:
        out.write('clrmamepro (\n\tname "Nintendo - Nintendo Entertainment System (Combined)"\n'
                  '\tdescription "Nintendo - Nintendo Entertainment System (Combined)"\n'
                  '\tversion 20260101-000000\n\tauthor "made up"\n\thomepage No-Intro\n'
                  '\turl "https://www.no-intro.org"\n)\n\n')
        entries = [(f"Known Game {n} (World)", len(image) - 16, sums(image), sums(image[16:]))
                   for n, image in enumerate(known[:games])]
        for i in range(len(entries), games):
            size = rng.choice((24576, 40960, 65536, 131072, 262144, 393216))
            entries.append((title(rng, i), size, made_up_sums(rng), made_up_sums(rng)))
        for name, size, (fc, fs), (rc, rs) in entries:
            md5 = f"{rng.getrandbits(128):032X}"
            out.write(f'game (\n\tname "{name}"\n\tdescription "{name}"\n'
                      f'\trom ( name "{name}.nes" size {size + 16} crc {fc} md5 {md5} sha1 {fs} flags verified )\n'
                      f'\trom ( name "{name}.unh" size {size} crc {rc} md5 {md5} sha1 {rs} )\n)\n\n')


def write_all(directory, known=(), nst=True):
    known = list(known)
    """The three files in `directory` (the NstDatabase only when `nst`); their paths."""
    os.makedirs(directory, exist_ok=True)
    paths = []
    if nst:
        paths.append(os.path.join(directory, "NstDatabase.xml"))
        write_nst(paths[-1], 2918, known)
    paths.append(os.path.join(directory, "nes20db.xml"))
    write_nes20db(paths[-1], 7017, known)
    paths.append(os.path.join(directory, "nointro.dat"))
    write_clrmamepro_dat(paths[-1], 7066, known)
    return paths


if __name__ == "__main__":
    print("\n".join(write_all(sys.argv[1] if len(sys.argv) > 1 else ".")))
