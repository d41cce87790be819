// A masking session for one server call: masks what goes out, restores what comes back and counts
// the replacements. With masking switched off every text, history and event passes unchanged.
import type { WireEvent } from "../../engine/conversation";
import type { Masker } from "../../engine/masking";

export type { WireEvent };

export interface MesajGecmisi {
  role: string;
  text: string;
}

/** An event handler wrapped by `sar`; `bosalt` hands on what is still held back when a stream ends without `done`. */
export type SarilmisIsleyici<E extends WireEvent = WireEvent> = ((event: E) => void) & { bosalt: () => void };

export interface MaskePaketi {
  gizle(text: string): string;
  /** Like `gizle`, but case numbers stay so that a search still finds them. */
  gizleSorgu(text: string): string;
  gizleOpt(text: string | null | undefined): string | undefined;
  gecmis<T extends MesajGecmisi>(list: readonly T[]): T[];
  sar<E extends WireEvent>(handler: (event: E) => void): SarilmisIsleyici<E>;
  geriCevir(text: string): string;
  derin<T>(value: T): T;
  /** Replacements made in this session. */
  adet(): number;
  readonly aktif: boolean;
}

export interface PaketKaynaklari {
  aktif: boolean;
  masker: () => Masker;
  /** A stream restorer holds the masker; `kapat` lets it go. */
  akisAc: () => { masker: Masker; kapat: () => void };
  /** Called at most once per turn of the event loop, after the first replacement of that turn. */
  senkron?: () => void;
}

export function maskePaketiKur(sources: PaketKaynaklari): MaskePaketi {
  const { aktif } = sources;
  let count = 0;
  let scheduled = false;

  const counted = (text: string, excluded?: readonly string[]): string => {
    const result = sources.masker().gizle(text, excluded);
    if (result.count > 0) {
      count += result.count;
      if (sources.senkron && !scheduled) {
        scheduled = true;
        setTimeout(() => {
          scheduled = false;
          sources.senkron?.();
        }, 0);
      }
    }
    return result.text;
  };

  const gizle = (text: string) => (aktif ? counted(text) : text);

  return {
    aktif,
    gizle,
    gizleSorgu: (text) => (aktif ? counted(text, ["DOSYA_NO"]) : text),
    gizleOpt: (text) => (text == null ? undefined : gizle(text)),
    gecmis: (list) => list.map((m) => ({ ...m, text: gizle(m.text) })),
    geriCevir: (text) => (aktif ? sources.masker().geriCevir(text) : text),
    derin: (value) => (aktif ? sources.masker().derin(value) : value),
    adet: () => (aktif ? count : 0),
    sar<E extends WireEvent>(handler: (event: E) => void): SarilmisIsleyici<E> {
      if (!aktif) return Object.assign((event: E) => handler(event), { bosalt: () => {} });
      let open: { restorer: ReturnType<Masker["akisCozucu"]>; kapat: () => void } | undefined;
      const close = () => {
        if (!open) return;
        open.restorer.birak();
        open.kapat();
        open = undefined;
      };
      const wrapped = (event: E) => {
        if (!open) {
          const held = sources.akisAc();
          open = { restorer: held.masker.akisCozucu(), kapat: held.kapat };
        }
        const out = open.restorer.besle(event) as E[];
        if (event.type === "done" || event.type === "error") close();
        for (const e of out) handler(e);
      };
      const bosalt = () => {
        if (!open) return;
        const out = open.restorer.bosalt() as E[];
        close();
        for (const e of out) handler(e);
      };
      return Object.assign(wrapped, { bosalt });
    },
  };
}
