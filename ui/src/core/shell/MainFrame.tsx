// The signed-in frame: sidebar, the one current view, the settings overlay and the small global
// services (first-run notice, greeting banner, feedback prompt).
import { Suspense, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { local } from "../../data/storage";
import { onWindowEvent } from "../windowEvents";
import { Workspace } from "../../assistant/workspace/Workspace";
import { useConversationLists } from "../../assistant/conversations/useConversationLists";
import { openDecisionPage } from "../../assistant/caselaw/openDecision";
import { savedDecisionsOwner, toggleStar, useSavedDecisions } from "../../assistant/caselaw/useSavedDecisions";
import { openStatutePage } from "../../assistant/legislation/openStatute";
import { savedStatutesOwner, toggleStatuteStar, useSavedStatutes } from "../../assistant/legislation/useSavedStatutes";
import { refreshLegalDataFromBackend } from "../../practice/legalData/backendTables";
import { maskeHaritasiniYukle } from "../masking";
import { allCalculatorsInMaintenance } from "../../practice/calculators/maintenance";
import { SettingsOverlay } from "../../settings/SettingsOverlay";
import { isDesktopHost, openInSystemBrowser } from "../hostAccess";
import { logPageView, runAppStartTelemetry } from "../session/appStart";
import { CentredSpinner } from "../ui/Spinner";
import { FeedbackPrompt } from "./FeedbackPrompt";
import { FirstRunNotice } from "./FirstRunNotice";
import { syncHistory, type HistorySync } from "./history";
import { screens } from "./screens";
import { requestCaseOpen } from "../../practice/caseFiles/openCase";
import { countCaseFiles } from "../../practice/caseFiles/caseFilesApi";
import { Sidebar, type SidebarActions } from "./Sidebar";
import { emptySidebarData, type SavedEntry, type SidebarData } from "./sidebarData";
import { confirm } from "../ui/confirm";
import { siteOrigin } from "./siteOrigin";
import { SpecialDayBanner } from "./SpecialDayBanner";
import { useNarrowScreen } from "./useNarrowScreen";
import { keys, readInitialState, type Mode, type SavedSection, type View } from "./views";

export function MainFrame() {
  const narrow = useNarrowScreen();
  const initial = useMemo(() => readInitialState(window.location.hash, narrow), []); // eslint-disable-line react-hooks/exhaustive-deps
  const [view, setViewRaw] = useState<View>(initial.view);
  const [mode, setMode] = useState<Mode>(initial.mode);
  const [savedSection, setSavedSection] = useState<SavedSection>(initial.savedSection);
  const [expanded, setExpandedRaw] = useState(initial.sidebarExpanded);
  const [phase, setPhase] = useState<"empty" | "busy">("empty");
  const [settings, setSettings] = useState<{ section?: string } | null>(null);
  const [workspaceKey, setWorkspaceKey] = useState(0);
  const [prefill, setPrefill] = useState("");
  const [activeConversation, setActiveConversation] = useState<string | null>(null);
  const conversationLists = useConversationLists();
  const savedDecisions = useSavedDecisions();
  const [caseFileCount, setCaseFileCount] = useState(0);
  const savedStatutes = useSavedStatutes();
  const data = useMemo<SidebarData>(
    () => ({
      ...emptySidebarData,
      ...conversationLists.lists,
      caseFileCount,
      saved: [
        ...savedDecisions.map((row) => ({
          id: row.decision_id,
          title: row.decision.title || [row.decision.chamber, row.decision.case_number].filter(Boolean).join(" "),
          section: "kararlar" as const,
          fromColleague: row.visibility === "org" && row.user_id !== "" && row.user_id !== savedDecisionsOwner(),
        })),
        ...savedStatutes.flatMap((row) =>
          row.statutes
            ? [{
                id: row.statute_id,
                title: `${row.statutes.law_code} m. ${row.statutes.article_number}${row.statutes.title ? ` · ${row.statutes.title}` : ""}`,
                section: "mevzuat" as const,
                fromColleague: row.visibility === "org" && row.user_id !== "" && row.user_id !== savedStatutesOwner(),
              }]
            : [],
        ),
        ...conversationLists.lists.savedComparisons,
      ],
    }),
    [conversationLists.lists, savedDecisions, savedStatutes, caseFileCount],
  );
  // A stored comparison is open: the workspace shows it without changing the remembered mode.
  const [comparisonOpen, setComparisonOpen] = useState(false);
  const viewRef = useRef(view);
  const history = useRef<HistorySync | null>(null);

  const setExpanded = useCallback(
    (next: boolean) => {
      setExpandedRaw(next);
      if (!narrow) local.set(keys.sidebarExpanded, next ? "1" : "0");
    },
    [narrow],
  );
  const collapseOnNarrow = useCallback(() => narrow && setExpandedRaw(false), [narrow]);

  const setView = useCallback(
    (next: View) => {
      const previous = viewRef.current;
      viewRef.current = next;
      setViewRaw(next);
      if (next !== "workspace") setPhase("empty");
      if (next !== "admin") local.set(keys.view, next);
      history.current?.viewChanged(previous, next);
      collapseOnNarrow();
    },
    [collapseOnNarrow],
  );

  const newConversation = useCallback(
    (text = "", nextMode?: Mode) => {
      setActiveConversation(null);
      setComparisonOpen(false);
      setPrefill(text);
      if (nextMode) setMode(nextMode);
      setView("workspace");
      setPhase("empty");
      setWorkspaceKey((k) => k + 1);
    },
    [setView],
  );

  // Start of the frame: telemetry, settings requested in the address, history and window events.
  useEffect(() => {
    // One line in the page's console: the desktop window's diagnostics watch for it.
    console.info("[App] çerçeve açıldı");
    void runAppStartTelemetry();
    void refreshLegalDataFromBackend();
    void maskeHaritasiniYukle();
    const query = new URLSearchParams(window.location.search);
    const section = query.get("ayarlar");
    if (section !== null && /^[a-zçğıöşü]+$/.test(section)) {
      query.delete("ayarlar");
      const rest = query.toString();
      window.history.replaceState(window.history.state, "", window.location.pathname + (rest ? `?${rest}` : "") + window.location.hash);
      setSettings({ section });
    }
    history.current = syncHistory(() => {
      const previous = viewRef.current;
      viewRef.current = "workspace";
      setViewRaw("workspace");
      if (previous !== "admin") local.set(keys.view, "workspace");
    });
    const offs = [
      onWindowEvent("doravek:open-settings", (detail) => setSettings({ section: typeof detail.section === "string" ? detail.section : undefined })),
      onWindowEvent("doravek:dosya-ac", (detail) => {
        requestCaseOpen(detail.id);
        setView("caseFiles");
      }),
      onWindowEvent("doravek:dilekce-baslat", (detail) => newConversation(String(detail.talimat ?? ""), "dilekce")),
      onWindowEvent("doravek:sohbet-baslat", (detail) => newConversation(String(detail.talimat ?? ""), "sohbet")),
      onWindowEvent("doravek:kapak-ac", () => setView("calculators")),
      onWindowEvent("doravek:uyap-ac", () => setView("uyap")),
      onWindowEvent("doravek:karar-sayfasi", () => setView("kararSayfasi")),
      onWindowEvent("doravek:mevzuat-degisiklikleri", () => setView("mevzuat")),
      onWindowEvent("doravek:mevzuat-sayfasi", () => setView("mevzuatSayfasi")),
    ];
    const onWorkerMessage = (event: MessageEvent) => {
      const message = event.data as { source?: string; type?: string; url?: string } | null;
      if (message?.source !== "doravek-sw" || message.type !== "git" || !message.url) return;
      const hash = new URL(message.url, window.location.href).hash;
      if (hash === "#uyap") setView("uyap");
      else if (hash === "#takvim") setView("calendar");
    };
    navigator.serviceWorker?.addEventListener("message", onWorkerMessage);
    return () => {
      offs.forEach((off) => off());
      navigator.serviceWorker?.removeEventListener("message", onWorkerMessage);
      history.current?.dispose();
    };
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  // The sidebar's count follows the list whenever the lawyer moves between screens.
  useEffect(() => {
    const count = () => void countCaseFiles().then(setCaseFileCount, () => undefined);
    count();
    return onWindowEvent("doravek:dosyalar-degisti", count);
  }, [view]);

  useEffect(() => {
    logPageView(settings ? "settings" : view === "workspace" ? `workspace/${mode}` : view);
  }, [view, mode, settings]);

  // A conversation on screen (an answer running, or one read) takes the room: the sidebar folds to
  // the rail; an empty workspace gives it back.
  const reportWorkspacePhase = useCallback((busy: boolean) => setPhase(busy ? "busy" : "empty"), []);
  useEffect(() => {
    if (phase === "busy") setExpandedRaw(false);
    else if (!narrow) setExpandedRaw(local.get(keys.sidebarExpanded) !== "0");
  }, [phase, narrow]);

  const changeMode = (next: Mode) => {
    setComparisonOpen(false);
    setMode(next);
    if (next !== "karsilastir") local.set(keys.lastMode, next);
  };

  const afterSignOut = () => {
    local.set(keys.view, "workspace");
    if (isDesktopHost()) window.location.reload();
    else window.location.href = `${siteOrigin()}/?signout=1`;
  };

  const removeSavedComparison = async (entry: SavedEntry) => {
    const sure = await confirm({
      title: "Karşılaştırma silinsin mi?",
      description: `"${entry.title}" Son silinenler'e taşınacak. İsterseniz oradan geri yükleyebilirsiniz.`,
      confirmLabel: "Sil",
      tone: "danger",
    });
    if (!sure) return;
    if (entry.id === activeConversation) newConversation();
    void conversationLists.remove(entry.id);
  };

  const actions: SidebarActions = {
    newConversation: () => newConversation(),
    openConversation: (entry) => {
      setActiveConversation(entry.id);
      setPrefill("");
      if (entry.mode !== "karsilastir") changeMode(entry.mode);
      else setComparisonOpen(true);
      setView("workspace");
      setWorkspaceKey((k) => k + 1);
    },
    deleteConversation: (entry) => {
      if (entry.id === activeConversation) newConversation();
      void conversationLists.remove(entry.id);
    },
    restoreConversation: (entry) => void conversationLists.restore(entry.id),
    purgeConversation: (entry) => void conversationLists.purge(entry.id),
    setView,
    openSavedSection: (section) => {
      setSavedSection(section);
      local.set(keys.savedSection, section);
      setView("saved");
    },
    openSettings: () => {
      setSettings({});
      collapseOnNarrow();
    },
    setExpanded,
    openSavedEntry: (entry) => {
      if (entry.section === "karsilastirmalar") actions.openConversation({ id: entry.id, title: entry.title, mode: "karsilastir", updatedAt: "" });
      const row = savedDecisions.find((r) => r.decision_id === entry.id);
      if (entry.section === "kararlar" && row) openDecisionPage(row.decision);
      const star = savedStatutes.find((r) => r.statute_id === entry.id)?.statutes;
      if (entry.section === "mevzuat" && star) openStatutePage({ lawCode: star.law_code, article: star.article_number });
    },
    removeSavedEntry: (entry) => {
      if (entry.section === "karsilastirmalar") void removeSavedComparison(entry);
      const row = savedDecisions.find((r) => r.decision_id === entry.id);
      if (entry.section === "kararlar" && row) void toggleStar(row.decision);
      const star = savedStatutes.find((r) => r.statute_id === entry.id)?.statutes;
      if (entry.section === "mevzuat" && star) void toggleStatuteStar(star);
    },
    calculatorsInMaintenance: allCalculatorsInMaintenance(),
  };

  if (view === "admin") {
    const Admin = screens.admin!;
    return (
      <Suspense fallback={<CentredSpinner />}>
        <Admin onBackToWorkspace={() => setView("workspace")} />
      </Suspense>
    );
  }

  const Screen = view === "workspace" ? null : screens[view];
  return (
    <div className={`frame${narrow ? " frame--narrow" : ""}${expanded ? " frame--expanded" : ""}`} data-testid="app-root" data-view={view}>
      {narrow && expanded && <div className="frame__scrim" onClick={() => setExpandedRaw(false)} />}
      <Sidebar
        expanded={expanded}
        narrow={narrow}
        floating={phase === "busy"}
        view={view}
        activeConversationId={activeConversation}
        data={data}
        actions={actions}
      />
      <main className="frame__main">
        <SpecialDayBanner />
        {Screen ? (
          <Suspense fallback={<CentredSpinner />}>
            <Screen key={`${view}:${savedSection}`} onBackToWorkspace={() => setView("workspace")} />
          </Suspense>
        ) : (
          <Workspace
            key={workspaceKey}
            mode={comparisonOpen ? "karsilastir" : mode}
            onModeChange={changeMode}
            initialText={prefill}
            conversationId={activeConversation}
            onConversationCreated={setActiveConversation}
            onListsChanged={conversationLists.refresh}
            onBusyChange={reportWorkspacePhase}
          />
        )}
      </main>
      {settings && <SettingsOverlay section={settings.section} onClose={() => setSettings(null)} afterSignOut={afterSignOut} />}
      <FirstRunNotice onOpenText={(which) => void openInSystemBrowser(`${siteOrigin()}/${which}`)} />
      <FeedbackPrompt />
    </div>
  );
}
