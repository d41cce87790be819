import { engineModule } from "./index";

export const toLowerTr = (text: string): string => engineModule().toLowerTr(text);
export const toUpperTr = (text: string): string => engineModule().toUpperTr(text);
/** Trim, Turkish lower case, Turkish marks stripped, runs of white space to one blank. */
export const fold = (text: string): string => engineModule().fold(text);
export const utf16Length = (text: string): number => engineModule().utf16Length(text);
