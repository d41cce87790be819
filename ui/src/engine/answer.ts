// Answer rendering: the engine turns an answer's text (complete or still streaming) into a small
// display tree. Screens draw the tree with components; the model's text is never used as markup.
import { engineExports } from "./index";

export interface TextNode {
  type: "text";
  text: string;
}
export interface BoldNode {
  type: "bold";
  children: InlineNode[];
}
export interface StatuteNode {
  type: "statute";
  raw: string;
  code: string;
  lawNumber: string | null;
  article: string;
  subPart: string | null;
  /** Law name from the code table; null for a code it does not know. */
  name: string | null;
  /** "<code> m. <article>" with "/<sub-part>". */
  label: string;
  /** The chip's tooltip. */
  title: string;
}
export interface CitationNode {
  type: "citation";
  marker: string;
  decisionId: string;
  title: string;
}
export interface SourceNode<Source = AnswerSource> {
  type: "source";
  marker: string;
  source: Source;
  title: string;
}
export interface MarkerNode {
  type: "marker";
  text: string;
}
export type InlineNode = TextNode | BoldNode | StatuteNode | CitationNode | SourceNode | MarkerNode;
export type InlineContent = InlineNode[];

export type AnswerBlock =
  | { type: "heading"; children: InlineContent }
  | { type: "table"; header: InlineContent[]; rows: InlineContent[][] }
  | { type: "list"; items: InlineContent[] }
  | { type: "paragraph"; lines: InlineContent[] };

export interface AnswerSource {
  marker: string;
  inPrompt?: boolean;
  [field: string]: unknown;
}

export interface DecisionCitation {
  decisionId: string;
  section?: string;
}

export interface RenderedAnswer {
  blocks: AnswerBlock[];
  streaming: boolean;
  /** The decisions to list under the answer: cited ones first, at most 8. */
  sources: AnswerSource[];
}

export interface StatuteReference {
  raw: string;
  lawCode: string;
  lawNumber: string | null;
  articleNumber: string;
  subPart: string | null;
  lawName: string | null;
  label: string;
}

export interface LawCode {
  code: string;
  name: string;
  number: number | null;
}

interface AnswerExports {
  answerRender(text: string, streaming: boolean, citations: string, sources: string): string;
  answerParseStatuteRef(token: string): string;
  answerLawCodes(): string;
}

const engine = () => engineExports<AnswerExports>();

export function renderAnswer(
  text: string,
  options: { streaming?: boolean; citations?: DecisionCitation[]; sources?: AnswerSource[] } = {},
): RenderedAnswer {
  return JSON.parse(
    engine().answerRender(
      text,
      options.streaming ?? false,
      JSON.stringify(options.citations ?? []),
      JSON.stringify(options.sources ?? []),
    ),
  ) as RenderedAnswer;
}

export const parseStatuteRef = (token: string): StatuteReference | null =>
  JSON.parse(engine().answerParseStatuteRef(token)) as StatuteReference | null;

let codes: LawCode[] | undefined;
/** The law codes, names and numbers the product knows. */
export const lawCodes = (): LawCode[] => (codes ??= JSON.parse(engine().answerLawCodes()) as LawCode[]);
