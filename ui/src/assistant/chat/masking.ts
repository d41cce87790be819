// The conversation's one door to masking: every request gets its own session, which masks what
// goes out and restores what comes back.
export { maskePaketi, maskeHaritasiniYukle } from "../../core/masking";
