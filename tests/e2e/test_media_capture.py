"""Pictures, files and folders copied by other programs become items with stored copies."""

import json
import struct
import sys
import tempfile
import unittest
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402


def png_bytes(width, height, pixel):
    """A PNG of the given size, each pixel coloured by pixel(x, y) -> (r, g, b)."""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def png_pixels(data):
    """Decodes an 8-bit RGB or RGBA PNG (no interlace) into rows of (r, g, b, a) tuples."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat = 8, b""
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 4 if colour == 6 else 3
    raw, stride, rows, previous = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + channels]) + ((255,) if channels == 3 else ())
                     for x in range(width)])
        previous = line
    return rows


def icon_images(path):
    """The PNG bytes of every image in "Icons.stm", in index order."""
    data = path.read_bytes()
    assert data[:8] == b"HDLYICON", "not an icon list"
    version, count = struct.unpack(">II", data[8:16])
    assert version == 1
    images, pos = [], 16
    for _ in range(count):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        images.append(data[pos + 4:pos + 4 + length])
        pos += 4 + length
    assert pos == len(data)
    return images


class MediaCaptureTest(unittest.TestCase):
    def items(self, env):
        return json.loads(env.hoardlyctl("export", "--json").stdout)

    def item(self, env, caption):
        found = [i for i in self.items(env) if i["Caption"] == caption]
        return found[0] if found else None

    def test_picture_then_the_same_picture_again(self):
        with X11Env() as env:
            env.start_hoardly()
            env.wait_window()
            picture = png_bytes(60, 30, lambda x, y: (255, 0, 0) if x < 30 else (0, 0, 255))
            env.clipboard_set(picture, target="image/png")
            # The item is stored first and marked used right after: wait for the use.
            env.wait_until(lambda: (self.item(env, "image1.jpg") or {}).get("TimesUsed") == 1, 15, "the picture item")
            item = self.item(env, "image1.jpg")
            self.assertEqual(item["TheContent"], "image1.jpg")
            self.assertEqual(item["TimesUsed"], 1)
            self.assertGreaterEqual(item["ContentType"], 7)
            self.assertTrue((env.data_dir / "image1.jpg").is_file())
            icons = icon_images(env.settings_dir / "Icons.stm")
            self.assertEqual(len(icons), item["ContentType"] + 1)
            # The icon is the picture stretched over 24 x 24: red on the left half, blue on the right.
            thumbnail = png_pixels(icons[item["ContentType"]])
            self.assertEqual((len(thumbnail), len(thumbnail[0])), (24, 24))
            red, blue = thumbnail[12][2], thumbnail[12][21]
            self.assertTrue(red[0] > 200 and red[2] < 60 and red[3] == 255, red)
            self.assertTrue(blue[2] > 200 and blue[0] < 60 and blue[3] == 255, blue)

            # The same picture from another program: nothing new, the item is used again.
            env.clipboard_set(picture, target="image/png")
            env.wait_until(lambda: self.item(env, "image1.jpg")["TimesUsed"] == 2, 15, "the touch")
            self.assertEqual(len(self.items(env)), 1)
            self.assertFalse((env.data_dir / "image2.jpg").exists())

    def test_file_and_folder_from_a_file_list(self):
        with X11Env() as env, tempfile.TemporaryDirectory() as tmp:
            source = Path(tmp) / "Docs"
            (source / "Photos" / "2026").mkdir(parents=True)
            (source / "a.txt").write_text("hello\n")
            (source / "Photos" / "2026" / "x.bin").write_bytes(b"\x00" * 4096)
            env.start_hoardly()
            env.wait_window()

            env.clipboard_set((source / "a.txt").as_uri() + "\r\n", target="text/uri-list")
            env.wait_until(lambda: (self.item(env, "a.txt") or {}).get("TimesUsed") == 1, 15, "the file item")
            item = self.item(env, "a.txt")
            self.assertEqual(item["TheContent"], str(source / "a.txt"))
            self.assertEqual(item["CopiedFrom"], str(source) + "/")
            self.assertEqual((env.data_dir / "a.txt").read_text(), "hello\n")
            self.assertEqual(item["TimesUsed"], 1)
            self.assertNotEqual(item["ContentType"], 2)

            env.clipboard_set((source / "Photos").as_uri() + "\r\n", target="text/uri-list")
            env.wait_until(lambda: self.item(env, "Photos") is not None, 15, "the folder item")
            item = self.item(env, "Photos")
            self.assertEqual(item["ContentType"], 2)
            self.assertEqual(item["TheContent"], str(source / "Photos"))
            self.assertEqual(item["ItemSize"], 4)
            self.assertEqual((env.data_dir / "Photos" / "2026" / "x.bin").stat().st_size, 4096)


if __name__ == "__main__":
    unittest.main()
