#!/usr/bin/env node
// Builds the masking engine's word lists (engine/data/masking/*.txt) from packages on the npm and
// Debian registries, plus the hand-kept lists in ./hand/. Run it again only to refresh the lists;
// the committed .txt files are what the engine compiles in.
//
//   npm install --prefix /tmp/maskdata @faker-js/faker@10 stopword@3 nlptoolkit-dictionary@1
//   apt-get install hunspell-tr
//   node scripts/masking-data/build-lists.mjs /tmp/maskdata/node_modules /usr/share/hunspell/tr_TR.dic
//
// Every word is folded (Turkish lower case, marks stripped, ASCII) the way the engine folds text.
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const out = join(here, "../../engine/data/masking");
const modules = process.argv[2] ?? "/tmp/maskdata/node_modules";
const hunspellDic = process.argv[3] ?? "/usr/share/hunspell/tr_TR.dic";
const require = createRequire(join(modules, "x.js"));

const marks = { ü: "u", ö: "o", ş: "s", ç: "c", ğ: "g", â: "a", î: "i", û: "u", ı: "i" };
const fold = (word) =>
  word
    .trim()
    .toLocaleLowerCase("tr")
    .replace(/[üöşçğâîûı]/g, (c) => marks[c])
    .replace(/\s+/g, " ");
const plain = (word) => /^[a-z]+$/.test(word);
const hand = (name) =>
  readFileSync(join(here, "hand", name), "utf8")
    .split("\n")
    .map((line) => line.replace(/#.*/, "").trim())
    .filter(Boolean);

// --- sources ---------------------------------------------------------------------------------
const { tr } = require("@faker-js/faker");
const fakerFirst = new Set(Object.values(tr.person.first_name).flat().map(fold).filter(plain));
const fakerLast = new Set(Object.values(tr.person.last_name).flat().map(fold).filter(plain));
const provinces = tr.location.state.map(fold);
const countries = new Set(tr.location.country.map(fold));
const stopwordTur = require("stopword").tur.map(fold);

// nlptoolkit's lexicon: one word per line followed by its classes; IS_OA marks a proper noun.
const properOnly = new Set();
const properAndCommon = new Set();
const common = new Set();
for (const line of readFileSync(join(modules, "nlptoolkit-dictionary/turkish_dictionary.txt"), "utf8").split("\n")) {
  const [word, ...flags] = line.trim().split(/\s+/);
  if (!word || !/^[a-zçğıöşüâîû]+$/.test(word)) continue;
  const folded = fold(word);
  const proper = flags.includes("IS_OA");
  const isCommon = flags.some((f) => /^(CL_ISIM|CL_FIIL|IS_ADJ|IS_ADVERB|IS_CONJ|IS_POSTP|IS_DET)$/.test(f));
  if (proper && isCommon) properAndCommon.add(folded);
  else if (proper) properOnly.add(folded);
  if (isCommon) common.add(folded);
}

// hunspell-tr keeps proper nouns capitalised; a proper noun in both sources is a Turkish one.
const hunspellProper = new Set();
for (const line of readFileSync(hunspellDic, "utf8").split("\n")) {
  const stem = line.split("/")[0].trim();
  if (!stem || stem.includes("'") || !/^[A-ZÇĞİÖŞÜÂÎÛ][a-zçğıöşüâîû]+$/.test(stem)) continue;
  hunspellProper.add(fold(stem));
}

// --- lists -----------------------------------------------------------------------------------
const commonSurnames = hand("common-surnames.txt").map(fold);
const notNames = new Set(hand("not-names.txt").map(fold));
const places = new Set([...provinces, ...countries, ...hand("places.txt").map(fold)]);

const surnameShape =
  /(oglu|ogullari|gil|soy|turk|tas|dag|kaya|demir|yildiz|ocak|tepe|bas|bey|oz|man|ci|cu|li|lu|er|el|ay|gul|kan|can|han|sen|tekin|yurt|yol|tan|ok)$/;
const surnameStart = /^(kara|ak|oz|yil|gok|bay|kal|tas|dem|kur|uz|sar|ay|er|ol|sen|tun|cak|bal|ars|alt|tek|yuc)/;

const handFirst = new Set(hand("first-names.txt").map(fold));
const surnames = new Set([...fakerLast, ...commonSurnames]);
for (const word of [...properOnly, ...properAndCommon]) {
  if (!hunspellProper.has(word) || places.has(word) || notNames.has(word) || word.length < 4) continue;
  if (fakerFirst.has(word) || handFirst.has(word)) continue;
  if (surnameShape.test(word) || surnameStart.test(word)) surnames.add(word);
}

const firstNames = new Set(fakerFirst);
for (const word of properOnly) {
  if (!hunspellProper.has(word) || places.has(word) || notNames.has(word) || word.length < 3) continue;
  if (surnames.has(word) || /(oglu|ogullari|gil|turk|soy)$/.test(word)) continue;
  firstNames.add(word);
}
for (const word of hand("first-names.txt").map(fold)) firstNames.add(word);
for (const word of notNames) firstNames.delete(word), surnames.delete(word);

// Words that are never names: name-list words that are first of all ordinary words, the
// provinces, and the hand list of legal words.
const ordinary = new Set([...provinces, ...hand("ordinary-words.txt").map(fold)]);
for (const word of [...fakerFirst, ...fakerLast]) {
  if (common.has(word) && !properAndCommon.has(word) && !commonSurnames.includes(word)) ordinary.add(word);
}
// Real first names that are also everyday words may not start a first-name + surname pair.
const pairBlockers = new Set(hand("pair-blockers.txt").map(fold));
for (const word of firstNames) {
  if (!properAndCommon.has(word) || handFirst.has(word) || surnames.has(word) || ordinary.has(word)) continue;
  pairBlockers.add(word);
}

const stopWords = new Set([...stopwordTur, ...hand("stop-words.txt").map(fold)]);

// Capitals lists are kept in Turkish capitals: they are compared with words written in capitals.
const upper = (w) => w.toLocaleUpperCase("tr");
const institutions = new Set([...hand("institution-words.txt").map(upper), ...tr.location.state.map(upper)]);
const largeCities = new Set(hand("large-cities.txt").map(upper));
const addressWords = new Set(hand("address-words.txt").map(fold));

const write = (name, words, note) => {
  const sorted = [...words].filter(Boolean).sort();
  writeFileSync(join(out, name), `# ${note}\n${sorted.join("\n")}\n`);
  console.log(`${name}: ${sorted.length}`);
};
write("first-names.txt", firstNames, "Turkish first names, folded");
write("surnames.txt", surnames, "Turkish surnames, folded");
write("common-surnames.txt", new Set(commonSurnames), "very common Turkish surnames, folded");
write("ordinary-words.txt", ordinary, "ordinary words that are never names, folded");
write("pair-blockers.txt", pairBlockers, "words that may not start a first-name pair, folded");
write("stop-words.txt", stopWords, "legal and grammatical stop words, folded");
write("institution-words.txt", institutions, "institution words in capitals that end a name");
write("large-cities.txt", largeCities, "large cities allowed inside a name, capitals");
write("address-words.txt", addressWords, "address and letterhead words that stop an address, folded");
