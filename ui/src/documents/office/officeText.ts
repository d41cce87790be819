// Legacy Word (.doc) and Excel (.xlsx) documents to plain text. The engine reads both formats; this
// module only opens the .xlsx package, because ZIP stays with the interface's own library.
import { unzipSync } from "fflate";
import * as engine from "../../engine/office";

/** Text of a Word 97-2003 document; throws with the Turkish message when it cannot be read. */
export function docMetni(bytes: Uint8Array): string {
  const result = engine.docMetni(bytes);
  if (!result.ok) throw new Error(result.message);
  return result.text;
}

/** Text of an Excel workbook; throws with the Turkish message when it is too large. */
export function xlsxMetni(bytes: Uint8Array): string {
  // First pass: the central directory only, nothing inflated.
  const entries: engine.ZipEntryInfo[] = [];
  unzipSync(bytes, {
    filter: (file) => {
      entries.push({ name: file.name, size: file.originalSize });
      return false;
    },
  });
  const selection = engine.xlsxParcalari(entries);
  if (!selection.ok) throw new Error(selection.message);

  // Second pass: only the chosen entries. fflate inflates each into a buffer of the size the
  // directory declares and never grows it, so an entry that lies about its size is cut there, not
  // allowed to swell; stored entries are copied as they are, so the real bytes are counted again.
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
  return engine.xlsxMetni(parts);
}
