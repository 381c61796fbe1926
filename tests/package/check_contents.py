#!/usr/bin/env python3
"""Checks what the Debian packages carry besides their executables: the
licence, and the terms of what the builds embed, in a machine-readable
copyright file; the changelog; Built-Using on exactly the packages that
carry the console font's glyphs (and the font's own file with them); the
AppStream metadata with its desktop entry; and the icon at every size, drawn
sharp in the text palette.

    check_contents.py DEBS_DIR UNPACKED_DIR SOURCE_DIR FONT

DEBS_DIR holds the .deb files, UNPACKED_DIR one folder per package with its
files (dpkg-deb -x), SOURCE_DIR the sources they were built from, FONT the
console font the build embedded (PSF1, gzip'd or plain). Prints one line
per failure and exits 1 on any."""

import gzip
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib
from pathlib import Path

from debian import changelog as deb_changelog
from debian import copyright as deb_copyright

ICON_SIZES = (16, 32, 48, 64, 128, 256)
failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
    return ok


def words(text):
    """The text's words, with the layout and DEP-5's '.' lines taken out."""
    return re.sub(r"\s+", " ", re.sub(r"(?m)^\s*\.\s*$", "", text)).strip()


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def png_colours(data):
    """The set of colours of an 8-bit RGB or RGBA PNG (any filter); an RGBA
    pixel that is neither opaque nor clear counts as a colour of its own."""
    width, height = struct.unpack(">II", data[16:24])
    depth, colour_type, interlace = data[24], data[25], data[28]
    if depth != 8 or colour_type not in (2, 6) or interlace != 0:
        raise ValueError(f"not an 8-bit RGB(A) non-interlaced PNG (type {colour_type})")
    channels = 3 if colour_type == 2 else 4
    pos, packed = 8, b""
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        if data[pos + 4 : pos + 8] == b"IDAT":
            packed += data[pos + 8 : pos + 8 + length]
        pos += 12 + length
    raw = zlib.decompress(packed)
    stride = width * channels
    previous = bytearray(stride)
    colours = set()
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
            elif kind != 0:
                raise ValueError(f"unknown PNG filter {kind}")
        for x in range(width):
            pixel = tuple(line[x * channels : (x + 1) * channels])
            if channels == 4 and pixel[3] == 0:
                pixel = "clear"
            elif channels == 4 and pixel[3] != 255:
                pixel = pixel + ("translucent",)
            else:
                pixel = pixel[:3]
            colours.add(pixel)
        previous = line
    return colours


PACKAGES = ("zavro-othello-term", "zavro-othello", "zavro-othello-web")


def check_copyright(root, name, source):
    path = root / f"usr/share/doc/{name}/copyright"
    if not check(path.is_file(), f"{name} has no copyright file"):
        return
    text = path.read_text(encoding="utf-8")
    check(text == (source / "debian/copyright").read_text(encoding="utf-8"),
          f"{name}'s copyright file is not debian/copyright")
    try:
        dep5 = deb_copyright.Copyright(text.splitlines(keepends=True), strict=True)
    except (deb_copyright.Error, ValueError) as e:
        check(False, f"the copyright file is not machine-readable (DEP-5): {e}")
        return
    standalone = {p.license.synopsis: p.license.text for p in dep5.all_license_paragraphs()}
    for files in dep5.all_files_paragraphs():
        for licence in re.split(r"\s+and\s+|\s+or\s+", files.license.synopsis):
            check(licence in standalone or files.license.text,
                  f"the copyright file uses the licence {licence} without its text")
    # The sources are the game's own, under the very text of LICENSE.
    game = dep5.find_files_paragraph("flow/program.cpp")
    check(game is not None and game.license.synopsis == "Expat",
          "the sources are not under Expat (MIT) in the copyright file")
    licence = (source / "LICENSE").read_text(encoding="utf-8")
    permission = licence[licence.index("Permission is hereby granted") :]
    check(words(permission) == words(standalone.get("Expat", "")),
          "the copyright file's Expat text is not LICENSE's")
    # What the builds embed from their build-dependencies, with its terms.
    comment = words(dep5.header.comment or "")
    for needed in ("console-data", "/usr/share/common-licenses/GPL-2", "emscripten",
                   "Apache-2.0 with LLVM exception", "/usr/share/common-licenses/Apache-2.0",
                   "NCSA", "libc++", "musl"):
        check(needed in comment, f"the copyright file's header does not name {needed}")


def check_glyphs(debs, unpacked, font):
    """The packages whose files carry the font's glyphs (the window
    version's executable, the web version's WebAssembly) and its icons say
    which console-data they were built with, and carry the font file; the
    terminal version carries neither."""
    # The glyphs' runs of non-zero bytes: em++'s optimizer cuts the zeros out
    # of the WebAssembly's data, the runs stay whole.
    runs = set(re.findall(rb"[^\x00]{6,}", font_glyphs(font)))
    version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "console-data"],
                             capture_output=True, text=True, check=True).stdout
    carriers = set()
    for name in PACKAGES:
        root = unpacked / name
        files = [f for f in root.rglob("*") if f.is_file() and not f.is_symlink()]
        embedding = [f for f in files if all(r in f.read_bytes() for r in runs)]
        if embedding or (root / "usr/share/icons").exists():
            carriers.add(name)
        deb = next(debs.glob(f"{name}_*.deb"))
        built_using = subprocess.run(["dpkg-deb", "-f", str(deb), "Built-Using"],
                                     capture_output=True, text=True, check=True).stdout.strip()
        if name in carriers:
            check(built_using == f"console-data (= {version})",
                  f"{name} carries the font's glyphs; its Built-Using is {built_using!r}")
            shipped = root / f"usr/share/doc/{name}" / Path(font).name
            # The same font, its gzip header made reproducible by the build.
            check(shipped.is_file() and plain(shipped) == plain(Path(font)),
                  f"{name} does not carry the font file {Path(font).name}")
        else:
            check(built_using == "", f"{name} carries no glyph, but has Built-Using {built_using}")
    check(carriers == {"zavro-othello", "zavro-othello-web"},
          f"the packages that carry the font's glyphs are {sorted(carriers)}")


def plain(path):
    data = Path(path).read_bytes()
    return gzip.decompress(data) if data[:2] == b"\x1f\x8b" else data


def font_glyphs(path):
    """The first 256 glyph bitmaps of an 8 x 16 PSF1 font, as embedded."""
    data = Path(path).read_bytes()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    assert data[:2] == b"\x36\x04" and data[3] == 16, f"{path} is not an 8 x 16 PSF1 font"
    return data[4 : 4 + 256 * 16]


def check_changelog(root, name, version):
    path = root / f"usr/share/doc/{name}/changelog.gz"
    if not check(path.is_file(), f"{name} has no changelog.gz"):
        return
    entries = deb_changelog.Changelog(gzip.decompress(path.read_bytes()), strict=True)
    check(str(entries.version) == version,
          f"{name}'s changelog's latest entry is {entries.version}, the package {version}")


def check_metainfo(root, source, version):
    infos = sorted((root / "usr/share/metainfo").glob("*.metainfo.xml"))
    if not check(len(infos) == 1, f"expected one AppStream metainfo file, found {len(infos)}"):
        return
    component = ET.parse(infos[0]).getroot()
    app_id = component.findtext("id")
    check(infos[0].name == f"{app_id}.metainfo.xml", f"{infos[0].name} does not carry id {app_id}")
    check(component.findtext("project_license") == "MIT", "the project licence is not MIT")
    check(component.findtext("metadata_license"), "no metadata licence")
    categories = {c.text for c in component.iter("category")}
    check({"Game", "BoardGame"} <= categories, f"categories are {sorted(categories)}")
    check("keyboard" in {c.text for c in component.iter("control")}, "keyboard is not a control")
    check(component.find("content_rating") is not None, "no content rating")
    # The developer, as AppStream 1.0 and as 0.16 (Debian 12) read it.
    developer = component.findtext("developer/name")
    check(developer and component.findtext("developer_name") == developer,
          "the developer is not given both as <developer> and as <developer_name>")
    releases = [r.get("version") for r in component.iter("release")]
    check(releases[:1] == [version], f"the newest release is {releases[:1]}, the package {version}")

    # The screenshots are README's pictures, at their true sizes.
    images = {Path(i.text).name: i for i in component.iter("image")}
    for name in ("window.png", "terminal.png"):
        picture = png_size((source / "docs" / name).read_bytes())
        image = images.get(name)
        if check(image is not None, f"no screenshot {name}"):
            check((int(image.get("width")), int(image.get("height"))) == picture,
                  f"the screenshot {name} is {picture}, the metadata says otherwise")

    # The launchable desktop entry is named after the same id and has the icon.
    launchable = component.findtext("launchable[@type='desktop-id']")
    check(launchable == f"{app_id}.desktop", f"the launchable is {launchable}, not {app_id}.desktop")
    entry = root / "usr/share/applications" / f"{app_id}.desktop"
    if not check(entry.is_file(), f"no desktop entry {entry.name}"):
        return
    fields = dict(re.findall(r"(?m)^([A-Za-z]+)=(.*)$", entry.read_text(encoding="utf-8")))
    check(fields.get("Exec") == "zavro-othello", "the desktop entry does not start zavro-othello")
    check({"Game", "BoardGame"} <= set(fields.get("Categories", "").split(";")),
          "the desktop entry is not in Game and BoardGame")
    check_icons(root, fields.get("Icon", ""))


def check_icons(root, name):
    """Every size, square and drawn in at most the text palette's 16
    colours: resampling would blend new ones."""
    used = set()
    for size in ICON_SIZES:
        path = root / f"usr/share/icons/hicolor/{size}x{size}/apps/{name}.png"
        if not check(path.is_file(), f"no {size} px icon {path.relative_to(root)}"):
            continue
        data = path.read_bytes()
        if not check(png_size(data) == (size, size), f"the {size} px icon is {png_size(data)}"):
            continue
        try:
            colours = png_colours(data)
        except ValueError as e:
            check(False, f"the {size} px icon: {e}")
            continue
        check(len(colours) <= 16, f"the {size} px icon has {len(colours)} colours: scaled, blurred")
        used |= colours
    check(len(used) <= 16, f"the icons use {len(used)} colours together, more than the palette's 16")


def main():
    debs, unpacked, source, font = (Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3]),
                                    sys.argv[4])
    version = str(deb_changelog.Changelog(
        (source / "debian/changelog").read_text(encoding="utf-8"), strict=True).version)
    for name in PACKAGES:
        check_copyright(unpacked / name, name, source)
        check_changelog(unpacked / name, name, version)
    check_glyphs(debs, unpacked, font)
    check_metainfo(unpacked / "zavro-othello", source, version)
    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
