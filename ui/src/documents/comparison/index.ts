// Document comparison for the rest of the interface; load it on first use (dynamic import).
export { ComparisonWorkspace, type ComparisonWorkspaceProps } from "./ComparisonWorkspace";
export { ComparisonDialog, type ComparisonDialogProps, type ComparisonDialogView } from "./ComparisonDialog";
export { comparisonFromRow, readComparison, type StoredComparison } from "./storedComparison";
