// A keyed object store of IndexedDB on this device. Like the other stores, it can be missing
// (private modes, a disabled store): every failure reads as absent and a failed write is skipped.
export interface DeviceStore {
  run<T>(mode: IDBTransactionMode, work: (store: IDBObjectStore) => IDBRequest<T>): Promise<T | undefined>;
}

export function deviceStore(databaseName: string, storeName: string, keyPath: string): DeviceStore {
  function open(): Promise<IDBDatabase | null> {
    return new Promise((resolve) => {
      try {
        const request = indexedDB.open(databaseName, 1);
        request.onupgradeneeded = () => request.result.createObjectStore(storeName, { keyPath });
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => resolve(null);
      } catch {
        resolve(null);
      }
    });
  }

  return {
    async run(mode, work) {
      const db = await open();
      if (!db) return undefined;
      return new Promise((resolve) => {
        try {
          const request = work(db.transaction(storeName, mode).objectStore(storeName));
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => resolve(undefined);
        } catch {
          resolve(undefined);
        } finally {
          db.close();
        }
      });
    },
  };
}
