// Test entry: the OCR dispatcher as the interface bundles it, with its worker script and compiled
// core emitted as assets beside it, handed to the page under test.
import * as ocr from "../../src/documents/ocr";

Object.assign(window, { __ocr: ocr });
