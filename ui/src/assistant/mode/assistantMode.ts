// Whether the backend writes answers with a language model or gives a digest of the sources it
// found. Asked once per sign-in; a failed answer is asked again next time.
import { useEffect, useState } from "react";
import { backend } from "../../core/backend/client";

export type AssistantMode = "model" | "digest";

let pending: Promise<AssistantMode | null> | null = null;

function askMode(): Promise<AssistantMode | null> {
  pending ??= backend.functions.invoke("morun-asistan-durumu", { body: {} }).then(({ data, error }) => {
    if (error || typeof data?.dilModeli !== "boolean") {
      pending = null;
      return null;
    }
    return data.dilModeli ? "model" : "digest";
  });
  return pending;
}

/** undefined while asking, null when the backend could not tell. */
export function useAssistantMode(): AssistantMode | null | undefined {
  const [mode, setMode] = useState<AssistantMode | null | undefined>(undefined);
  useEffect(() => {
    let live = true;
    void askMode().then((m) => live && setMode(m));
    return () => {
      live = false;
    };
  }, []);
  return mode;
}

export const assistantModeTexts: Record<AssistantMode, string> = {
  model:
    "Sunucuda bir dil modeli bağlı: sorularınız, bulunan kanun maddeleri ve kararlara dayanılarak yazılı olarak cevaplanır; cevaplar yalnızca verilen kaynaklara atıf yapar.",
  digest:
    "Sunucuda dil modeli ayarlı değil: sorularınıza yazılı cevap yerine, sorunuzla en ilgili kanun maddeleri ve kararlardan oluşan bir kaynak özeti gelir. Maddeler ve kararlar tek tıkla açılır.",
};
