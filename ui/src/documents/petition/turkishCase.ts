// The first letter of a name in Turkish capitals ("ihtarname" → "İhtarname").
export function capitalizeTr(text: string): string {
  if (!text) return text;
  return text[0].toLocaleUpperCase("tr-TR") + text.slice(1);
}
