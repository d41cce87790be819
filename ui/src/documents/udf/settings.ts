// Settings of the UDF reader.
export interface UdfAyarlari {
  /** The most bytes a content.xml may inflate to; past it the file is refused. */
  azamiAcilmisBayt: number;
}

export const UDF_AYARLARI: UdfAyarlari = { azamiAcilmisBayt: 50 * 1024 * 1024 };
