#!/usr/bin/env python3
"""Benchmarks of whole Quarvo runs against system tools doing the same bytes.

Each case makes its own files in a scratch directory, runs Quarvo and the
baseline several times (preparing untimed before each run), and prints the
median wall time of each, their ratio, and Quarvo's peak resident memory.
The scale case compares Quarvo with itself instead: the time per image of a
repair walk over a large directory against a small one. The fix cases run
over small images that a database made for them knows, a tenth of them with
a wrong header.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PRG_PAGE = 16384
CHR_PAGE = 8192
MIB = 1024 * 1024


def run_measured(argv, cwd, stdin_path=None, shell=False):
    """Runs a command; returns (seconds, peak RSS in KiB).

    The peak comes from GNU time: a child of this interpreter would report the
    interpreter's own memory, which it shares until the exec.
    """
    if shell:
        argv = ["/bin/sh", "-c", argv]
    peak_file = os.path.join(tempfile.gettempdir(), f"quarvo-bench-peak-{os.getpid()}")
    argv = ["/usr/bin/time", "-f", "%M", "-o", peak_file] + list(argv)
    actions = [(os.POSIX_SPAWN_OPEN, 0, stdin_path or "/dev/null", os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, "/dev/null", os.O_WRONLY, 0),
               (os.POSIX_SPAWN_OPEN, 2, "/dev/null", os.O_WRONLY, 0)]
    previous = os.getcwd()
    os.chdir(cwd)
    try:
        start = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
        _, status, _ = os.wait4(pid, 0)
        elapsed = time.perf_counter() - start
    finally:
        os.chdir(previous)
    if os.waitstatus_to_exitcode(status) not in (0, 1):
        raise RuntimeError(f"{argv} failed with status {status}")
    with open(peak_file) as f:
        peak = int(f.read().split()[-1])
    os.remove(peak_file)
    return elapsed, peak


def write_pattern(path, size, seed, block=4 * MIB):
    """A file of `size` bytes whose blocks differ from each other."""
    with open(path, "wb") as out:
        written = 0
        counter = seed
        while written < size:
            n = min(block, size - written)
            chunk = (counter.to_bytes(8, "little") * (n // 8 + 1))[:n]
            out.write(chunk)
            written += n
            counter += 1


def header(prg, chr_pages, flags6=0):
    return b"NES\x1a" + bytes([prg, chr_pages, flags6, 0]) + bytes(8)


def make_large_image(path, footer_bytes, same_pages=False):
    """255 PRG and 255 CHR pages without a trainer, then the footer."""
    with open(path, "wb") as out:
        out.write(header(255, 255))
        page = bytes(range(256)) * (PRG_PAGE // 256)
        for i in range(255):
            out.write(page if same_pages else (i.to_bytes(2, "little") * (PRG_PAGE // 2)))
        chr_page = page[:CHR_PAGE]
        for i in range(255):
            out.write(chr_page if same_pages else ((i + 7).to_bytes(2, "little") * (CHR_PAGE // 2)))
    if footer_bytes:
        with open(path, "ab") as out:
            remaining = footer_bytes
            block = os.urandom(4 * MIB)
            while remaining:
                n = min(len(block), remaining)
                out.write(block[:n])
                remaining -= n


def median_runs(prepare, argv, cwd, runs, stdin_path=None, shell=False):
    times, peaks = [], []
    for _ in range(runs):
        prepare()
        os.sync()  # every run starts with nothing left to write from the preparation
        elapsed, peak = run_measured(argv, cwd, stdin_path=stdin_path, shell=shell)
        times.append(elapsed)
        peaks.append(peak)
    return statistics.median(times), max(peaks)


def make_repair_directory(path, count):
    """`count` small images, each with a 6-byte footer, and nothing else."""
    os.makedirs(path, exist_ok=True)
    for leftover in os.listdir(path):
        os.remove(os.path.join(path, leftover))
    image = header(1, 1) + bytes(PRG_PAGE + CHR_PAGE) + b"FOOTER"
    for i in range(count):
        with open(os.path.join(path, f"G{i:05d}.NES"), "wb") as out:
            out.write(image)


def check_repaired(path, count):
    sizes = {os.path.getsize(os.path.join(path, f"G{i:05d}.NES")) for i in range(count)}
    if sizes != {16 + PRG_PAGE + CHR_PAGE} or len(os.listdir(path)) != count:
        raise RuntimeError(f"the repair walk in {path} left {sorted(sizes)} and {len(os.listdir(path))} files")


def repair_steps(directory):
    """What the repair of each image costs the file system itself, without
    Quarvo: open, read the header, a new file with the image less its footer,
    its sync, the rename over the image, the directory's sync."""
    os.chdir(directory)
    for name in sorted(n for n in os.listdir(".") if n.endswith(".NES")):
        fd = os.open(name, os.O_RDWR)
        size = os.fstat(fd).st_size
        os.pread(fd, 16, 0)
        out = os.open("~QUARVO.$$$", os.O_RDWR | os.O_CREAT | os.O_EXCL, 0o600)
        os.fchmod(out, 0o644)
        os.posix_fallocate(out, 0, size - 6)
        os.copy_file_range(fd, out, size - 6, 0, 0)
        os.fsync(out)
        os.close(out)
        os.close(fd)
        os.rename("~QUARVO.$$$", name)
        dfd = os.open(".", os.O_RDONLY | os.O_DIRECTORY)
        os.fsync(dfd)
        os.close(dfd)


def scale_case(quarvo, scratch, sizes, runs, target):
    """The repair walk `quarvo -c:eb '*.NES'` with "y" answers, per image, over
    a large directory against a small one. The same steps without Quarvo show
    how much of any growth is the file system's own (an inode allocator that
    passes over recently freed inodes, say)."""
    small, large = sizes
    answers = os.path.join(scratch, "answers")
    with open(answers, "w") as out:
        out.write("y\n" * (2 * large + 10))
    walk = os.path.join(scratch, "walk")
    per_image = {("quarvo", n): [] for n in sizes}
    per_image.update({("steps", n): [] for n in sizes})
    peak = 0
    for _ in range(runs):
        for n in sizes:  # the sizes take turns, so that a slow spell of the disk hits both
            make_repair_directory(walk, n)
            os.sync()
            elapsed, run_peak = run_measured([quarvo, "-c:eb", "*.NES"], walk, stdin_path=answers)
            check_repaired(walk, n)
            per_image[("quarvo", n)].append(elapsed / n)
            peak = max(peak, run_peak)
            make_repair_directory(walk, n)
            os.sync()
            elapsed, _ = run_measured([sys.executable, os.path.abspath(__file__), "--repair-steps", walk], walk)
            check_repaired(walk, n)
            per_image[("steps", n)].append(elapsed / n)
    shutil.rmtree(walk, ignore_errors=True)
    median = {key: statistics.median(values) for key, values in per_image.items()}
    ratio = median[("quarvo", large)] / median[("quarvo", small)]
    disk_ratio = median[("steps", large)] / median[("steps", small)]
    own = ratio / disk_ratio
    if ratio <= target and peak <= 8 * 1024:
        verdict = "ok"
    elif own <= target and peak <= 8 * 1024:
        verdict = "ok (the growth is the file system's)"
    else:
        verdict = "MISSED"
    print(f"{f'6 scale: repairs, {large} vs {small}':<34} quarvo {1000 * median[('quarvo', small)]:6.3f} "
          f"vs {1000 * median[('quarvo', large)]:6.3f} ms/image  ratio {ratio:5.2f} (target {target})  "
          f"peak {peak / 1024:6.2f} MiB  {verdict}", flush=True)
    print(f"{'  the same steps without quarvo':<34} steps  {1000 * median[('steps', small)]:6.3f} "
          f"vs {1000 * median[('steps', large)]:6.3f} ms/image  ratio {disk_ratio:5.2f}  "
          f"(quarvo's own growth {own:4.2f})", flush=True)
    return verdict != "MISSED"


def scale_in_memory(quarvo, sizes, runs):
    """The same walk on a memory file system, where no disk takes part: the
    program's own cost per image."""
    if not os.path.isdir("/dev/shm"):
        return
    small, large = sizes
    scratch = tempfile.mkdtemp(prefix="quarvo-bench-", dir="/dev/shm")
    try:
        answers = os.path.join(scratch, "answers")
        with open(answers, "w") as out:
            out.write("y\n" * (2 * large + 10))
        walk = os.path.join(scratch, "walk")
        per_image = {n: [] for n in sizes}
        peak = 0
        for _ in range(runs):
            for n in sizes:
                make_repair_directory(walk, n)
                elapsed, run_peak = run_measured([quarvo, "-c:eb", "*.NES"], walk, stdin_path=answers)
                check_repaired(walk, n)
                per_image[n].append(elapsed / n)
                peak = max(peak, run_peak)
        median = {n: statistics.median(values) for n, values in per_image.items()}
        print(f"{'  the same walk in memory (/dev/shm)':<34} quarvo {1000 * median[small]:6.3f} "
              f"vs {1000 * median[large]:6.3f} ms/image  ratio {median[large] / median[small]:5.2f}  "
              f"peak {peak / 1024:6.2f} MiB", flush=True)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def report(name, quarvo, baseline, target, peak_mib=8):
    (q_time, q_peak), (b_time, _) = quarvo, baseline
    ratio = q_time / b_time if b_time > 0 else float("inf")
    verdict = "ok" if ratio <= target and q_peak <= peak_mib * 1024 else "MISSED"
    print(f"{name:<34} quarvo {q_time:8.3f}s  baseline {b_time:8.3f}s  ratio {ratio:5.2f} "
          f"(target {target})  peak {q_peak / 1024:6.2f} MiB  {verdict}", flush=True)
    return verdict == "ok"


def large_image_cases(quarvo, scratch, args, wanted):
    """Cases 1-3: a rebuild, a split and a join of a maximal image with a large footer."""
    ok = True
    big = os.path.join(scratch, "big")
    os.mkdir(big)
    pristine = os.path.join(scratch, "PRISTINE.NES")
    make_large_image(pristine, args.footer_mib * MIB)
    image = os.path.join(big, "GAME.NES")
    with open(os.path.join(big, "GAME.TRN"), "wb") as trn:
        trn.write(bytes(range(256)) * 2)

    def fresh_image():
        for leftover in ("GAME.NES", "GAME.BAK", "COPY.NES"):
            if os.path.exists(os.path.join(big, leftover)):
                os.remove(os.path.join(big, leftover))
        shutil.copyfile(pristine, image)

    cat_sync = f"cat GAME.NES > COPY.NES && sync COPY.NES"
    baseline = median_runs(fresh_image, cat_sync, big, args.runs, shell=True) if wanted(1) or wanted(2) else None
    if wanted(1):
        ok &= report("1 apply trainer (-jt)", median_runs(fresh_image, [quarvo, "-jt", "GAME"], big, args.runs),
                     baseline, 1.1)

    def fresh_split():
        fresh_image()
        for ext in ("HDR", "TRN", "PRG", "CHR", "FTR"):
            part = os.path.join(big, "GAME." + ext)
            if os.path.exists(part) and ext != "TRN":
                os.remove(part)
    if wanted(2):
        ok &= report("2 split (-s)", median_runs(fresh_split, [quarvo, "-shpcf", "GAME"], big, args.runs),
                     baseline, 1.1)
    if wanted(3):
        if not os.path.exists(os.path.join(big, "GAME.FTR")):
            fresh_split()
            run_measured([quarvo, "-shpcf", "GAME"], big)

        def no_target():
            for leftover in ("GAME.NES", "COPY.NES", "GAME.BAK"):
                if os.path.exists(os.path.join(big, leftover)):
                    os.remove(os.path.join(big, leftover))
        join_baseline = median_runs(no_target, "cat GAME.HDR GAME.PRG GAME.CHR GAME.FTR > COPY.NES && sync COPY.NES",
                                    big, args.runs, shell=True)
        ok &= report("3 join (-j)", median_runs(no_target, [quarvo, "-j", "GAME"], big, args.runs),
                     join_baseline, 1.1)
    shutil.rmtree(big, ignore_errors=True)
    os.remove(pristine)
    return ok


REAL_DATABASE = "/usr/share/nestopia/NstDatabase.xml"


def list_with_database(quarvo, small, args):
    """7: the listing of every image with the real game database, against sha1sum of the same files."""
    if not os.path.exists(REAL_DATABASE):
        print(f"{'7 list (-l) with the database':<34} skipped: no {REAL_DATABASE}", flush=True)
        return True
    os.environ["QUARVO_DATABASE"] = REAL_DATABASE
    try:
        return report(f"7 list (-l) of {args.small_images} images",
                      median_runs(lambda: None, [quarvo, "-l", "*.nes"], small, args.runs, stdin_path="/dev/null"),
                      median_runs(lambda: None, "sha1sum *.NES > /dev/null", small, args.runs, shell=True), 1.5,
                      peak_mib=16)
    finally:
        del os.environ["QUARVO_DATABASE"]


def health_case(quarvo, health_bench, scratch, args):
    """8: the listing with the dump's health against the same listing without it.

    There is no switch that turns the health off, so its cost is measured
    alone: the listing's checksum pass over the same files in one process,
    with the health scan and without (bench/health_pass.cpp). The listing
    without the health then takes the listing's time less that difference.
    """
    if not health_bench or not os.path.exists(health_bench):
        print(f"{'8 list (-l) health':<34} skipped: no --health-bench", flush=True)
        return True
    varied = os.path.join(scratch, "varied")
    os.mkdir(varied)
    data = bytearray(os.urandom(PRG_PAGE + CHR_PAGE))
    for i in range(args.small_images):
        data[0:8] = i.to_bytes(8, "little")
        with open(os.path.join(varied, f"G{i:05d}.NES"), "wb") as out:
            out.write(header(1, 1) + data)
    os.environ["QUARVO_DATABASE"] = ""
    try:
        listing, peak = median_runs(lambda: None, [quarvo, "-l", "*.nes"], varied, args.runs, stdin_path="/dev/null")
    finally:
        del os.environ["QUARVO_DATABASE"]
    lines = subprocess.run([health_bench, varied, str(args.runs)], check=True, capture_output=True,
                           text=True).stdout.split()
    sums, with_health = float(lines[1]), float(lines[3])
    health = max(0.0, with_health - sums)
    print(f"{'':<34} health pass alone {health:8.3f}s (sums {sums:.3f}s, with health {with_health:.3f}s)", flush=True)
    shutil.rmtree(varied, ignore_errors=True)
    return report(f"8 list (-l) with health, {args.small_images}", (listing, peak), (listing - health, 0), 1.2)


def tile_sheet_case(quarvo, scratch, args):
    """9: the tile sheet of a 1 MiB CHR image against cat and sync of the PNG it writes:
    CHR of tile graphics (the README tour's), and CHR of noise, which does not compress."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
    import readme_tour
    ok = True
    for label, chr_data in (("tiles", readme_tour.tile_tour_chr() * 16), ("noise", os.urandom(128 * CHR_PAGE))):
        sheet = os.path.join(scratch, "sheet")
        os.mkdir(sheet)
        with open(os.path.join(sheet, "GAME.NES"), "wb") as out:
            out.write(header(1, 128) + bytes(range(256)) * (PRG_PAGE // 256) + chr_data)

        def remove(*names):
            for name in names:
                if os.path.exists(os.path.join(sheet, name)):
                    os.remove(os.path.join(sheet, name))
        quarvo_run = median_runs(lambda: remove("GAME.PNG"), [quarvo, "-v:p", "game"], sheet, args.runs)
        run_measured([quarvo, "-v:p", "game"], sheet)
        baseline = median_runs(lambda: remove("COPY.PNG"), "cat GAME.PNG > COPY.PNG && sync COPY.PNG", sheet,
                               args.runs, shell=True)
        size = os.path.getsize(os.path.join(sheet, "GAME.PNG"))
        shutil.rmtree(sheet, ignore_errors=True)
        ok &= report(f"9 sheet (-v:p), 1 MiB CHR of {label}", quarvo_run, baseline, 3)
        print(f"{'':<34} the PNG: {size} bytes", flush=True)
    return ok


def make_distinct_images(path, count):
    """`count` images of 16 KiB PRG and 8 KiB CHR, each with data of its own; their bytes."""
    os.makedirs(path, exist_ok=True)
    images = []
    for i in range(count):
        data = (i.to_bytes(4, "little") * ((PRG_PAGE + CHR_PAGE) // 4))
        image = header(1, 1) + data
        with open(os.path.join(path, f"G{i:05d}.NES"), "wb") as out:
            out.write(image)
        images.append(image)
    return images


def list_with_references(quarvo, scratch, args):
    """0: the listing with all three kinds of database loaded (made-up nes20db
    and DAT files of real size, half the images known to each; Debian's
    NstDatabase when installed, else a made-up one), against sha1sum of the
    same files; and the loading of the databases alone against the listing."""
    import synthetic_databases
    images_dir = os.path.join(scratch, "distinct")
    images = make_distinct_images(images_dir, args.small_images)
    databases = os.path.join(scratch, "databases")
    known = images[: args.small_images // 2]
    paths = synthetic_databases.write_all(databases, known, nst=not os.path.exists(REAL_DATABASE))
    if os.path.exists(REAL_DATABASE):
        paths.insert(0, REAL_DATABASE)
    os.environ["QUARVO_DATABASE"] = ":".join(paths)
    try:
        listing = median_runs(lambda: None, [quarvo, "-l", "*.nes"], images_dir, args.runs, stdin_path="/dev/null")
        ok = report(f"0 list (-l) of {args.small_images}, 3 databases", listing,
                    median_runs(lambda: None, "sha1sum *.NES > /dev/null", images_dir, args.runs, shell=True), 1.5,
                    peak_mib=32)
        loading = median_runs(lambda: None, [quarvo, "--databases"], images_dir, args.runs)
        share = loading[0] / listing[0]
        verdict = "ok" if share <= 0.1 and loading[1] <= 32 * 1024 else "MISSED"
        print(f"{'  loading the databases alone':<34} quarvo {loading[0]:8.3f}s  "
              f"{100 * share:5.1f}% of the listing (target 10%)  peak {loading[1] / 1024:6.2f} MiB  {verdict}",
              flush=True)
        return ok and verdict == "ok"
    finally:
        del os.environ["QUARVO_DATABASE"]
        shutil.rmtree(images_dir, ignore_errors=True)
        shutil.rmtree(databases, ignore_errors=True)


def fix_cases(quarvo, scratch, args, wanted):
    """f and n: a fix and a dry run over small images of which a tenth need a new header, against sha1sum.

    The game database is made here: a NES 2.0 header database that knows every image, whose
    header the image has (but for the tenth, whose mirroring bit is wrong), so each is summed
    whole (CRC32, then SHA-1) as sha1sum sums it. Before each run the wrong headers are put back.
    """
    import hashlib
    import zlib
    fixes = os.path.join(scratch, "fixes")
    os.mkdir(fixes)
    count = args.small_images
    games = []
    wrong = {}
    nes2 = b"NES\x1a" + bytes([1, 1, 0x01, 0x08]) + bytes(8)
    for i in range(count):
        data = bytearray((bytes(range(256)) * ((PRG_PAGE + CHR_PAGE) // 256)))
        data[0:4] = i.to_bytes(4, "little")
        prg, chr_ = bytes(data[:PRG_PAGE]), bytes(data[PRG_PAGE:])

        def sums(part):
            return f'size="{len(part)}" crc32="{zlib.crc32(part):08X}" sha1="{hashlib.sha1(part).hexdigest().upper()}"'
        games.append(f'\t<game>\n\t\t<!-- Licensed World\\Game {i} (World).nes -->\n'
                     f'\t\t<prgrom {sums(prg)} sum16="0000"/>\n\t\t<chrrom {sums(chr_)} sum16="0000"/>\n'
                     f'\t\t<rom {sums(bytes(data))}/>\n'
                     f'\t\t<pcb mapper="0" submapper="0" mirroring="V" battery="0"/>\n'
                     f'\t\t<console type="0" region="0"/>\n\t</game>\n')
        name = os.path.join(fixes, f"G{i:05d}.NES")
        with open(name, "wb") as out:
            out.write(nes2 + data)
        if i % 10 == 0:
            wrong[name] = nes2[:6] + b"\x00" + nes2[7:]
    database = os.path.join(scratch, "fix-nes20db.xml")
    with open(database, "w") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<nes20db date="2020-09-27">\n' + "".join(games) +
                  "</nes20db>\n")

    def wrong_headers():
        for name, bad in wrong.items():
            with open(name, "r+b") as image:
                image.write(bad)
        log = os.path.join(fixes, "quarvo-fix.log")
        if os.path.exists(log):
            os.remove(log)

    ok = True
    os.environ["QUARVO_DATABASE"] = database
    try:
        baseline = median_runs(wrong_headers, "sha1sum *.NES > /dev/null", fixes, args.runs, shell=True)
        if wanted("f"):
            ok &= report(f"f fix (-f), {len(wrong)} of {count}, nes20db",
                         median_runs(wrong_headers, [quarvo, "-f", "*.nes"], fixes, args.runs), baseline, 1.5,
                         peak_mib=32)
        if wanted("n"):
            ok &= report(f"n dry run (-f:n) of {count} images",
                         median_runs(wrong_headers, [quarvo, "-f:n", "*.nes"], fixes, args.runs), baseline, 1.2,
                         peak_mib=32)
    finally:
        del os.environ["QUARVO_DATABASE"]
        shutil.rmtree(fixes, ignore_errors=True)
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--quarvo", default="build/quarvo")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--footer-mib", type=int, default=256)
    parser.add_argument("--small-images", type=int, default=10000)
    parser.add_argument("--scale", type=int, nargs=2, default=[500, 4000], metavar=("SMALL", "LARGE"),
                        help="images in the small and the large directory of the scale case")
    parser.add_argument("--only",
                        help="run only the cases whose number or letter is in this text (\"16f\": cases 1, 6 and f)")
    parser.add_argument("--repair-steps", help=argparse.SUPPRESS)
    parser.add_argument("--health-bench", help="build/quarvo_health_bench, for case 8")
    args = parser.parse_args()
    if args.repair_steps:
        repair_steps(args.repair_steps)
        return 0
    quarvo = os.path.abspath(args.quarvo)
    wanted = lambda number: args.only is None or str(number) in args.only
    scratch = tempfile.mkdtemp(prefix="quarvo-bench-", dir=os.environ.get("BENCH_DIR"))
    ok = True
    try:
        if wanted(1) or wanted(2) or wanted(3):
            ok &= large_image_cases(quarvo, scratch, args, wanted)
        if wanted(4):
            same = os.path.join(scratch, "same")
            os.mkdir(same)
            same_pristine = os.path.join(scratch, "SAME.NES")
            make_large_image(same_pristine, 0, same_pages=True)
            half = 255 * PRG_PAGE // 2

            def fresh_same():
                for leftover in ("GAME.NES", "GAME.BAK"):
                    if os.path.exists(os.path.join(same, leftover)):
                        os.remove(os.path.join(same, leftover))
                shutil.copyfile(same_pristine, os.path.join(same, "GAME.NES"))
            cmp_halves = f"cmp -s -n {half} -i 16:{16 + half} GAME.NES GAME.NES"
            ok &= report("4 duplicates (-d:a)", median_runs(fresh_same, [quarvo, "-d:a", "GAME"], same, args.runs),
                         median_runs(fresh_same, cmp_halves, same, args.runs, shell=True), 1.5)
        if wanted(5) or wanted(7):
            small = os.path.join(scratch, "small")
            os.mkdir(small)
            tiny = header(1, 1) + bytes(PRG_PAGE + CHR_PAGE)
            for i in range(args.small_images):
                with open(os.path.join(small, f"G{i:05d}.NES"), "wb") as out:
                    out.write(tiny)
            if wanted(5):
                # Without a game database, as the check was measured before it had one; with a
                # database the check also sums each image once (what case 7 measures).
                os.environ["QUARVO_DATABASE"] = ""
                try:
                    ok &= report(f"5 check walk of {args.small_images} images",
                                 median_runs(lambda: None, [quarvo, "-c:eqw", "*.nes"], small, args.runs,
                                             stdin_path="/dev/null"),
                                 median_runs(lambda: None, "head -q -c 16 *.NES > /dev/null", small, args.runs,
                                             shell=True), 2)
                finally:
                    del os.environ["QUARVO_DATABASE"]
            if wanted(7):
                ok &= list_with_database(quarvo, small, args)
            shutil.rmtree(small, ignore_errors=True)
        if wanted(0):
            ok &= list_with_references(quarvo, scratch, args)
        if wanted("f") or wanted("n"):
            ok &= fix_cases(quarvo, scratch, args, wanted)
        if wanted(6):
            ok &= scale_case(quarvo, scratch, args.scale, args.runs, 1.3)
            scale_in_memory(quarvo, args.scale, args.runs)
        if wanted(8):
            health_bench = os.path.abspath(args.health_bench) if args.health_bench else None
            ok &= health_case(quarvo, health_bench, scratch, args)
        if wanted(9):
            ok &= tile_sheet_case(quarvo, scratch, args)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
