// The masking engine: one `Masker` holds the mapping between personal values and placeholders
// such as `[MUVEKKIL_1]`; the interface loads its entries from the backend, sends the new ones back
// (`pendingEntries` / `applyClaims`), and masks and restores texts through it.
import type { WireEvent } from "./conversation";
import { engineExports } from "./index";

/** One mapping entry, as the backend table stores it. */
export interface MaskEntry {
  placeholder: string;
  category: string;
  n: number;
  value: string;
  value_key: string;
}

/** The backend's answer for one value key: the placeholder it holds. */
export interface MaskClaim {
  value_key: string;
  placeholder: string;
}

export interface MaskResult {
  text: string;
  /** Number of replacements made. */
  count: number;
}


interface NativeMasker {
  /** The masked UTF-8 bytes, a view valid until the masker's next call; `lastCount` gives its replacements. */
  maskText(utf8: Uint8Array, excludedJson: string): Uint8Array;
  lastCount(): number;
  restore(text: string): string;
  restoreDeep(valueJson: string): string;
  importEntries(entriesJson: string): void;
  entries(): string;
  pendingEntries(): string;
  applyClaims(rowsJson: string): void;
  setNames(client: string, opposingParty: string): void;
  learnName(name: string, category: string): string;
  delete(): void;
}

interface NativeStreamRestorer {
  feed(eventJson: string): string;
  flush(): string;
  delete(): void;
}

interface MaskingExports {
  Masker: new () => NativeMasker;
  MaskStreamRestorer: new (source: NativeMasker) => NativeStreamRestorer;
  harmonizeEnding(name: string, ending: string): string;
}

const engine = () => engineExports<MaskingExports>();
const utf8Encoder = new TextEncoder();
const utf8Decoder = new TextDecoder();

/** The category whose values stay in a search query, so that case numbers remain searchable. */
export const QUERY_EXCLUDED = ["DOSYA_NO"] as const;

export class Masker {
  readonly #native: NativeMasker;

  constructor() {
    this.#native = new (engine().Masker)();
  }

  /** Masks `text`; categories in `excluded` are left alone. */
  gizle(text: string, excluded: readonly string[] = []): MaskResult {
    // A document-length text crosses as bytes the browser encodes and decodes natively.
    const masked = utf8Decoder.decode(this.#native.maskText(utf8Encoder.encode(text), JSON.stringify(excluded)));
    return { text: masked, count: this.#native.lastCount() };
  }

  /** Masks a search query: everything but case numbers. */
  gizleSorgu(text: string): MaskResult {
    return this.gizle(text, QUERY_EXCLUDED);
  }

  /** Masks a text that may be missing. */
  gizleOpt(text: string | null | undefined): MaskResult | undefined {
    return text == null ? undefined : this.gizle(text);
  }

  /** Restores the placeholders of a text (bracketed or bare), re-harmonising case endings. */
  geriCevir(text: string): string {
    return this.#native.restore(text);
  }

  /** Restores every text inside a JSON-compatible value; keys are left as they are. */
  derin<T>(value: T): T {
    if (value === undefined) return value;
    return JSON.parse(this.#native.restoreDeep(JSON.stringify(value))) as T;
  }

  /** Loads entries kept elsewhere (the backend map); known placeholders are skipped. */
  yukle(entries: readonly MaskEntry[]): void {
    this.#native.importEntries(JSON.stringify(entries));
  }

  /** Every entry the masker knows. */
  kayitlar(): MaskEntry[] {
    return JSON.parse(this.#native.entries()) as MaskEntry[];
  }

  /** Entries made since they were last claimed at the backend, oldest first. */
  bekleyenler(): MaskEntry[] {
    return JSON.parse(this.#native.pendingEntries()) as MaskEntry[];
  }

  /** Applies the backend's claims: differing placeholders renumber the local entry. */
  talepleriUygula(claims: readonly MaskClaim[]): void {
    this.#native.applyClaims(JSON.stringify(claims));
  }

  /** The bound case file's parties: client under MUVEKKIL, opposing party under KARSI_TARAF. */
  adlariAyarla(muvekkil: string, karsiTaraf: string): void {
    this.#native.setNames(muvekkil, karsiTaraf);
  }

  /** Learns a person name under a person category; returns its placeholder or undefined. */
  adOgren(name: string, category: string): string | undefined {
    return this.#native.learnName(name, category) || undefined;
  }

  /** A restorer for one streamed answer; it holds back a half-received placeholder. */
  akisCozucu(): StreamRestorer {
    return new StreamRestorer(new (engine().MaskStreamRestorer)(this.#native));
  }

  /** Frees the engine-side object; the masker must not be used afterwards. */
  birak(): void {
    this.#native.delete();
  }
}

export class StreamRestorer {
  readonly #native: NativeStreamRestorer;

  constructor(native: NativeStreamRestorer) {
    this.#native = native;
  }

  /** The events to hand on for one received event (a flush comes before `done`/`error`). */
  besle(event: WireEvent): WireEvent[] {
    return JSON.parse(this.#native.feed(JSON.stringify(event))) as WireEvent[];
  }

  /** Whatever is still held back, as events of their types. */
  bosalt(): WireEvent[] {
    return JSON.parse(this.#native.flush()) as WireEvent[];
  }

  birak(): void {
    this.#native.delete();
  }
}

/** Rebuilds a case ending after a name by Turkish vowel harmony. */
export const harmonizeEnding = (name: string, ending: string): string => engine().harmonizeEnding(name, ending);
