"""Office document preview with the real LibreOffice: a .docx captured as a file list is converted to PDF in
the Temp folder and its page is drawn in the preview pane; capture goes on during the conversion, leaving
the document ends LibreOffice whole, and a linked picture is never fetched. Skipped where soffice is not
installed."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402
from http_recorder import HttpRecorder  # noqa: E402
import test_copy_back  # noqa: E402  (its helpers; importing the class itself would run its tests here)

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/document.xml"
 ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
</Types>"""
RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Target="word/document.xml"
 Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"/>
</Relationships>"""
# One line of large, bold, pure red text: red appears on screen only when the page itself is drawn.
DOCUMENT = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>
<w:p><w:r><w:rPr><w:b/><w:color w:val="FF0000"/><w:sz w:val="144"/></w:rPr>
<w:t>{text}</w:t></w:r></w:p>
</w:body></w:document>"""


# A picture that is not in the document but linked to an address (the relationship's TargetMode="External").
LINKED_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image"
 Target="{url}" TargetMode="External"/>
</Relationships>"""
LINKED_PICTURE = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"
 xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"
 xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"
 xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body>
<w:p><w:r><w:t>A linked picture follows</w:t></w:r></w:p>
<w:p><w:r><w:drawing><wp:inline><wp:extent cx="952500" cy="952500"/><wp:docPr id="1" name="Picture 1"/>
<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">
<pic:pic><pic:nvPicPr><pic:cNvPr id="1" name="linked.png"/><pic:cNvPicPr/></pic:nvPicPr>
<pic:blipFill><a:blip r:link="rId5"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>
<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="952500" cy="952500"/></a:xfrm>
<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>
</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>
</w:body></w:document>"""


def write_docx(path, text, paragraphs=1, linked_picture=None):
    """A .docx of one red line (repeated as many paragraphs), or of a picture linked to an address."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as docx:
        docx.writestr("[Content_Types].xml", CONTENT_TYPES)
        docx.writestr("_rels/.rels", RELS)
        if linked_picture:
            docx.writestr("word/_rels/document.xml.rels", LINKED_RELS.format(url=linked_picture))
            docx.writestr("word/document.xml", LINKED_PICTURE)
        else:
            body = DOCUMENT.format(text=text)
            if paragraphs > 1:
                paragraph = body[body.index("<w:p>"):body.index("</w:p>") + len("</w:p>")]
                body = body.replace(paragraph, paragraph * paragraphs)
            docx.writestr("word/document.xml", body)


def red_pixels(ppm):
    """Number of strongly red pixels in a binary PPM (P6) image of 8 or 16 bits a sample."""
    fields, pos = [], 0
    while len(fields) < 4:  # magic, width, height, maximum value; ImageMagick writes no comments
        while ppm[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[pos:end])
        pos = end
    assert fields[0] == b"P6", fields[0]
    size = 1 if int(fields[3]) < 256 else 2  # 16-bit samples are big-endian: their first byte is enough
    samples = ppm[pos + 1::size]
    return sum(1 for i in range(0, len(samples) - 2, 3)
               if samples[i] > 180 and samples[i + 1] < 80 and samples[i + 2] < 80)


@unittest.skipUnless(shutil.which("soffice"), "LibreOffice (soffice) is not installed")
class DocumentPreviewTest(unittest.TestCase):
    # Reading the item list, capturing with xclip and focusing a row of the real window.
    _helpers = test_copy_back.CopyBackTest
    items, item, wait_item, xclip, focus_row = (_helpers.items, _helpers.item, _helpers.wait_item,
                                                _helpers.xclip, _helpers.focus_row)

    def red_on_screen(self, tmp):
        return red_pixels(self.env.screenshot(Path(tmp) / "screen.ppm").read_bytes())

    def office_processes(self):
        """Ids of the live processes (zombies aside) that run with this program's LibreOffice profile."""
        profile = str(self.env.settings_dir / "LibreOffice").encode()
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                cmdline = Path("/proc", entry, "cmdline").read_bytes()
                stat = Path("/proc", entry, "stat").read_bytes()
            except OSError:
                continue
            if profile in cmdline and stat[stat.rindex(b")") + 2:][:1] != b"Z":
                found.append((int(entry), cmdline.split(b"\0")[0].decode(errors="replace")))
        return found

    def office_program_running(self):
        return any(name.endswith("soffice.bin") for _, name in self.office_processes())

    def test_docx_is_converted_and_its_page_shown(self):
        with X11Env() as env, tempfile.TemporaryDirectory() as tmp:
            self.env, self.list_clicked = env, False
            env.start_hoardly()
            self.window = env.wait_window()
            # The window's own icons hold a few red pixels (the delete command's); the page adds hundreds.
            red_before = self.red_on_screen(tmp)
            self.assertLess(red_before, 200, "little red before the document is shown")

            source = Path(tmp) / "quarterly report.docx"
            write_docx(source, "RED PAGE")
            self.xclip(source.as_uri() + "\r\n", target="text/uri-list")
            self.wait_item(source.name, "the document item")
            self.assertEqual((env.data_dir / source.name).read_bytes(), source.read_bytes())

            self.focus_row(0)
            pdf = env.settings_dir / "Temp" / "converted" / "quarterly report.pdf"
            # The first start of LibreOffice makes its profile: slow on a loaded machine.
            env.wait_until(lambda: pdf.is_file() and pdf.stat().st_size > 0, 120, "the converted PDF")
            self.assertEqual(pdf.read_bytes()[:5], b"%PDF-")
            # The red heading fills hundreds of pixels once the page is drawn; "Cannot preview this file"
            # would be plain dark text.
            env.wait_until(lambda: self.red_on_screen(tmp) > red_before + 500, 60,
                           "the document's red text in the preview")


    def test_capture_goes_on_during_a_conversion(self):
        with X11Env() as env, tempfile.TemporaryDirectory() as tmp:
            self.env, self.list_clicked = env, False
            env.start_hoardly()
            self.window = env.wait_window()
            source = Path(tmp) / "long report.docx"
            write_docx(source, "LONG", paragraphs=2000)
            self.xclip(source.as_uri() + "\r\n", target="text/uri-list")
            self.wait_item(source.name, "the document item")
            # The capture focused the document: its conversion starts at once.
            env.wait_until(lambda: self.office_processes(), 60, "LibreOffice converting")
            self.assertTrue(self.office_processes(), "the conversion ended before the copies")
            for text in ("copied during the conversion", "and another one", "and a third"):
                self.xclip(text)
                self.wait_item(text, f"'{text}' stored while converting")
            self.assertEqual(len(self.items()), 4)

    def test_leaving_the_document_ends_libreoffice(self):
        with X11Env() as env, tempfile.TemporaryDirectory() as tmp:
            self.env, self.list_clicked = env, False
            env.start_hoardly()
            self.window = env.wait_window()
            self.xclip("a text to go to")
            self.wait_item("a text to go to", "the text item")
            source = Path(tmp) / "long report.docx"
            write_docx(source, "LONG", paragraphs=2000)
            self.xclip(source.as_uri() + "\r\n", target="text/uri-list")
            self.wait_item(source.name, "the document item")
            env.wait_until(self.office_program_running, 60, "soffice.bin converting")
            self.focus_row(1)  # the text (the newest item is on top): the conversion is cancelled
            env.wait_until(lambda: not self.office_processes(), 3, "LibreOffice ended with the preview")

            # The next conversion is not held up by what the cancelled one left in the profile.
            self.focus_row(0)
            pdf = env.settings_dir / "Temp" / "converted" / "long report.pdf"
            env.wait_until(lambda: pdf.is_file() and pdf.stat().st_size > 0, 120, "the converted PDF")

    def test_linked_picture_is_never_fetched(self):
        with HttpRecorder() as server, X11Env() as env, tempfile.TemporaryDirectory() as tmp:
            self.env, self.list_clicked = env, False
            env.start_hoardly()
            self.window = env.wait_window()
            source = Path(tmp) / "linked.docx"
            write_docx(source, "", linked_picture=server.url("/linked.png"))
            self.xclip(source.as_uri() + "\r\n", target="text/uri-list")
            self.wait_item(source.name, "the document item")
            pdf = env.settings_dir / "Temp" / "converted" / "linked.pdf"
            env.wait_until(lambda: pdf.is_file() and pdf.stat().st_size > 0, 120, "the converted PDF")
            env.wait_until(lambda: not self.office_processes(), 30, "LibreOffice's end")
            self.assertEqual(server.received(), [], "the conversion fetched the linked picture")


if __name__ == "__main__":
    unittest.main()
