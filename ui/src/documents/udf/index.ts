// The UDF document format: container, writer, readers and the petition layout model. Load this
// module on first use (dynamic import): it brings the ZIP library with it.
export { extractUdfText, readUdfContentXml, buildUdfBytes, UdfHatasi, UDF_HATALARI } from "./container";
export { buildUdfBlob, exportDraftAsUdf, dilekceDosyaAdi, boyutSinifi } from "./export";
export { UDF_AYARLARI, type UdfAyarlari } from "./settings";
export {
  parseXml,
  child,
  num,
  udfXmlToText,
  renderUdfXml,
  numberMarker,
  toRoman,
  toAlpha,
  argbHex,
  BULLET,
  satirlaraAyir,
  SATIR_STILI,
  buildUdfContentXml,
  cmToPt,
  cmToTwip,
  ptToTwip,
  type XmlNode,
  type Satir,
  type SatirTuru,
  type SatirStili,
} from "../../engine/udf";
