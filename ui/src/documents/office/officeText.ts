// Legacy Word (.doc) and Excel (.xlsx) documents to plain text, and the checked opening of Word
// (.docx) packages. The engine reads the legacy formats and sets the caps; ZIP stays with the
// interface's own library.
import { unzipSync, zipSync } from "fflate";
import * as engine from "../../engine/office";

/** Text of a Word 97-2003 document; throws with the Turkish message when it cannot be read. */
export function docMetni(bytes: Uint8Array): string {
  const result = engine.docMetni(bytes);
  if (!result.ok) throw new Error(result.message);
  return result.text;
}

/** The entries of a ZIP package with the uncompressed sizes its directory declares; nothing inflated. */
function declaredEntries(bytes: Uint8Array): engine.ZipEntryInfo[] {
  const entries: engine.ZipEntryInfo[] = [];
  unzipSync(bytes, {
    filter: (file) => {
      entries.push({ name: file.name, size: file.originalSize });
      return false;
    },
  });
  return entries;
}

/**
 * Inflates only the chosen entries. fflate inflates each into a buffer of the size the directory
 * declares and never grows it, so an entry that lies about its size is cut there, not allowed to
 * swell; stored entries are copied as they are, so the real bytes are counted again.
 */
function inflateChosen(bytes: Uint8Array, selection: engine.PartsSelection): engine.XmlPart[] {
  const wanted = new Set(selection.names);
  const inflated = unzipSync(bytes, { filter: (file) => wanted.has(file.name) });
  const parts: engine.XmlPart[] = [];
  let total = 0;
  for (const name of selection.names) {
    const data = inflated[name];
    if (!data) continue;
    total += data.length;
    if (total > selection.limit) throw new Error(selection.tooLarge);
    parts.push({ name, data });
  }
  return parts;
}

/** Text of an Excel workbook; throws with the Turkish message when it is too large. */
export function xlsxMetni(bytes: Uint8Array): string {
  const selection = engine.xlsxParcalari(declaredEntries(bytes));
  if (!selection.ok) throw new Error(selection.message);
  return engine.xlsxMetni(inflateChosen(bytes, selection));
}

export const docxBozuk = "Word dosyası açılamadı (bozuk ya da eksik olabilir).";

/**
 * A Word package cut down to the XML parts the converter reads, each inflated within the cap the
 * engine sets from the declared sizes, and packed again without compression. The converter then
 * never meets a part that unpacks into more than the cap, nor the pictures and fonts it does not
 * need for text. Throws with the Turkish message.
 */
export function docxMetinPaketi(bytes: Uint8Array): Uint8Array {
  let entries: engine.ZipEntryInfo[];
  try {
    entries = declaredEntries(bytes);
  } catch {
    throw new Error(docxBozuk);
  }
  const selection = engine.docxParcalari(entries);
  if (!selection.ok) throw new Error(selection.message);
  let parts: engine.XmlPart[];
  try {
    parts = inflateChosen(bytes, selection);
  } catch (error) {
    throw new Error(error instanceof Error && error.message === selection.tooLarge ? selection.tooLarge : docxBozuk);
  }
  return zipSync(Object.fromEntries(parts.map((part) => [part.name, part.data])), { level: 0 });
}
