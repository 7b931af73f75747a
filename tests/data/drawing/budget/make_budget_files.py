#!/usr/bin/env python3
"""Writes the small files whose readers must keep to their budgets (run from this folder)."""
import struct
import zlib


def tiff_one_row(compression, data):
    # One row 2^28 pixels wide, white.
    entries = [
        (256, 4, 1, 1 << 28),  # ImageWidth
        (257, 4, 1, 1),  # ImageLength
        (258, 3, 1, 1),  # BitsPerSample
        (259, 3, 1, compression),
        (262, 3, 1, 0),  # Photometric: min is white
        (273, 4, 1, 0),  # StripOffsets (filled in below)
        (277, 3, 1, 1),  # SamplesPerPixel
        (278, 4, 1, 1),  # RowsPerStrip
        (279, 4, 1, len(data)),  # StripByteCounts
        (282, 5, 1, 0),  # XResolution (filled in below)
        (296, 3, 1, 2),  # ResolutionUnit: inch
    ]
    ifd_at = 8
    ifd_size = 2 + 12 * len(entries) + 4
    res_at = ifd_at + ifd_size
    data_at = res_at + 8
    out = b"II*\x00" + struct.pack("<I", ifd_at) + struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 273:
            value = data_at
        if tag == 282:
            value = res_at
        if kind == 3:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0) + struct.pack("<II", 300, 1) + data
    return out


def tiff_wide_g4():
    # Group 4: a single vertical-0 code (the row is white like the white reference row) and the
    # end-of-block codes.
    return tiff_one_row(4, bytes([0x80, 0x00, 0x10, 0x01]) + bytes(2))


def tiff_wide_deflate():
    # Deflate: 32 MB of white in about 32 KB.
    return tiff_one_row(8, zlib.compress(bytes(1 << 25), 9))


def dxf_nested_minserts():
    # Three levels of 100 x 100 MINSERT above a block of one line: 10^12 lines.
    def minsert(block):
        return ("0\nINSERT\n8\n0\n2\n%s\n10\n0\n20\n0\n30\n0\n70\n100\n71\n100\n44\n1\n45\n1\n" % block)

    return ("0\nSECTION\n2\nBLOCKS\n"
            "0\nBLOCK\n8\n0\n2\nA\n70\n0\n10\n0\n20\n0\n30\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n"
            "11\n0.5\n21\n0.5\n31\n0\n0\nENDBLK\n"
            "0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n" + minsert("A") + "0\nENDBLK\n"
            "0\nBLOCK\n8\n0\n2\nC\n70\n0\n10\n0\n20\n0\n30\n0\n" + minsert("B") + "0\nENDBLK\n"
            "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + minsert("C") +
            "0\nENDSEC\n0\nEOF\n").encode()


def record(function, *words):
    return struct.pack("<IH", 3 + len(words), function) + b"".join(struct.pack("<h", w) for w in words)


def wmf_clip_records():
    # 2,000 ExcludeClipRect records cutting a grid of holes, each followed by a small rectangle,
    # in the "QQ" wrapper over a box of 1000 x 800.
    body = record(0x02FA, 0, 1, 0, 0, 0)  # a black pen
    body += record(0x012D, 0)  # selected
    for i in range(2000):
        x, y = 10 + (i % 50) * 19, 10 + (i // 50) * 19
        body += record(0x0415, y + 9, x + 9, y, x)  # ExcludeClipRect bottom, right, top, left
        body += record(0x041B, y + 14, x + 14, y - 4, x - 4)  # Rectangle
    body += record(0x0000)
    header = struct.pack("<HHHIHIH", 1, 9, 0x300, (18 + len(body)) // 2, 1, 8, 0)
    wmf = header + body
    qq = bytearray(76)
    qq[0:2] = b"QQ"
    struct.pack_into("<h", qq, 2, 1)
    struct.pack_into("<iiii", qq, 8, 0, 0, 1000, 800)
    struct.pack_into("<i", qq, 56, 1000)
    return bytes(qq) + wmf


if __name__ == "__main__":
    open("wide_g4.tif", "wb").write(tiff_wide_g4())
    open("wide_deflate.tif", "wb").write(tiff_wide_deflate())
    open("nested_minserts.dxf", "wb").write(dxf_nested_minserts())
    open("clip_records.qq", "wb").write(wmf_clip_records())
