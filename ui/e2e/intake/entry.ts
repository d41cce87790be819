// Test entry: document intake as the interface bundles it, handed to the page under test.
import * as intake from "../../src/documents/intake/documentIntake";

(window as unknown as { __intake: typeof intake }).__intake = intake;
