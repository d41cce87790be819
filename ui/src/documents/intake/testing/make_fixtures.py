#!/usr/bin/env python3
"""Test documents for intake, made by real tools: PDFs written by hand (one text run per page, so the
text layer's length is exact), scanned pages rasterised by ImageMagick, a DOCX converted by
LibreOffice, a two-page TIFF, a photo, text files with a byte-order mark and bad bytes, and broken
files. Runs again only when this script changes.  make_fixtures.py OUTPUT_FOLDER"""
import fcntl, hashlib, os, subprocess, sys, tempfile, zlib

here = os.path.dirname(os.path.abspath(__file__))
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
lock = open(os.path.join(out, ".lock"), "w")
fcntl.flock(lock, fcntl.LOCK_EX)
stamp = hashlib.sha256(open(__file__, "rb").read()).hexdigest()[:16]
stamp_path = os.path.join(out, ".stamp")
if os.path.exists(stamp_path) and open(stamp_path).read() == stamp:
    sys.exit(0)


def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def pdf(pages):
    """pages: list of (content stream bytes, resources dict text, width, height). Returns PDF bytes."""
    objects = []

    def add(body):
        objects.append(body)
        return len(objects)

    font = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    page_ids = []
    pages_id = len(objects) + 1 + 2 * len(pages) + sum(1 for p in pages if p[4] is not None)
    for stream, resources, w, h, image in pages:
        res = resources.replace("FONT", f"{font} 0 R")
        if image is not None:
            img = add(image)
            res = res.replace("IMAGE", f"{img} 0 R")
        content = add(b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream")
        page_ids.append(
            add(
                (f"<< /Type /Page /Parent {pages_id} 0 R /MediaBox [0 0 {w} {h}] /Resources {res} "
                 f"/Contents {content} 0 R >>").encode()
            )
        )
    assert add(("<< /Type /Pages /Kids [" + " ".join(f"{i} 0 R" for i in page_ids) +
                f"] /Count {len(page_ids)} >>").encode()) == pages_id
    catalog = add(f"<< /Type /Catalog /Pages {pages_id} 0 R >>".encode())
    body = b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"
    offsets = []
    for i, o in enumerate(objects, 1):
        offsets.append(len(body))
        body += b"%d 0 obj\n" % i + o + b"\nendobj\n"
    xref = len(body)
    body += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        body += b"%010d 00000 n \n" % off
    body += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, catalog, xref)
    return body


def text_pdf(texts):
    pages = []
    for t in texts:
        stream = b"BT /F1 10 Tf 40 800 Td (" + t.encode("latin-1") + b") Tj ET" if t else b""
        pages.append((stream, "<< /Font << /F1 FONT >> >>", 595, 842, None))
    return pdf(pages)


def pages_of(total, count):
    """`count` page texts, letters only, whose blank-line join is `total` characters long."""
    letters = total - 2 * (count - 1)
    sizes = [letters // count + (1 if i < letters % count else 0) for i in range(count)]
    return ["abcdefghij"[i % 10] * n for i, n in enumerate(sizes)]


with tempfile.TemporaryDirectory() as tmp:
    def magick(*args):
        subprocess.run(["convert", *args], check=True, capture_output=True)

    # Scanned pages: black text rasterised on white.
    scan = os.path.join(tmp, "scan.jpg")
    magick("-size", "620x877", "xc:white", "-fill", "black", "-pointsize", "36",
           "-annotate", "+60+120", "TARANMIS DILEKCE", "-type", "TrueColor", "-quality", "85", scan)
    jpeg = open(scan, "rb").read()
    image = b"<< /Type /XObject /Subtype /Image /Width 620 /Height 877 /ColorSpace /DeviceRGB " \
            b"/BitsPerComponent 8 /Filter /DCTDecode /Length %d >>\nstream\n" % len(jpeg) + jpeg + b"\nendstream"
    draw = b"q 595 0 0 842 0 0 cm /Im0 Do Q"
    scanned_page = (draw, "<< /XObject << /Im0 IMAGE >> >>", 595, 842, image)
    write("tarama.pdf", pdf([scanned_page, scanned_page]))
    write("tarama-30.pdf", pdf([scanned_page] * 30))
    # A JPEG-2000 scan, the way many scanners write them: needs the renderer's own decoder.
    jp2 = os.path.join(tmp, "scan.jp2")
    magick(scan, "-colorspace", "sRGB", jp2)
    jp2_bytes = open(jp2, "rb").read()
    jpx = b"<< /Type /XObject /Subtype /Image /Width 620 /Height 877 " \
          b"/BitsPerComponent 8 /Filter /JPXDecode /Length %d >>\nstream\n" % len(jp2_bytes) + jp2_bytes + b"\nendstream"
    write("tarama-jpx.pdf", pdf([(draw, "<< /XObject << /Im0 IMAGE >> >>", 595, 842, jpx)]))
    # A wide page: rendered at 1200 / 2000 of its width.
    write("genis-tarama.pdf", pdf([(draw.replace(b"595", b"2000"), "<< /XObject << /Im0 IMAGE >> >>", 2000, 842, image)]))

    write("metin.pdf", text_pdf(["Birinci sayfa: kira sozlesmesi ve tahliye talebi   ",
                                 "Ikinci sayfa: deliller ve hukuki sebepler"]))
    # The same PDF locked with a password by Ghostscript, and one cut short inside its first object.
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-sOwnerPassword=sahip",
                    "-sUserPassword=gizli", "-o", os.path.join(out, "parolali.pdf"), os.path.join(out, "metin.pdf")],
                   check=True, capture_output=True)
    write("yarim.pdf", open(os.path.join(out, "metin.pdf"), "rb").read()[:60])
    write("ince-249.pdf", text_pdf(pages_of(249, 10)))
    write("ince-250.pdf", text_pdf(pages_of(250, 10)))
    write("ince-199.pdf", text_pdf(pages_of(199, 2)))

    # TIFF with two pages, and a photo.
    one, two = os.path.join(tmp, "1.png"), os.path.join(tmp, "2.png")
    magick("-size", "400x300", "xc:white", "-pointsize", "30", "-annotate", "+20+60", "SAYFA BIR", one)
    magick("-size", "2400x3000", "xc:white", "-pointsize", "90", "-annotate", "+60+200", "SAYFA IKI", two)
    tif = os.path.join(tmp, "t.tif")
    magick(one, two, "-compress", "lzw", tif)
    write("tarama.tif", open(tif, "rb").read())
    photo = os.path.join(tmp, "foto.jpg")
    magick("-size", "4400x3300", "xc:white", "-pointsize", "120", "-annotate", "+100+300", "FOTOGRAF", "-quality", "70", photo)
    write("foto.jpg", open(photo, "rb").read())

    # DOCX by LibreOffice from a flat ODF text.
    fodt = os.path.join(tmp, "dilekce.fodt")
    paragraphs = ["İSTANBUL NÖBETÇİ ASLİYE HUKUK MAHKEMESİNE", "DAVACI: Şule Çelik",
                  "AÇIKLAMALAR: Kira bedeli ödenmemiştir.", "Saygılarımla arz ederim."]
    with open(fodt, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" '
                'office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>'
                + "".join(f"<text:p>{p}</text:p>" for p in paragraphs) + "</office:text></office:body></office:document>")
    profile = tempfile.mkdtemp(dir=tmp)
    subprocess.run(["soffice", "--headless", "--norestore", f"-env:UserInstallation=file://{profile}",
                    "--convert-to", "docx:MS Word 2007 XML", "--outdir", tmp, fodt], check=True, capture_output=True)
    write("dilekce.docx", open(os.path.join(tmp, "dilekce.docx"), "rb").read())
    subprocess.run(["soffice", "--headless", "--norestore", f"-env:UserInstallation=file://{profile}",
                    "--convert-to", "doc:MS Word 97", "--outdir", tmp, fodt], check=True, capture_output=True)
    write("dilekce.doc", open(os.path.join(tmp, "dilekce.doc"), "rb").read())

    # A served petition naming a person and a T.C. identity number, with a service date: worth a
    # deadline scan, and what masking must keep off the wire.
    fodt = os.path.join(tmp, "teblig.fodt")
    paragraphs = ["İSTANBUL 3. ASLİYE HUKUK MAHKEMESİ", "Dosya No: 2026/123 Esas",
                  "Davacı Ahmet Yılmaz (T.C. kimlik no 10000000146) vekili tarafından açılan alacak davasında "
                  "dava dilekçesi davalıya 15.10.2026 tarihinde tebliğ edilmiştir.",
                  "Davalı iki hafta içinde cevap dilekçesi vermelidir; süresinde cevap vermeyen davalı, "
                  "davacının iddialarını inkâr etmiş sayılır."]
    with open(fodt, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" '
                'office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>'
                + "".join(f"<text:p>{p}</text:p>" for p in paragraphs) + "</office:text></office:body></office:document>")
    subprocess.run(["soffice", "--headless", "--norestore", f"-env:UserInstallation=file://{profile}",
                    "--convert-to", "docx:MS Word 2007 XML", "--outdir", tmp, fodt], check=True, capture_output=True)
    write("teblig.docx", open(os.path.join(tmp, "teblig.docx"), "rb").read())

    # A zip bomb: the LibreOffice petition with one more XML part of 100 MiB of blanks, which deflate
    # packs into about 100 KB.
    import zipfile
    with zipfile.ZipFile(os.path.join(tmp, "dilekce.docx")) as source, \
            zipfile.ZipFile(os.path.join(out, "bomba.docx"), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as bomb:
        for item in source.infolist():
            bomb.writestr(item, source.read(item.filename))
        with bomb.open("word/bomba.xml", "w", force_zip64=True) as part:
            for _ in range(100):
                part.write(b" " * (1 << 20))

    # A picture whose header claims 60 000 × 60 000 pixels: a real PNG from ImageMagick with its
    # IHDR width and height rewritten (the pixels never get decoded, so the checksum is left as is).
    small = os.path.join(tmp, "kucuk.png")
    magick("-size", "40x30", "xc:white", small)
    png = bytearray(open(small, "rb").read())
    assert png[12:16] == b"IHDR"
    png[16:24] = (60000).to_bytes(4, "big") * 2
    write("dev.png", bytes(png))

def tiff(pages):
    """Uncompressed greyscale TIFF, one IFD per (width, height); pixels black on the left half."""
    import struct
    data = b"II*\x00" + struct.pack("<I", 8)
    ifd_at = 8
    out = bytearray(data)
    for index, (w, h) in enumerate(pages):
        pixels = bytes((0 if x < w // 2 else 255) for _ in range(h) for x in range(w))
        entries = 9
        ifd_size = 2 + entries * 12 + 4
        pixel_at = ifd_at + ifd_size
        next_ifd = pixel_at + len(pixels) if index + 1 < len(pages) else 0
        tags = [(256, 4, w), (257, 4, h), (258, 3, 8), (259, 3, 1), (262, 3, 1), (273, 4, pixel_at),
                (277, 3, 1), (278, 4, max(h, 1)), (279, 4, len(pixels))]
        ifd = struct.pack("<H", entries)
        for tag, kind, value in tags:
            ifd += struct.pack("<HHI", tag, kind, 1) + (struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value))
        ifd += struct.pack("<I", next_ifd)
        out += ifd + pixels
        ifd_at = next_ifd
    return bytes(out)


def huge_tiff_page(width, height):
    """One page whose tags claim width × height pixels over a strip of 16 bytes."""
    import struct
    tags = [(256, 4, width), (257, 4, height), (258, 3, 8), (259, 3, 1), (262, 3, 1), (273, 4, 8 + 2 + 9 * 12 + 4),
            (277, 3, 1), (278, 4, height), (279, 4, 16)]
    ifd = struct.pack("<H", len(tags))
    for tag, kind, value in tags:
        ifd += struct.pack("<HHI", tag, kind, 1) + (struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value))
    return b"II*\x00" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + b"\x00" * 16


write("dev.tif", huge_tiff_page(60000, 60000))
write("sifir-sayfa.tif", tiff([(0, 0), (64, 32)]))
write("hep-sifir.tif", tiff([(0, 0), (0, 10)]))

# Plain text: byte-order mark, CR LF, trailing blanks, four line feeds, one bad byte.
write("notlar.txt", b"\xef\xbb\xbfBirinci sat\xc4\xb1r  \r\n\r\nikinci paragraf\t\r\n\n\n\nson \xff par\xc3\xa7a\r\n")
write("bozuk.pdf", b"%PDF-1.4\n" + bytes(range(256)) * 4)
write("bozuk.tif", b"II*\x00" + b"\xff" * 64)
write("bozuk.jpg", b"\xff\xd8\xff\xe0" + b"\x00" * 64)
write("foto.heic", b"\x00\x00\x00\x18ftypheic")
with open(stamp_path, "w") as f:
    f.write(stamp)
