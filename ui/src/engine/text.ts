import { engineExports } from "./index";

interface TextExports {
  toLowerTr(text: string): string;
  toUpperTr(text: string): string;
  fold(text: string): string;
  utf16Length(text: string): number;
}

const text = () => engineExports<TextExports>();

export const toLowerTr = (value: string): string => text().toLowerTr(value);
export const toUpperTr = (value: string): string => text().toUpperTr(value);
/** Trim, Turkish lower case, Turkish marks stripped, runs of white space to one blank. */
export const fold = (value: string): string => text().fold(value);
export const utf16Length = (value: string): number => text().utf16Length(value);
