// The conversation lists of the sidebar: active, deleted and the deleted count. A failed read
// keeps the old lists.
import { useCallback, useEffect, useState } from "react";
import type { ConversationEntry, SavedEntry } from "../../core/shell/sidebarData";
import { deleteChat, hardDeleteChat, listChats, listDeleted, listSavedComparisons, restoreChat, type ChatListEntry } from "./store";

export interface ConversationLists {
  conversations: ConversationEntry[];
  deleted: ConversationEntry[];
  deletedCount: number;
  /** Saved comparisons, for the saved-items section "Kayıtlı Karşılaştırmalar". */
  savedComparisons: SavedEntry[];
}

const savedComparison = (row: ChatListEntry): SavedEntry => ({ id: row.id, title: row.title || "Karşılaştırma", section: "karsilastirmalar" });
const entry = (row: ChatListEntry): ConversationEntry => ({ id: row.id, title: row.title, mode: row.mode, updatedAt: row.updated_at });

export function useConversationLists() {
  const [lists, setLists] = useState<ConversationLists>({ conversations: [], deleted: [], deletedCount: 0, savedComparisons: [] });

  const refresh = useCallback(async () => {
    try {
      const [active, deleted, comparisons] = await Promise.all([listChats(), listDeleted(), listSavedComparisons()]);
      setLists({
        conversations: active.map(entry),
        deleted: deleted.entries.map(entry),
        deletedCount: deleted.count,
        savedComparisons: comparisons.map(savedComparison),
      });
    } catch (error) {
      console.warn("[chats] liste okunamadı", error instanceof Error ? error.message : error);
    }
  }, []);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  const remove = useCallback(async (id: string) => {
    if (await deleteChat(id)) await refresh();
  }, [refresh]);
  const restore = useCallback(async (id: string) => {
    if (await restoreChat(id)) await refresh();
  }, [refresh]);
  const purge = useCallback(async (id: string) => {
    if (await hardDeleteChat(id)) await refresh();
  }, [refresh]);

  return { lists, refresh, remove, restore, purge };
}
