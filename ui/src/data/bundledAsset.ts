// Reads a file the bundle carries (served by our own origin) as bytes.
export async function bundledAssetBytes(url: string): Promise<Uint8Array | null> {
  const response = await fetch(url);
  return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
}
