// Page images for OCR: drawn on a canvas and encoded as JPEG, base64 without the data-URL prefix.
export type Surface = HTMLCanvasElement;

export function surface(width: number, height: number): { canvas: Surface; context: CanvasRenderingContext2D } | null {
  if (typeof document === "undefined") return null;
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  return context ? { canvas, context } : null;
}

export function jpegBase64(canvas: Surface, quality: number): string {
  const url = canvas.toDataURL("image/jpeg", quality);
  const comma = url.indexOf(",");
  if (!url.startsWith("data:image/jpeg") || comma < 0) throw new Error("jpeg");
  return url.slice(comma + 1);
}

/** Gives the canvases' memory back at once instead of waiting for the collector. */
export function release(canvas: Surface): void {
  canvas.width = 0;
  canvas.height = 0;
}
