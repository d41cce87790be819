#!/usr/bin/env python3
"""Two versions of a lease draft as DOCX files made by LibreOffice from flat ODF texts: the revision
changes the rent in clause 1, drops clause 3 and adds clause 4. Runs again only when this script
changes.  make_documents.py OUTPUT_FOLDER"""
import fcntl, hashlib, os, subprocess, sys, tempfile

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
lock = open(os.path.join(out, ".lock"), "w")
fcntl.flock(lock, fcntl.LOCK_EX)
stamp = hashlib.sha256(open(__file__, "rb").read()).hexdigest()[:16]
stamp_path = os.path.join(out, ".stamp")
if os.path.exists(stamp_path) and open(stamp_path).read() == stamp:
    sys.exit(0)

versions = {
    "kira-eski": [
        "KİRA SÖZLEŞMESİ TASLAĞI",
        "Madde 1 - Kira bedeli aylık 5.000 TL olup her ayın beşinci günü peşin ödenir.",
        "Madde 2 - Kiracı taşınmazı özenle kullanmak ve komşulara saygı göstermekle yükümlüdür.",
        "Madde 3 - Depozito iki aylık kira bedeli tutarındadır ve sözleşme sonunda iade edilir.",
        "Taraflar bu taslağı okuyarak imzalamıştır.",
    ],
    "kira-yeni": [
        "KİRA SÖZLEŞMESİ TASLAĞI",
        "Madde 1 - Kira bedeli aylık 6.500 TL olup her ayın beşinci günü peşin ödenir.",
        "Madde 2 - Kiracı taşınmazı özenle kullanmak ve komşulara saygı göstermekle yükümlüdür.",
        "Madde 4 - Uyuşmazlıklarda İstanbul Anadolu mahkemeleri ve icra daireleri yetkilidir.",
        "Taraflar bu taslağı okuyarak imzalamıştır.",
    ],
}

with tempfile.TemporaryDirectory() as tmp:
    profile = tempfile.mkdtemp(dir=tmp)
    for name, paragraphs in versions.items():
        fodt = os.path.join(tmp, name + ".fodt")
        with open(fodt, "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                    'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" '
                    'office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>'
                    + "".join(f"<text:p>{p}</text:p>" for p in paragraphs) + "</office:text></office:body></office:document>")
        subprocess.run(["soffice", "--headless", "--norestore", f"-env:UserInstallation=file://{profile}",
                        "--convert-to", "docx:MS Word 2007 XML", "--outdir", tmp, fodt], check=True, capture_output=True)
        with open(os.path.join(out, name + ".docx"), "wb") as f:
            f.write(open(os.path.join(tmp, name + ".docx"), "rb").read())

with open(stamp_path, "w") as f:
    f.write(stamp)
