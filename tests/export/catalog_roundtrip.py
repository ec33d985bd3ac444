#!/usr/bin/env python3
"""qlb catalog against mtools: a box of images made with mformat/mcopy/mmd,
some damaged and some not images at all, with awkward host names; the JSON
and CSV read back with Python's own json and csv modules must list exactly
what `mdir -/ -a` lists for each good image, in the same order, and every bad
input must be reported on standard error and left out."""
import csv
import io
import json
import os
import re
import subprocess
import sys
import tempfile

QLB = os.environb[b"QLB"]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def run(*args, **kw):
    return subprocess.run(list(args), capture_output=True, **kw)


def mtools(*args):
    result = run(*args)
    # mdir of an empty diskette finds nothing and says so, with status 1.
    if result.returncode == 1 and b'File "." not found' in result.stderr:
        return result.stdout
    if result.returncode != 0:
        raise SystemExit(f"{args}: {result.stderr.decode(errors='replace')}")
    return result.stdout


# What each good image holds: (dos path, content or None for a directory).
LAYOUTS = [
    [("README.TXT", b"hello\n"), ("WORK", None), ("WORK/PLAN.DOC", b"x" * 5000), ("WORK/OLD", None),
     ("WORK/OLD/A.B", b"")],
    [("NO-EXT", b"12345"), ("A'B&C.$$$", b"q" * 70000), ("GAMES", None), ("GAMES/TETRIS.EXE", b"t" * 1234)],
    [],  # an empty formatted diskette
]


def make_image(path, layout, label, size="1440"):
    args = ["mformat", "-C", "-f", size, "-i", path]
    if label:
        args += ["-v", label]
    mtools(*(args + ["::"]))
    for dos, content in layout:
        if content is None:
            mtools("mmd", "-i", path, "::/" + dos)
        else:
            with tempfile.NamedTemporaryFile(delete=False) as f:
                f.write(content)
            mtools("mcopy", "-i", path, f.name, "::/" + dos)
            os.unlink(f.name)


LINE = re.compile(r"^(.{8}) (.{3}) +(<DIR>|\d+) +(\d{4}-\d\d-\d\d) +(\d?\d:\d\d)")


def mdir_listing(path):
    """[(dos path, name, ext, size or None for a directory, 'YYYY-MM-DDTHH:MM')] in mdir's order."""
    out = mtools("mdir", "-/", "-a", "-i", path).decode("ascii")
    entries, directory = [], None
    for line in out.splitlines():
        if line.startswith("Directory for ::/"):
            directory = line[len("Directory for ::/"):].strip()
            continue
        m = LINE.match(line)
        if not m or directory is None:
            continue
        name, ext = m.group(1).rstrip(), m.group(2).rstrip()
        if name in (".", ".."):
            continue
        full = "\\" + "\\".join(p for p in directory.split("/") if p)
        full = (full.rstrip("\\") + "\\" + name + ("." + ext if ext else ""))
        hour, minute = m.group(5).split(":")
        entries.append((full, name, ext, None if m.group(3) == "<DIR>" else int(m.group(3)),
                        f"{m.group(4)}T{int(hour):02d}:{minute}"))
    return entries


def mdir_label(path):
    out = mtools("mdir", "-a", "-i", path).decode("ascii")
    m = re.search(r"Volume in drive : is (.*)", out)
    return m.group(1).rstrip() if m else ""


with tempfile.TemporaryDirectory() as tmp:
    box = os.path.join(tmp, "box")
    os.mkdir(box)
    os.chdir(box)
    good, inputs, bad = [], [], []
    names = [b"plain.img", b"with blanks.img", b'quote"and,comma.img', b"new\nline.img", b"bytes\xff\xfe.img",
             b"semi;colon's.img"]
    labels = ["BACKUP", "MY DISK", None]
    expected = {}
    for i in range(60):
        base = names[i % len(names)]
        name = b"%03d-" % i + base
        # mtools takes some characters of a file name for its own syntax:
        # each image is made and listed under a plain name, then renamed.
        make_image("making.img", LAYOUTS[i % len(LAYOUTS)], labels[i % len(labels)])
        expected[name] = (mdir_label("making.img"), mdir_listing("making.img"))
        os.rename(b"making.img", name)
        good.append(name)
    # Not images, or damaged ones.
    with open(b"notes.txt", "wb") as f:
        f.write(b"just some text\n" * 100)
    with open(b"zero.img", "wb") as f:
        f.write(b"\0" * 1474560)
    with open(good[0], "rb") as f:
        head = f.read(20000)
    with open(b"truncated.img", "wb") as f:
        f.write(head)
    os.mkfifo(b"fifo.img")
    bad_inputs = [b"notes.txt", b"zero.img", b"truncated.img", b"fifo.img", b"missing.img"]
    order = []
    for i, name in enumerate(good):
        order.append(name)
        if i % 12 == 5 and bad_inputs:
            order.append(bad_inputs.pop())
    order += bad_inputs
    bad = [n for n in order if n not in good]


    def compare(disks, label):
        check([d["image_raw"] for d in disks] == good, f"{label}: the images listed are not the good ones in order")
        for disk in disks:
            raw = disk["image_raw"]
            want_label, want = expected.get(raw, ("", []))
            check(disk["volume_label"].rstrip() == want_label, f"{label}: {raw!r} label {disk['volume_label']!r}")
            got = [(e["path"], e["name"], e["extension"],
                    None if "D" in e["attributes"] else int(e["size"]), e["date"][:16]) for e in disk["entries"]]
            check(got == want, f"{label}: {raw!r} entries differ:\n  got  {got}\n  want {want}")
            files = sum(1 for e in want if e[3] is not None)
            check(int(disk["file_count"]) == files, f"{label}: {raw!r} file count {disk['file_count']}")
            check(int(disk["bytes_used"]) + int(disk["bytes_free"]) == 1457664, f"{label}: {raw!r} space figures")

    def raw_of(text, hex_field):
        return bytes.fromhex(hex_field) if hex_field else text.encode("utf-8")

    # JSON, to a file named with -o.
    result = run(QLB, b"catalog", b"--json", b"-o", b"out.json", *order)
    check(result.returncode == 1, f"json: exit status {result.returncode}, not 1")
    check(result.stdout == b"", "json: -o wrote to standard output")
    err = result.stderr.decode("utf-8", "replace")
    for name in bad:
        shown = name.decode("utf-8", "replace").replace("\n", "\\n")
        check(sum(1 for line in err.splitlines() if line.startswith(f"qlb catalog: {shown}: ")) == 1,
              f"json: {name!r} not reported once on standard error:\n{err}")
    check(f"{len(good)} of {len(order)} images catalogued" in err, "json: no summary")
    with open("out.json", "rb") as f:
        document = json.loads(f.read().decode("utf-8"))  # strict: invalid UTF-8 raises
    disks = document["disks"]
    for disk in disks:
        disk["image_raw"] = raw_of(disk["image"], disk.get("image_hex", ""))
        if "image_hex" in disk:
            check("\ufffd" in disk["image"], "json: a hex field without a replaced character")
    compare(disks, "json")

    # CSV, on standard output.
    result = run(QLB, b"catalog", b"--csv", *order)
    check(result.returncode == 1, f"csv: exit status {result.returncode}")
    text = result.stdout.decode("utf-8")
    rows = list(csv.DictReader(io.StringIO(text, newline="")))
    check(text.startswith("image,image_hex,volume_label,bytes_used,bytes_free,file_count,path,name,extension,size,date,"
                          "attributes\r\n"), "csv: header row")
    by_disk = []
    for row in rows:
        raw = raw_of(row["image"], row["image_hex"])
        if not by_disk or by_disk[-1]["image_raw"] != raw:
            by_disk.append({"image_raw": raw, "volume_label": row["volume_label"], "file_count": row["file_count"],
                            "bytes_used": row["bytes_used"], "bytes_free": row["bytes_free"], "entries": []})
        if row["path"]:
            by_disk[-1]["entries"].append(row)
    compare(by_disk, "csv")

    # The output never takes an image's place, and nothing else is written.
    before = sorted(os.listdir(b"."))
    result = run(QLB, b"catalog", b"-o", good[1], good[0], good[1])
    check(result.returncode == 2, "-o naming an image is not refused as a usage error")
    check(sorted(os.listdir(b".")) == before, "a refused run changed the directory")
    os.link(good[1], b"probe.img")
    check(mdir_listing("probe.img") == expected[good[1]][1], "the image was touched")

if failures:
    sys.exit(1)
print("catalog round trip holds")
