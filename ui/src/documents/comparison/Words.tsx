// A changed paragraph's words: removals struck through, additions highlighted, the rest plain.
import type { WordItem } from "../../engine/comparison";

export function Words({ words }: { words: WordItem[] }) {
  return (
    <>
      {words.map((word, i) => {
        const space = i > 0 ? " " : "";
        if (word.type === "remove")
          return (
            <span key={i}>
              {space}
              <del className="cmp-word cmp-word--removed">{word.text}</del>
            </span>
          );
        if (word.type === "add")
          return (
            <span key={i}>
              {space}
              <ins className="cmp-word cmp-word--added">{word.text}</ins>
            </span>
          );
        return <span key={i}>{space + word.text}</span>;
      })}
    </>
  );
}
