// The version row of the settings screen (inside the desktop host only): the running version and a
// manual update check that offers a postponed version again.
import { useEffect, useState } from "react";
import { appVersion, isDesktopHost } from "../../bridge";
import { type UpdateStore, updateStore } from "./updateStore";

type RowState = "bosta" | "bakiyor" | "guncel" | "var" | "hata";

const statusText: Record<RowState, string> = {
  bosta: "Yeni sürümler açılışta otomatik aranır.",
  bakiyor: "Yeni sürümler açılışta otomatik aranır.",
  guncel: "Sürümünüz güncel.",
  var: "Yeni sürüm bulundu, sağ alttaki karttan güncelleyebilirsiniz.",
  hata: "Şu an kontrol edilemedi, internet bağlantınızı kontrol edip tekrar deneyin.",
};

export function VersionRow({ store = updateStore }: { store?: UpdateStore }) {
  const [version, setVersion] = useState<string | null>(null);
  const [state, setState] = useState<RowState>("bosta");
  useEffect(() => {
    if (!isDesktopHost()) return;
    appVersion().then(setVersion, () => setVersion(null));
  }, []);
  if (!isDesktopHost()) return null;

  const check = async () => {
    setState("bakiyor");
    const outcome = await store.check({ manual: true });
    setState(outcome === "var" ? "var" : outcome === "yok" ? "guncel" : "hata");
  };
  return (
    <div className="settings-row settings-row--version">
      <p>{version ? `Uygulama sürümü ${version}` : "Uygulama sürümü"}</p>
      <p className="settings-row__hint" role="status">
        {statusText[state]}
      </p>
      <button className="button" disabled={state === "bakiyor"} aria-busy={state === "bakiyor"} onClick={() => void check()}>
        {state === "bakiyor" ? <span className="spinner" aria-hidden="true" /> : null}
        Güncellemeleri kontrol et
      </button>
    </div>
  );
}
