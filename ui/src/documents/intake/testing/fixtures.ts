// Runs the fixture maker once per machine (it skips work when nothing changed) and reads its files.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

export const fixtureFolder = join(tmpdir(), "doravek-intake-fixtures");

export function makeFixtures(): string {
  execFileSync("python3", [fileURLToPath(new URL("./make_fixtures.py", import.meta.url)), fixtureFolder], { stdio: "inherit" });
  return fixtureFolder;
}

export const fixtureBytes = (name: string): Uint8Array => new Uint8Array(readFileSync(join(fixtureFolder, name)));

/** A browser-like File of a fixture, optionally under another name. */
export const fixtureFile = (name: string, as = name): File => new File([fixtureBytes(name) as BlobPart], as);
