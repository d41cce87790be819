// Document intake for the rest of the interface. Load this module on first use (dynamic import):
// the readers behind it load their libraries only when a file of their kind arrives.
export {
  extractFile,
  extractPdf,
  extractDocx,
  extractOffice,
  extractUdf,
  extractImage,
  extractTif,
  extractText,
  extractOther,
  type ExtractOptions,
  type IntakeFile,
} from "./extract";
export { dilekceDosyasiniOku, DILEKCE_AC_KABUL, type DilekceDosyasi } from "./petition";
export { addFilesToSet, markSent, type AddResult } from "./attachmentSet";
export { setOcrDispatcher, progressText, type OcrDispatcher, type IntakeProgress } from "./ocr";
export { HATA, IntakeError, DOKUMAN_OKUNUYOR } from "./messages";
export {
  fileKindFromName,
  mimeFromName,
  withAttachmentContext,
  joinAttachmentTexts,
  perMessageMaximum,
  type DocumentText,
  type DocumentKind,
  type FileKind,
  type WorkspaceMode,
} from "../../engine/intake";
export { loadEngine } from "../../engine";
export { AttachmentTray, type AttachmentTrayProps } from "./AttachmentTray";
export { COMPOSER_KABUL, chipDetail, counterText, attachHint } from "./attachmentView";
