#!/usr/bin/env python3
"""Seeds for the fuzz targets: make_seeds.py SEED_DIR GAMBIX [CORPORA]

PGN text from the test fixtures and the shared corpora (whole small files,
the first kilobytes of larger ones), criteria texts, index files built by
gambix itself over the fuzz database, and archives: the fixtures' and ones
made here with folders, dot files, UTF-8 names and hostile names.
"""
import io
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import warnings
import zipfile

warnings.filterwarnings("ignore", "Duplicate name")

seed_dir = pathlib.Path(sys.argv[1])
gambix = os.path.abspath(sys.argv[2])
corpora = pathlib.Path(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[3] else None
here = pathlib.Path(__file__).resolve().parent
project = here.parent
PIECE = 4096


def put(target, name, data):
    d = seed_dir / target
    d.mkdir(parents=True, exist_ok=True)
    (d / name).write_bytes(data)


pgn_files = sorted(p for p in (project / "tests" / "e2e" / "cases").glob("*/in/**/*")
                   if p.is_file() and p.suffix.lower() == ".pgn")
if corpora:
    pgn_files += sorted(p for p in corpora.rglob("*") if p.is_file() and p.suffix.lower() == ".pgn")
pgn_files.append(here / "pgi_database.pgn")
for n, path in enumerate(pgn_files):
    data = path.read_bytes()
    pieces = [data[:PIECE]]
    if len(data) > 4 * PIECE:  # one more piece from the middle of large files
        middle = len(data) // 2
        pieces.append(data[middle:middle + PIECE])
    for k, piece in enumerate(pieces):
        for target in ("game_reader", "move_text", "replay"):
            put(target, f"pgn-{n}-{k}", piece)

criteria = ["ECO=B20-B99", "ECO=A00+B01+C", "ECO=", "eco=E6", "player=Kasparov",
            "player=Kasparov*Karpov", "player=a+b+", "player=-", "moves=1.e4 e5",
            "position=x.pgn", "ECO=A-B*C", "=", "nothing", "player=**", "ECO=A00-"]
for n, text in enumerate(criteria):
    put("criteria", f"criteria-{n}", text.encode())

# Index files: gambix indexes the fuzz database (and a few cuts of it).
with tempfile.TemporaryDirectory() as tmp:
    db = pathlib.Path(tmp) / "db.pgn"
    shutil.copy(here / "pgi_database.pgn", db)
    subprocess.run([gambix, "-i", "db.pgn"], cwd=tmp, env=dict(os.environ, TMP=tmp),
                   stdout=subprocess.DEVNULL, check=False)
    pgi = (pathlib.Path(tmp) / "db.pgi").read_bytes()
    put("pgi_reader", "db.pgi", pgi)
    put("pgi_reader", "db-header.pgi", pgi[:76])
    put("pgi_reader", "db-cut.pgi", pgi[:76 + 142 * 2 + 50])
    # The same index in version 2 (64-bit offsets, 150-byte records), as
    # databases past 2 GiB get it, and with one offset past 4 GiB.
    count = int.from_bytes(pgi[4:8], "little", signed=True)
    v2 = bytearray(b"\x02\x00\x96\x00" + pgi[4:76])
    for k in range(count):
        r = pgi[76 + 142 * k:76 + 142 * (k + 1)]
        start = int.from_bytes(r[0:4], "little", signed=True)
        end = int.from_bytes(r[4:8], "little", signed=True)
        v2 += start.to_bytes(8, "little", signed=True) + end.to_bytes(8, "little", signed=True)
        v2 += r[8:]
    put("pgi_reader", "db-v2.pgi", bytes(v2))
    if count > 0:
        far = bytearray(v2)
        far[76 + 4] = 1  # the first record's gameStart plus 2^32
        put("pgi_reader", "db-v2-far.pgi", bytes(far))
for path in sorted((project / "tests" / "e2e" / "cases").glob("*/in/**/*")):
    if path.is_file() and path.suffix.lower() == ".pgi":
        put("pgi_reader", "fixture-" + path.parent.parent.name + "-" + path.name, path.read_bytes())

# Archives.
game = (here / "pgi_database.pgn").read_bytes()
def make_zip(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            if data is None:
                z.writestr(zipfile.ZipInfo(name), b"")
            else:
                z.writestr(name, data)
    return out.getvalue()
archives = {
    "flat.zip": [("a.pgn", game), ("B.PGN", game[:300]), ("notes.txt", b"x")],
    "folders.zip": [("a/", None), ("a/games.pgn", game), ("b/games.pgn", game[:200]),
                    ("a/deep/er/c.pgn", game[:100])],
    "dots.zip": [(".hidden.pgn", game), ("./x/../y.pgn", game[:100]), ("//abs.pgn", game[:50])],
    "utf8.zip": [("Partie_\u00e9t\u00e9.pgn", game), ("\u00e9/\u00fc.pgn", game[:120])],
    "hostile.zip": [("../../escape.pgn", game), ("/tmp/absolute.pgn", game), ("a", b"file"),
                    ("a/under-a-file.pgn", game), ("a", b"again")],
    "nested.zip": [("inner.zip", make_zip([("x.pgn", game)])), ("y.pgn", game[:90])],
}
for name, entries in archives.items():
    put("archive_walk", name, make_zip(entries))
# A name stored in Latin-1, not flagged as UTF-8.
latin1 = make_zip([("Xee.pgn", game)]).replace(b"Xee.pgn", b"X\xe9\xe9.pgn")
put("archive_walk", "latin1.zip", latin1)
for path in sorted((project / "tests" / "e2e" / "cases").glob("*/in/**/*")):
    if path.is_file() and path.suffix.lower() == ".zip" and path.stat().st_size < 65536:
        put("archive_walk", "fixture-" + path.parent.name + "-" + path.name, path.read_bytes())

# Compressed databases: each format whole, cut short, followed by another
# stream and followed by plain text (zstd when its tool is there).
import bz2
import gzip
import lzma
compressors = {"gz": lambda d: gzip.compress(d, mtime=0), "bz2": bz2.compress,
               "xz": lzma.compress}
if shutil.which("zstd"):
    compressors["zst"] = lambda d: subprocess.run(["zstd", "-q", "-c"], input=d,
                                                 stdout=subprocess.PIPE, check=True).stdout
for suffix, compress in compressors.items():
    whole = compress(game[:2000])
    put("compressed_input", f"whole.{suffix}", whole)
    put("compressed_input", f"cut.{suffix}", whole[:len(whole) * 2 // 3])
    put("compressed_input", f"two-streams.{suffix}", whole + compress(game[:300]))
    put("compressed_input", f"trailing.{suffix}", whole + game[:100])
put("compressed_input", "twice.gz.xz", lzma.compress(gzip.compress(game[:1000], mtime=0)))
put("compressed_input", "padded.xz", lzma.compress(game[:500]) + bytes(8) + lzma.compress(b"x"))
