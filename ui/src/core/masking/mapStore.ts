// The user's masking map: one engine masker per signed-in user, loaded from the backend table
// `pii_map` and synchronised back through `pii_map_claim`, so that every device and conversation
// uses the same placeholder for the same value.
import type { SupabaseClient } from "@supabase/supabase-js";
import { Masker, type MaskClaim, type MaskEntry } from "../../engine/masking";
import type { KayitliKullanici } from "./preference";

/** Row cap of one map load. */
export const HARITA_SATIR_SINIRI = 5000;

export interface TarafAdlari {
  muvekkil?: string | null;
  karsiTaraf?: string | null;
}

export interface HaritaKaynaklari {
  /** The backend client; asked for only when the map is loaded or synchronised. */
  backend: () => SupabaseClient | Promise<SupabaseClient>;
  /** The signed-in user, read without a network call. */
  kullanici: () => KayitliKullanici | undefined;
  log?: (message: string, detail?: unknown) => void;
}

// A masker is freed only when it has been replaced and no stream restorer still reads from it.
interface Slot {
  userId: string;
  masker: Masker;
  openStreams: number;
  retired: boolean;
  load?: Promise<void>;
}

export class MaskeHaritasi {
  readonly #sources: HaritaKaynaklari;
  #slot: Slot | undefined;
  #sync: Promise<void> | undefined;

  constructor(sources: HaritaKaynaklari) {
    this.#sources = sources;
  }

  /** The masker of the current user; a change of user starts from an empty map. */
  masker(): Masker {
    return this.#current().masker;
  }

  /** Marks a stream restorer open on the current masker; the returned call closes it. */
  akisAc(): { masker: Masker; kapat: () => void } {
    const slot = this.#current();
    slot.openStreams += 1;
    let closed = false;
    return {
      masker: slot.masker,
      kapat: () => {
        if (closed) return;
        closed = true;
        slot.openStreams -= 1;
        this.#freeIfUnused(slot);
      },
    };
  }

  /** Loads the map once per user id; repeated calls share the load, a failed load is tried again. */
  yukle(): Promise<void> {
    const slot = this.#current();
    if (!slot.userId) return Promise.resolve();
    slot.load ??= this.#load(slot);
    return slot.load;
  }

  /**
   * Claims the entries not yet held by the backend. One runs at a time: a call made meanwhile
   * returns at once and its entries wait for the next one. Failed entries stay pending.
   */
  senkron(): Promise<void> {
    if (this.#sync) return Promise.resolve();
    const run = this.#claim().finally(() => {
      this.#sync = undefined;
    });
    this.#sync = run;
    return run;
  }

  /** Binds the parties of a case file: the client under MUVEKKIL, the other side under KARSI_TARAF. */
  async adlariAyarla(adlar: TarafAdlari): Promise<void> {
    await this.yukle();
    this.masker().adlariAyarla((adlar.muvekkil ?? "").trim(), (adlar.karsiTaraf ?? "").trim());
    await this.senkron();
  }

  /** The text as it will be sent, after the map is loaded and the names learned. */
  async onizleme(text: string, adlar?: TarafAdlari): Promise<string> {
    await this.yukle();
    if (adlar) this.masker().adlariAyarla((adlar.muvekkil ?? "").trim(), (adlar.karsiTaraf ?? "").trim());
    const masked = this.masker().gizle(text).text;
    await this.senkron();
    return masked;
  }

  #log(message: string, detail?: unknown) {
    (this.#sources.log ?? console.warn)(message, detail);
  }

  #current(): Slot {
    const userId = this.#sources.kullanici()?.id ?? "";
    if (this.#slot && this.#slot.userId === userId) return this.#slot;
    const previous = this.#slot;
    this.#slot = { userId, masker: new Masker(), openStreams: 0, retired: false };
    if (previous) {
      previous.retired = true;
      this.#freeIfUnused(previous);
    }
    return this.#slot;
  }

  #freeIfUnused(slot: Slot) {
    if (slot.retired && slot.openStreams === 0) slot.masker.birak();
  }

  async #load(slot: Slot): Promise<void> {
    try {
      const client = await this.#sources.backend();
      const { data, error } = await client
        .from("pii_map")
        .select("placeholder, category, n, value, value_key")
        .order("created_at", { ascending: true })
        .limit(HARITA_SATIR_SINIRI);
      if (error) throw error;
      if (!slot.retired) slot.masker.yukle((data ?? []) as MaskEntry[]);
    } catch (error) {
      slot.load = undefined;
      this.#log("[pii] eşleme tablosu yüklenemedi", messageOf(error));
    }
  }

  async #claim(): Promise<void> {
    const slot = this.#current();
    if (!slot.userId) return;
    await this.yukle();
    if (slot.retired) return;
    const pending = slot.masker.bekleyenler();
    if (pending.length === 0) return;
    try {
      const client = await this.#sources.backend();
      const { data, error } = await client.rpc("pii_map_claim", {
        p_user: slot.userId,
        p_entries: pending.map(({ category, value, value_key, placeholder }) => ({ category, value, value_key, placeholder })),
      });
      if (error) throw error;
      if (!slot.retired) slot.masker.talepleriUygula((data ?? []) as MaskClaim[]);
    } catch (error) {
      this.#log("[pii] eşleme senkronu başarısız", messageOf(error));
    }
  }
}

function messageOf(error: unknown): string {
  if (error && typeof error === "object" && "message" in error) return String((error as { message: unknown }).message);
  return String(error);
}
