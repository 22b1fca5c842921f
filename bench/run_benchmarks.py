#!/usr/bin/env python3
"""Benchmarks of whole Quarvo runs against system tools doing the same bytes.

Each case makes its own files in a scratch directory, runs Quarvo and the
baseline several times (preparing untimed before each run), and prints the
median wall time of each, their ratio, and Quarvo's peak resident memory.
"""

import argparse
import os
import shutil
import statistics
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


def report(name, quarvo, baseline, target, peak_mib=8):
    (q_time, q_peak), (b_time, _) = quarvo, baseline
    ratio = q_time / b_time if b_time > 0 else float("inf")
    verdict = "ok" if ratio <= target and q_peak <= peak_mib * 1024 else "MISSED"
    print(f"{name:<34} quarvo {q_time:8.3f}s  baseline {b_time:8.3f}s  ratio {ratio:5.2f} "
          f"(target {target})  peak {q_peak / 1024:6.2f} MiB  {verdict}", flush=True)
    return verdict == "ok"


REAL_DATABASE = "/usr/share/nestopia/NstDatabase.xml"


def list_with_database(quarvo, small, args):
    """6: the listing of every image with the real game database, against sha1sum of the same files."""
    if not os.path.exists(REAL_DATABASE):
        print(f"6 list (-l) with the database        skipped: no {REAL_DATABASE}", flush=True)
        return True
    os.environ["QUARVO_DATABASE"] = REAL_DATABASE
    try:
        return report(f"6 list (-l) of {args.small_images} images",
                      median_runs(lambda: None, [quarvo, "-l", "*.nes"], small, args.runs, stdin_path="/dev/null"),
                      median_runs(lambda: None, "sha1sum *.NES > /dev/null", small, args.runs, shell=True), 1.5,
                      peak_mib=16)
    finally:
        del os.environ["QUARVO_DATABASE"]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--quarvo", default="build/quarvo")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--footer-mib", type=int, default=256)
    parser.add_argument("--small-images", type=int, default=10000)
    args = parser.parse_args()
    quarvo = os.path.abspath(args.quarvo)
    scratch = tempfile.mkdtemp(prefix="quarvo-bench-", dir=os.environ.get("BENCH_DIR"))
    ok = True
    try:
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
        baseline = median_runs(fresh_image, cat_sync, big, args.runs, shell=True)
        ok &= report("1 apply trainer (-jt)", median_runs(fresh_image, [quarvo, "-jt", "GAME"], big, args.runs),
                     baseline, 1.1)

        def fresh_split():
            fresh_image()
            for ext in ("HDR", "TRN", "PRG", "CHR", "FTR"):
                part = os.path.join(big, "GAME." + ext)
                if os.path.exists(part) and ext != "TRN":
                    os.remove(part)
        ok &= report("2 split (-s)", median_runs(fresh_split, [quarvo, "-shpcf", "GAME"], big, args.runs),
                     baseline, 1.1)

        def no_target():
            for leftover in ("GAME.NES", "COPY.NES", "GAME.BAK"):
                if os.path.exists(os.path.join(big, leftover)):
                    os.remove(os.path.join(big, leftover))
        join_baseline = median_runs(no_target, "cat GAME.HDR GAME.PRG GAME.CHR GAME.FTR > COPY.NES && sync COPY.NES",
                                    big, args.runs, shell=True)
        ok &= report("3 join (-j)", median_runs(no_target, [quarvo, "-j", "GAME"], big, args.runs),
                     join_baseline, 1.1)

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

        small = os.path.join(scratch, "small")
        os.mkdir(small)
        tiny = header(1, 1) + bytes(PRG_PAGE + CHR_PAGE)
        for i in range(args.small_images):
            with open(os.path.join(small, f"G{i:05d}.NES"), "wb") as out:
                out.write(tiny)
        ok &= report(f"5 check walk of {args.small_images} images",
                     median_runs(lambda: None, [quarvo, "-c:eqw", "*.nes"], small, args.runs, stdin_path="/dev/null"),
                     median_runs(lambda: None, "head -q -c 16 *.NES > /dev/null", small, args.runs, shell=True), 2)
        ok &= list_with_database(quarvo, small, args)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
