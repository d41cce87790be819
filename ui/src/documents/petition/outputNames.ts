// Names of a draft's files and print title: "dilekce" or "sozlesme", the version when there is one.
export type TaslakTuru = "dilekce" | "sozlesme";

export const taslakDosyaAdi = (tur: TaslakTuru, version: number, uzanti: "docx" | "udf"): string =>
  `${tur === "sozlesme" ? "sozlesme" : "dilekce"}${version > 0 ? `-v${version}` : ""}.${uzanti}`;

export const yazdirmaBasligi = (tur: TaslakTuru, version: number): string =>
  `${tur === "sozlesme" ? "Sözleşme" : "Dilekçe"}${version > 0 ? ` v${version}` : ""}`;
