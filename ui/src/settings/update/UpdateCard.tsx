// The update card: inside the desktop host only, part of the root view. It checks 8 seconds after
// start and every 6 hours, offers a newer version, downloads and installs it with progress.
import { useCallback, useEffect, useRef, useState } from "react";
import type { DownloadEvent } from "../../bridge";
import { downloadAndInstallUpdate, isDesktopHost, restartApp } from "../../bridge";
import { config } from "../../core/config";
import { type CardState, type UpdateStore, cardAfterNotify, downloadPercent, updateStore } from "./updateStore";
import "./update.css";

const firstCheckMs = 8_000;
const everyMs = 6 * 60 * 60 * 1000;

export function UpdateCard({ store = updateStore }: { store?: UpdateStore }) {
  const [state, setState] = useState<CardState>("yok");
  const [version, setVersion] = useState<string | null>(null);
  const [percent, setPercent] = useState<number | null>(null);
  const [error, setError] = useState<string | null>(null);
  const stateRef = useRef(state);
  stateRef.current = state;

  useEffect(() => {
    const onNotify = () => {
      const next = cardAfterNotify(stateRef.current, version, store.current(), store.postponed());
      setState(next.state);
      setVersion(next.version);
    };
    return store.subscribe(onNotify);
  }, [store, version]);

  useEffect(() => {
    if (!isDesktopHost()) return;
    let every: ReturnType<typeof setInterval> | undefined;
    const first = setTimeout(() => {
      void store.check();
      every = setInterval(() => void store.check(), everyMs);
    }, firstCheckMs);
    return () => {
      clearTimeout(first);
      if (every) clearInterval(every);
    };
  }, [store]);

  const install = useCallback(async () => {
    const update = store.current();
    if (!update) return;
    setState("iniyor");
    setError(null);
    setPercent(null);
    let contentLength = 0;
    let received = 0;
    try {
      await downloadAndInstallUpdate(update.rid, (event: DownloadEvent) => {
        if (event.event === "Started") contentLength = event.data.contentLength ?? 0;
        else if (event.event === "Progress") {
          received += event.data.chunkLength;
          setPercent(downloadPercent(received, contentLength));
        }
      });
      await restartApp();
    } catch (failure) {
      console.warn("[guncelleme] kurulamadı");
      setError(failure instanceof Error ? failure.message : String(failure));
      setState("hata");
    }
  }, [store]);

  const later = useCallback(() => {
    if (version) store.postpone(version);
    setState("yok");
  }, [store, version]);

  if (!isDesktopHost() || state === "yok") return null;
  const domain = new URL(config.webOrigin).host;
  return (
    <section className="update-card" role="status" data-state={state}>
      {state === "iniyor" ? (
        <>
          <p className="update-card__title">Güncelleme indiriliyor</p>
          <p className="update-card__percent">{percent === null ? "" : `%${percent}`}</p>
          <div
            className={percent === null ? "update-card__bar update-card__bar--pulse" : "update-card__bar"}
            role="progressbar"
            aria-label="Güncelleme indirme durumu"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={percent ?? undefined}
          >
            <span style={{ width: `${percent ?? 100}%` }} />
          </div>
          <p>Bitince uygulama kendiliğinden yeniden açılır.</p>
        </>
      ) : (
        <>
          <p className="update-card__title">{`Yeni sürüm hazır (${version})`}</p>
          {state === "hazir" ? (
            <p>Güncelleyince uygulama kısa süreliğine yeniden başlar. Açık çalışmanız kaydedilir.</p>
          ) : (
            <p className="update-card__error">
              {`Güncelleme kurulamadı. Birazdan tekrar deneyin ya da yeni sürümü ${domain} üzerinden indirin.`}
              {error ? <span className="update-card__detail"> {error}</span> : null}
            </p>
          )}
          <div className="update-card__actions">
            <button className="button button--primary" onClick={() => void install()}>
              {state === "hazir" ? "Şimdi güncelle" : "Tekrar dene"}
            </button>
            <button className="button" onClick={later}>
              Sonra
            </button>
          </div>
        </>
      )}
    </section>
  );
}
