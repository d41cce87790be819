import { config } from "../config";
import { isDesktopHost } from "../hostAccess";

/** Where links to the service's own web pages point. */
export function siteOrigin(location: Location = window.location): string {
  if (isDesktopHost()) return config.webOrigin;
  if (location.hostname === "localhost" || location.hostname === "127.0.0.1") return `${location.protocol}//${location.hostname}:5180`;
  return config.webOrigin;
}
