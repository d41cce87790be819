// The staged progress of a search: each step with its state, sentence and chips; the court step with
// its per-court counters.
import type { Step } from "./steps";

export function SearchSteps({ steps }: { steps: Step[] }) {
  if (!steps.length) return null;
  return (
    <ol className="search-steps" data-testid="search-steps">
      {steps.map((step) => (
        <li key={step.key} className={`search-step search-step--${step.status}${step.failed ? " search-step--failed" : ""}`} data-status={step.status}>
          <span className="search-step__mark" aria-hidden="true">
            {step.status === "done" ? (step.failed ? "!" : "✓") : step.status === "active" ? "…" : "•"}
          </span>
          <div className="search-step__body">
            <span className="search-step__label">{step.label}</span>
            {step.detail && <p className="search-step__detail">{step.detail}</p>}
            {step.chips && step.chips.length > 0 && (
              <span className="search-step__chips">
                {step.chips.map((chip) => (
                  <span key={chip} className="chip">
                    {chip}
                  </span>
                ))}
              </span>
            )}
            {step.courts && step.status !== "pending" && (
              <ul className="search-step__courts">
                {step.courts.map((c) => (
                  <li key={c.court}>
                    <strong>{c.label}</strong>{" "}
                    {c.found === undefined ? (
                      <span>
                        {c.scanned}/{c.chambers.length} daire
                      </span>
                    ) : (
                      <span>
                        {c.found} karar{c.numbers?.length ? ` · ${c.numbers.join(", ")}` : ""}
                      </span>
                    )}
                  </li>
                ))}
              </ul>
            )}
          </div>
        </li>
      ))}
    </ol>
  );
}
