// Opening a petition file for editing: its text cleaned for the editor and a title from its name.
import { loadEngine } from "../../engine";
import { cleanPetitionText, decodeTextFile, petitionReader, petitionTitle } from "../../engine/intake";
import { docxRawText, extractFile } from "./extract";
import { type IntakeFile, fileBytes } from "./file";
import { HATA, IntakeError, VARSAYILAN_AZAMI_BOYUT } from "./messages";

/** Accept list of the petition file picker. */
export const DILEKCE_AC_KABUL = ".udf,.docx,.doc,.pdf,.txt";

export interface DilekceDosyasi {
  ad: string;
  metin: string;
  /** The text was cut (or, for a PDF, intake cut it). */
  kirpildi: boolean;
}

export async function dilekceDosyasiniOku(file: IntakeFile): Promise<DilekceDosyasi> {
  await loadEngine();
  const reader = petitionReader(file.name);
  if (!reader) throw new IntakeError(HATA.dilekceTuru);
  if (file.size > VARSAYILAN_AZAMI_BOYUT) throw new IntakeError(HATA.cokBuyuk(VARSAYILAN_AZAMI_BOYUT));
  let raw: string;
  let cutAtIntake = false;
  switch (reader) {
    case "pdf": {
      const read = await extractFile(file, { maxOcrPages: 20, maxSize: VARSAYILAN_AZAMI_BOYUT });
      raw = read.text;
      cutAtIntake = read.truncated;
      break;
    }
    case "udf":
      raw = (await import("../udf/container")).extractUdfText(await fileBytes(file));
      break;
    case "docx":
      raw = await docxRawText(await fileBytes(file));
      break;
    case "doc":
      raw = (await import("../office/officeText")).docMetni(await fileBytes(file));
      break;
    default:
      raw = decodeTextFile(await fileBytes(file));
  }
  const cleaned = cleanPetitionText(raw);
  if (!cleaned.readable) throw new IntakeError(HATA.dilekceOkunamadi);
  return { ad: petitionTitle(file.name), metin: cleaned.text, kirpildi: cleaned.cut || cutAtIntake };
}
