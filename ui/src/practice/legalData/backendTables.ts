// The backend side of the reference-data store: the six tables read with the shared client, and
// the refresh the main view starts when it mounts.
import { useSyncExternalStore } from "react";
import { backend } from "../../core/backend/client";
import type { LegalSnapshot } from "../../engine/legalData";
import { type TableReader, legalData, refreshLegalData, subscribeLegalData } from "./store";

export const readLegalTable: TableReader = async (table, columns) => {
  const { data, error } = await backend.from(table).select(columns);
  return error ? null : (data as unknown[]);
};

/** Refreshes the snapshot from the backend if it is due. */
export const refreshLegalDataFromBackend = (): Promise<void> => refreshLegalData(readLegalTable);

/** The current snapshot; the component re-renders after each refresh. */
export function useLegalData(): LegalSnapshot {
  return useSyncExternalStore(subscribeLegalData, legalData);
}
