import { useState } from "react";
import { confirm } from "../ui/confirm";
import { Icon, type IconName } from "./icons";
import { relativeTime } from "./relativeTime";
import {
  emptySectionText,
  filterByTitle,
  panelSearchPlaceholder,
  removeLabel,
  type ConversationEntry,
  type Panel,
  type SavedEntry,
  type SidebarData,
} from "./sidebarData";
import { modeLabels, railBadge, savedSectionLabels, sidebarCount, type SavedSection, type View } from "./views";

export interface SidebarActions {
  newConversation(): void;
  openConversation(entry: ConversationEntry): void;
  deleteConversation(entry: ConversationEntry): void;
  restoreConversation(entry: ConversationEntry): void;
  purgeConversation(entry: ConversationEntry): void;
  setView(view: View): void;
  openSavedSection(section: SavedSection): void;
  openSavedEntry?(entry: SavedEntry): void;
  removeSavedEntry?(entry: SavedEntry): void;
  openSettings(): void;
  setExpanded(expanded: boolean): void;
  calculatorsInMaintenance: boolean;
}

interface SidebarProps {
  expanded: boolean;
  narrow: boolean;
  floating: boolean;
  view: View;
  activeConversationId: string | null;
  data: SidebarData;
  actions: SidebarActions;
}

const conversationTitle = (entry: ConversationEntry) => entry.title || "Yeni sohbet";

function Entry(props: { icon: IconName; label: string; count?: number; active?: boolean; disabled?: boolean; tag?: string; title?: string; onClick: () => void }) {
  return (
    <button
      className={`side-entry${props.active ? " side-entry--active" : ""}`}
      onClick={props.onClick}
      disabled={props.disabled}
      title={props.title}
    >
      <Icon name={props.icon} />
      <span className="side-entry__label">{props.label}</span>
      {props.tag && <span className="side-entry__tag">{props.tag}</span>}
      {props.count !== undefined && <span className="side-entry__count">{sidebarCount(props.count)}</span>}
    </button>
  );
}

function RailButton(props: { icon: IconName; tooltip: string; badge?: number; active?: boolean; disabled?: boolean; onClick: () => void }) {
  return (
    <button
      className={`rail-button${props.active ? " rail-button--active" : ""}`}
      title={props.tooltip}
      aria-label={props.tooltip}
      onClick={props.onClick}
      disabled={props.disabled}
    >
      <Icon name={props.icon} />
      {!!props.badge && <span className="rail-button__badge">{railBadge(props.badge)}</span>}
    </button>
  );
}

export function Sidebar({ expanded, narrow, floating, view, activeConversationId, data, actions }: SidebarProps) {
  const [panel, setPanel] = useState<Panel | null>(null);
  const [query, setQuery] = useState("");
  const savedTotal = data.saved.length;
  const deletedShown = Math.max(data.deletedCount, data.deleted.length);
  const openPanel = (next: Panel) => {
    setPanel(next);
    setQuery("");
    if (!expanded) actions.setExpanded(true);
  };

  if (!expanded) {
    return (
      <nav className={`sidebar sidebar--rail${floating ? " sidebar--floating" : ""}`} aria-label="Kenar çubuğu">
        <RailButton icon="expand" tooltip="Genişlet" onClick={() => actions.setExpanded(true)} />
        <RailButton icon="plus" tooltip="Yeni sohbet" onClick={actions.newConversation} />
        <RailButton
          icon="calculator"
          tooltip={actions.calculatorsInMaintenance ? "Hesaplayıcılar bakımda" : "Süre hesaplayıcı"}
          disabled={actions.calculatorsInMaintenance}
          active={view === "calculators"}
          onClick={() => actions.setView("calculators")}
        />
        <RailButton icon="folder" tooltip={`Dosyalarım (${data.caseFileCount})`} badge={data.caseFileCount} active={view === "caseFiles"} onClick={() => actions.setView("caseFiles")} />
        <RailButton icon="calendar" tooltip={`Takvim (${data.upcomingDeadlines} yaklaşan)`} badge={data.upcomingDeadlines} active={view === "calendar"} onClick={() => actions.setView("calendar")} />
        <RailButton icon="uyap" tooltip={`UYAP (${data.uyapNew} yeni)`} badge={data.uyapNew} active={view === "uyap"} onClick={() => actions.setView("uyap")} />
        <RailButton icon="bookmark" tooltip={`Kayıtlılar (${savedTotal})`} onClick={() => openPanel("kayitlilar")} />
        <RailButton icon="history" tooltip="Sohbet geçmişi" onClick={() => openPanel("gecmis")} />
        {deletedShown > 0 && <RailButton icon="trash" tooltip={`Son silinenler (${deletedShown})`} onClick={() => openPanel("silinenler")} />}
        <span className="rail-spacer" />
        <RailButton icon="settings" tooltip="Ayarlar" onClick={actions.openSettings} />
      </nav>
    );
  }

  const panelKey = panel === null ? null : typeof panel === "string" ? panel : panel.section;
  let panelBody = null;
  if (panel === "gecmis" || panel === "silinenler") {
    const deleted = panel === "silinenler";
    const entries = deleted ? data.deleted : data.conversations;
    const shown = filterByTitle(entries, query, (entry) => `${conversationTitle(entry)} ${modeLabels[entry.mode]}`);
    panelBody = (
      <ul className="side-list">
        {shown.length === 0 && <li className="side-list__empty">{deleted ? "Silinen sohbet yok." : "Henüz sohbet yok."}</li>}
        {shown.map((entry) => (
          <li key={entry.id} className={`side-item${entry.id === activeConversationId ? " side-item--active" : ""}`}>
            <button
              className="side-item__open"
              title={entry.scanning ? `${conversationTitle(entry)} · site taraması sürüyor` : `${conversationTitle(entry)} · ${modeLabels[entry.mode]} · ${relativeTime(new Date(entry.updatedAt))}`}
              onClick={() => !deleted && actions.openConversation(entry)}
            >
              {entry.scanning ? <span className="spinner spinner--small" /> : <Icon name="chat" size={16} />}
              <span className="side-item__title">{conversationTitle(entry)}</span>
            </button>
            {deleted ? (
              <span className="side-item__actions">
                <button className="link-button" onClick={() => actions.restoreConversation(entry)}>
                  Geri yükle
                </button>
                <button
                  className="link-button link-button--danger"
                  onClick={async () => {
                    const sure = await confirm({
                      title: "Kalıcı olarak silinsin mi?",
                      description: `"${conversationTitle(entry)}" kalıcı olarak silinecek, geri alınamaz.`,
                      confirmLabel: "Kalıcı sil",
                      tone: "danger",
                    });
                    if (sure) actions.purgeConversation(entry);
                  }}
                >
                  Kalıcı olarak sil
                </button>
              </span>
            ) : (
              <button className="icon-button" title="Sil" aria-label="Sil" onClick={() => actions.deleteConversation(entry)}>
                <Icon name="trash" size={16} />
              </button>
            )}
          </li>
        ))}
      </ul>
    );
  } else if (panel === "kayitlilar") {
    panelBody = (
      <ul className="side-list">
        {(Object.keys(savedSectionLabels) as SavedSection[]).map((section) => (
          <li key={section}>
            <Entry
              icon="bookmark"
              label={savedSectionLabels[section]}
              count={data.saved.filter((entry) => entry.section === section).length}
              onClick={() => openPanel({ section })}
            />
          </li>
        ))}
      </ul>
    );
  } else if (panel !== null) {
    const section = panel.section;
    const entries = filterByTitle(
      data.saved.filter((entry) => entry.section === section),
      query,
      (entry) => entry.title,
    );
    panelBody = (
      <>
        <ul className="side-list">
          {entries.length === 0 && <li className="side-list__empty">{emptySectionText[section]}</li>}
          {entries.map((entry) => (
            <li key={entry.id} className="side-item">
              {actions.openSavedEntry ? (
                <button type="button" className="side-item__title link-button" onClick={() => actions.openSavedEntry?.(entry)}>
                  {entry.title}
                </button>
              ) : (
                <span className="side-item__title">{entry.title}</span>
              )}
              {entry.fromColleague ? (
                <span className="side-item__mark">Büro kütüphanesinde</span>
              ) : (
                <button className="link-button" onClick={() => actions.removeSavedEntry?.(entry)}>
                  {removeLabel[section]}
                </button>
              )}
            </li>
          ))}
        </ul>
        <button className="link-button side-panel__full" onClick={() => actions.openSavedSection(section)}>
          Tam sayfada açın
        </button>
      </>
    );
  }

  const panelCount =
    panel === "gecmis" ? data.conversations.length : panel === "silinenler" ? deletedShown : panel === "kayitlilar" ? savedTotal : panel ? data.saved.filter((e) => e.section === panel.section).length : 0;
  const panelTitle =
    panel === "gecmis" ? "Sohbet geçmişi" : panel === "silinenler" ? "Son silinenler" : panel === "kayitlilar" ? "Kayıtlılar" : panel ? savedSectionLabels[panel.section] : "";

  return (
    <nav className={`sidebar sidebar--expanded${narrow ? " sidebar--drawer" : ""}`} aria-label="Kenar çubuğu">
      <header className="sidebar__header">
        <img className="sidebar__logo" src="/doravek-emblem.svg" alt="Doravek AI" onError={(e) => (e.currentTarget.style.display = "none")} />
        <span className="sidebar__brand">Doravek AI</span>
        <button className="icon-button" title="Daralt" aria-label="Daralt" onClick={() => actions.setExpanded(false)}>
          <Icon name="collapse" />
        </button>
      </header>
      <button className="button button--primary sidebar__new" onClick={actions.newConversation}>
        <Icon name="plus" size={18} /> Yeni
      </button>
      {panel === null ? (
        <div className="sidebar__menu">
          <Entry
            icon="calculator"
            label="Süre hesaplayıcı"
            tag={actions.calculatorsInMaintenance ? "Bakımda" : undefined}
            title={actions.calculatorsInMaintenance ? "Hesaplayıcılar güncel mevzuatla yeniden doğrulanıyor" : undefined}
            disabled={actions.calculatorsInMaintenance}
            active={view === "calculators"}
            onClick={() => actions.setView("calculators")}
          />
          <Entry icon="folder" label="Dosyalarım" count={data.caseFileCount} active={view === "caseFiles"} onClick={() => actions.setView("caseFiles")} />
          <Entry icon="calendar" label="Takvim" count={data.upcomingDeadlines} active={view === "calendar"} onClick={() => actions.setView("calendar")} />
          <Entry icon="uyap" label="UYAP" count={data.uyapNew} active={view === "uyap"} onClick={() => actions.setView("uyap")} />
          <div className="sidebar__divider" />
          <Entry icon="bookmark" label="Kayıtlılar" count={savedTotal} onClick={() => openPanel("kayitlilar")} />
          <Entry icon="history" label="Sohbet geçmişi" count={data.conversations.length} onClick={() => openPanel("gecmis")} />
          {deletedShown > 0 && <Entry icon="trash" label="Son silinenler" count={deletedShown} onClick={() => openPanel("silinenler")} />}
        </div>
      ) : (
        <div className="side-panel">
          <div className="side-panel__head">
            <button className="link-button" onClick={() => setPanel(typeof panel === "object" ? "kayitlilar" : null)}>
              <Icon name="back" size={16} /> Geri
            </button>
            <span className="side-panel__title">{panelTitle}</span>
            <span className="side-entry__count">{sidebarCount(panelCount)}</span>
          </div>
          {panelCount > 1 && panelKey && (
            <input className="field__input side-panel__search" placeholder={panelSearchPlaceholder[panelKey]} value={query} onChange={(e) => setQuery(e.target.value)} />
          )}
          {panelBody}
        </div>
      )}
      <footer className="sidebar__footer">
        <Entry icon="settings" label="Ayarlar" onClick={actions.openSettings} />
      </footer>
    </nav>
  );
}
