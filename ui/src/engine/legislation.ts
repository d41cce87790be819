// Statute and Official Gazette rules from the engine: the user's Gazette alerts computed from the
// rows the backend returns, and the address that opens a Gazette page at its article.
import { engineExports } from "./index";

interface LegislationExports {
  legislationGazetteAlerts(links: string, dismissed: string, saved: string, limit: number): string;
  legislationGazetteLink(url: string, excerpt: string): string;
}

const engine = () => engineExports<LegislationExports>();

export interface AlertRef {
  article: string | null;
  changeKind: string;
  excerpt: string | null;
  savedHit: boolean;
}

export interface RgAlert {
  itemId: string;
  rgDate: string;
  rgNo: string | null;
  title: string;
  url: string | null;
  category: string | null;
  lawNumber: string | null;
  lawCode: string | null;
  lawName: string | null;
  refs: AlertRef[];
  savedHit: boolean;
  /** The excerpt shown: of a ref that concerns the user, else any. */
  excerpt: string | null;
  /** The Gazette page, at the article when the page allows it. */
  link: string | null;
}

export interface AlertResult {
  alerts: RgAlert[];
  dismissedItemIds: string[];
}

/** `links`: `rg_item_statutes` rows with their item under `rg_items`; `saved`: {statute_id, law_number}. */
export const gazetteAlerts = (links: unknown[], dismissedItemIds: string[], saved: { statute_id: string; law_number: string | null }[], limit: number): AlertResult =>
  JSON.parse(engine().legislationGazetteAlerts(JSON.stringify(links), JSON.stringify(dismissedItemIds), JSON.stringify(saved), limit)) as AlertResult;

export const gazetteLink = (url: string, excerpt: string): string => engine().legislationGazetteLink(url, excerpt);
