import { useState } from "react";
import { local } from "../../data/storage";
import { specialDay } from "../../engine/specialDay";
import { Icon } from "./icons";
import { bannerClosedKey, bannerDay } from "./specialDayChoice";

export function SpecialDayBanner() {
  const day = bannerDay(window.location.search);
  const greeting = specialDay(day.year, day.month, day.day);
  const [closed, setClosed] = useState(() => !!greeting && local.get(bannerClosedKey(greeting.id, day.iso)) === "1");
  if (!greeting || closed) return null;
  return (
    <div className={`day-banner day-banner--${greeting.kind}`} role="note">
      <span>{greeting.text}</span>
      <button
        className="icon-button"
        aria-label="Kapat"
        title="Kapat"
        onClick={() => {
          local.set(bannerClosedKey(greeting.id, day.iso), "1");
          setClosed(true);
        }}
      >
        <Icon name="close" size={16} />
      </button>
    </div>
  );
}
