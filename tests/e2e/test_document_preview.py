"""Office document preview with the real LibreOffice: a .docx captured as a file list is converted to PDF in
the Temp folder and its page is drawn in the preview pane. Skipped where soffice is not installed."""

import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from x11env import X11Env  # noqa: E402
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


def write_docx(path, text):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as docx:
        docx.writestr("[Content_Types].xml", CONTENT_TYPES)
        docx.writestr("_rels/.rels", RELS)
        docx.writestr("word/document.xml", DOCUMENT.format(text=text))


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

    def test_docx_is_converted_and_its_page_shown(self):
        with X11Env() as env, tempfile.TemporaryDirectory() as tmp:
            self.env, self.list_clicked = env, False
            env.start_hoardly()
            self.window = env.wait_window()
            self.assertEqual(self.red_on_screen(tmp), 0, "nothing red before the document is shown")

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
            env.wait_until(lambda: self.red_on_screen(tmp) > 500, 60, "the document's red text in the preview")


if __name__ == "__main__":
    unittest.main()
