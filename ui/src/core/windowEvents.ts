// The window events screens send one another, as one closed list: each name with the detail it
// carries. Screens emit and listen only through these helpers, so a misspelt name or a detail of the
// wrong shape fails to compile rather than silently reaching nobody. Any script of the page could
// dispatch an event of the same name, so listeners still check the fields they read.

export interface WindowEventDetails {
  /** Open the settings overlay, optionally at a section. */
  "doravek:open-settings": { section?: string };
  /** Open the case files (at one file when `id` is given). */
  "doravek:dosya-ac": { id?: string };
  /** A case file was made, archived or deleted: the sidebar counts again. */
  "doravek:dosyalar-degisti": Record<string, never>;
  /** Start a petition with an instruction, optionally for a case file. */
  "doravek:dilekce-baslat": { talimat?: string; caseFileId?: string };
  /** Start a conversation with an instruction. */
  "doravek:sohbet-baslat": { talimat?: string };
  /** Open the enforcement-file cover account of the calculators. */
  "doravek:kapak-ac": Record<string, never>;
  /** Open the UYAP mirror screen. */
  "doravek:uyap-ac": Record<string, never>;
  /** Show the full page of the decision `openDecisionPage` chose. */
  "doravek:karar-sayfasi": { id: string };
  /** Show the full page of the article `openStatutePage` chose. */
  "doravek:mevzuat-sayfasi": { lawCode: string; article: string };
  /** Open the Official Gazette alerts ("Mevzuat değişiklikleri"). */
  "doravek:mevzuat-degisiklikleri": Record<string, never>;
  /** A batch of the UYAP mirror was stored; screens showing it reload. */
  "doravek:uyap-ayna": Record<string, never>;
  /** The calendar changed (an answer added an entry); calendar views reload. */
  "doravek:takvim-yenile": Record<string, never>;
}

export type WindowEventName = keyof WindowEventDetails;

type DetailArgs<N extends WindowEventName> = WindowEventDetails[N] extends Record<string, never> ? [] : [WindowEventDetails[N]];

export function emitWindowEvent<N extends WindowEventName>(name: N, ...detail: DetailArgs<N>): void {
  window.dispatchEvent(new CustomEvent(name, { detail: detail[0] ?? {} }));
}

/** Listens until the returned function is called. A detail that is not an object arrives empty. */
export function onWindowEvent<N extends WindowEventName>(name: N, handler: (detail: Partial<WindowEventDetails[N]>) => void): () => void {
  const listener = (event: Event) => {
    const detail: unknown = (event as CustomEvent).detail;
    handler((detail && typeof detail === "object" ? detail : {}) as Partial<WindowEventDetails[N]>);
  };
  window.addEventListener(name, listener);
  return () => window.removeEventListener(name, listener);
}
