// Line icons drawn for the sidebar (24 × 24, stroke follows the text colour).
const paths = {
  plus: "M12 5v14M5 12h14",
  chat: "M4 5h16v11H8l-4 4z",
  calculator: "M6 3h12v18H6zM9 7h6M9 11h1M14 11h1M9 15h1M14 15h1",
  folder: "M3 6h6l2 2h10v11H3z",
  calendar: "M4 6h16v14H4zM4 10h16M8 3v5M16 3v5",
  uyap: "M4 20h16M6 17V10M10 17V10M14 17V10M18 17V10M3 8l9-5 9 5z",
  bookmark: "M6 3h12v18l-6-4-6 4z",
  history: "M4 12a8 8 0 1 0 3-6.2M4 4v4h4M12 8v4l3 2",
  trash: "M5 7h14M9 7V4h6v3M7 7l1 13h8l1-13",
  settings: "M12 9a3 3 0 1 0 0 6 3 3 0 0 0 0-6zM19 12l2-1-2-4-2 1-2-1V5h-4v2L9 8 7 7 5 11l2 1v0l-2 1 2 4 2-1 2 1v2h4v-2l2-1 2 1 2-4z",
  collapse: "M15 6l-6 6 6 6",
  expand: "M9 6l6 6-6 6",
  back: "M15 6l-6 6 6 6",
  search: "M11 4a7 7 0 1 0 0 14 7 7 0 0 0 0-14zM20 20l-4-4",
  close: "M6 6l12 12M18 6L6 18",
} as const;

export type IconName = keyof typeof paths;

export function Icon({ name, size = 20 }: { name: IconName; size?: number }) {
  return (
    <svg className="icon" width={size} height={size} viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={1.7} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d={paths[name]} />
    </svg>
  );
}
