-- Court decisions with the citations between them, the decisions users star, the feedback users
-- give on decisions and articles, and the procedures the decision pane reads. Decisions and
-- citations are read by every signed-in user and written only by the import tool (as the database
-- owner) or the service role; stars and feedback are the user's own, and a star shared with the
-- office is read by the office's members.

-- Folding used for searching: Turkish letters without their marks, lower case; the same as the
-- engine's folding for the letters decisions are written in.
CREATE OR REPLACE FUNCTION public.karar_katla(p_text text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT lower(translate(coalesce(p_text, ''), 'İIŞĞÜÖÇÂÎÛışğüöçâîû', 'iisguocaiuisguocaiu'))
$$;

CREATE TABLE public.court_decisions (
  id uuid PRIMARY KEY,
  court text NOT NULL DEFAULT '',
  chamber text NOT NULL DEFAULT '',
  esas_no text NOT NULL DEFAULT '',
  karar_no text NOT NULL DEFAULT '',
  case_number text,
  case_date date,
  title text,
  content text,
  summary text,
  legal_principle text,
  category text,
  keywords jsonb NOT NULL DEFAULT '[]',
  cited_laws jsonb NOT NULL DEFAULT '[]',
  outcome text,
  source_url text CHECK (source_url IS NULL OR source_url LIKE 'https://%'),
  source_name text,
  updated_at timestamptz NOT NULL DEFAULT now(),
  search_vector tsvector GENERATED ALWAYS AS (
    setweight(to_tsvector('simple', public.karar_katla(coalesce(title, ''))), 'A') ||
    setweight(to_tsvector('simple', public.karar_katla(coalesce(summary, '') || ' ' || coalesce(legal_principle, ''))), 'B') ||
    setweight(to_tsvector('simple', public.karar_katla(coalesce(content, ''))), 'D')) STORED,
  UNIQUE (court, chamber, esas_no, karar_no)
);
CREATE INDEX court_decisions_search ON public.court_decisions USING gin (search_vector);
CREATE INDEX court_decisions_court_date ON public.court_decisions (court, case_date DESC);
CREATE INDEX court_decisions_numbers ON public.court_decisions (esas_no, karar_no);

CREATE TABLE public.decision_citations (
  citing_id uuid NOT NULL REFERENCES public.court_decisions ON DELETE CASCADE,
  cited_id uuid NOT NULL REFERENCES public.court_decisions ON DELETE CASCADE,
  paragraphs jsonb NOT NULL DEFAULT '[]',
  PRIMARY KEY (citing_id, cited_id),
  CHECK (citing_id <> cited_id)
);
CREATE INDEX decision_citations_cited ON public.decision_citations (cited_id);

DO $$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['court_decisions', 'decision_citations'] LOOP
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON public.%I FROM anon, authenticated', t);
    EXECUTE format('CREATE POLICY %I ON public.%I FOR SELECT TO authenticated USING (true)', t || '_read', t);
  END LOOP;
END
$$;

-- Office sharing reads office_members and is_office_colleague() from the legislation tables.

CREATE TABLE public.saved_decisions (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users ON DELETE CASCADE,
  decision_id uuid NOT NULL REFERENCES public.court_decisions ON DELETE CASCADE,
  case_file_id uuid,
  notes text CHECK (notes IS NULL OR length(notes) <= 4000),
  visibility text NOT NULL DEFAULT 'private' CHECK (visibility IN ('private', 'org')),
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX saved_decisions_user ON public.saved_decisions (user_id, created_at DESC);
CREATE INDEX saved_decisions_decision ON public.saved_decisions (decision_id);
ALTER TABLE public.saved_decisions ENABLE ROW LEVEL SECURITY;
CREATE POLICY saved_decisions_read ON public.saved_decisions FOR SELECT TO authenticated
  USING (user_id = auth.uid() OR (visibility = 'org' AND public.is_office_colleague(user_id)));
CREATE POLICY saved_decisions_insert ON public.saved_decisions FOR INSERT TO authenticated
  WITH CHECK (user_id = auth.uid());
CREATE POLICY saved_decisions_update ON public.saved_decisions FOR UPDATE TO authenticated
  USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid());
CREATE POLICY saved_decisions_delete ON public.saved_decisions FOR DELETE TO authenticated
  USING (user_id = auth.uid());

-- "Did this help?" on a decision, an article or another item. One vote per user, kind, target and
-- context; anonymous sessions do not vote.
CREATE TABLE public.item_feedback (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users ON DELETE CASCADE,
  tur text NOT NULL CHECK (length(tur) BETWEEN 1 AND 40),
  hedef_id text NOT NULL CHECK (length(hedef_id) BETWEEN 1 AND 100),
  baglam_anahtar text NOT NULL DEFAULT '' CHECK (length(baglam_anahtar) <= 200),
  oy smallint NOT NULL CHECK (oy IN (1, -1)),
  baglam jsonb,
  updated_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (user_id, tur, hedef_id, baglam_anahtar)
);
ALTER TABLE public.item_feedback ENABLE ROW LEVEL SECURITY;
CREATE POLICY item_feedback_own ON public.item_feedback FOR ALL TO authenticated
  USING (user_id = auth.uid())
  WITH CHECK (user_id = auth.uid() AND NOT coalesce((auth.jwt() ->> 'is_anonymous')::boolean, false));
CREATE FUNCTION public.item_feedback_touch() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  NEW.updated_at := now();
  RETURN NEW;
END
$$;
CREATE TRIGGER item_feedback_touch BEFORE UPDATE ON public.item_feedback FOR EACH ROW EXECUTE FUNCTION public.item_feedback_touch();

-- How often each decision is cited, for result lists.
CREATE OR REPLACE FUNCTION public.citation_counts(p_ids uuid[]) RETURNS TABLE (cited_id uuid, cnt bigint)
LANGUAGE sql STABLE SET search_path = public, pg_temp AS $$
  SELECT c.cited_id, count(*) FROM public.decision_citations c
  WHERE c.cited_id = ANY (p_ids[1:200]) GROUP BY c.cited_id
$$;

-- The later history of decisions, read from the decisions that cite them afterwards: each
-- decision's later decisions (newest first), the disposition of the newest, and flags read from the
-- citing passages (a material error, a resistance to reversal, an individual application to the
-- Constitutional Court, the European Court). `p_ensure` is accepted for callers that ask the hosted
-- service to compute missing histories; here they are always computed on reading.
CREATE OR REPLACE FUNCTION public.decision_history(p_ids uuid[], p_ensure boolean DEFAULT true) RETURNS jsonb
LANGUAGE sql STABLE SET search_path = public, pg_temp AS $$
  WITH wanted AS (SELECT DISTINCT unnest(p_ids[1:100]) AS id),
  later AS (
    SELECT w.id AS decision_id, d.id, d.court, d.chamber, d.case_number, d.case_date, d.title, d.outcome,
           public.karar_katla(c.paragraphs::text) AS said
    FROM wanted w
    JOIN public.court_decisions me ON me.id = w.id
    JOIN public.decision_citations c ON c.cited_id = w.id
    JOIN public.court_decisions d ON d.id = c.citing_id
    WHERE me.case_date IS NULL OR d.case_date IS NULL OR d.case_date >= me.case_date
  )
  SELECT coalesce(jsonb_object_agg(w.id, jsonb_build_object(
    'disposition', (SELECT l.outcome FROM later l WHERE l.decision_id = w.id ORDER BY l.case_date DESC NULLS LAST LIMIT 1),
    'flags', jsonb_build_object(
      'maddi_hata', EXISTS (SELECT 1 FROM later l WHERE l.decision_id = w.id AND l.said LIKE '%maddi hata%'),
      'direnme', EXISTS (SELECT 1 FROM later l WHERE l.decision_id = w.id AND (l.said LIKE '%direnme%' OR l.said LIKE '%direnil%')),
      'aym', EXISTS (SELECT 1 FROM later l WHERE l.decision_id = w.id AND l.said LIKE '%bireysel basvuru%'),
      'aihm', EXISTS (SELECT 1 FROM later l WHERE l.decision_id = w.id AND (l.said LIKE '%aihm%' OR l.said LIKE '%avrupa insan haklari mahkemesi%'))),
    'later', coalesce((SELECT jsonb_agg(jsonb_build_object('id', l.id, 'court', l.court, 'chamber', l.chamber,
                        'case_number', l.case_number, 'case_date', l.case_date, 'title', l.title, 'outcome', l.outcome)
                        ORDER BY l.case_date DESC NULLS LAST)
                       FROM later l WHERE l.decision_id = w.id), '[]'::jsonb))), '{}'::jsonb)
  FROM wanted w
  WHERE EXISTS (SELECT 1 FROM public.court_decisions d WHERE d.id = w.id)
$$;

-- The archive search: decisions ranked by how many of the question's words they hold, those in the
-- title counting twice (words are matched by their first letters, so Turkish endings do not matter),
-- then by full-text rank, then newest first. Filters: `court` (list of keys), `category` (list), `outcome` (class key),
-- `dateFrom`, `dateTo` (ISO dates), `chamber` (text contained in the chamber's name). Lists leave
-- the full text out; `snippet` is the best-matching stretch of it.
CREATE OR REPLACE FUNCTION public.karar_ara(p_query text, p_filters jsonb DEFAULT '{}', p_limit integer DEFAULT 50)
RETURNS TABLE (id uuid, court text, chamber text, case_number text, case_date date, title text, summary text,
               legal_principle text, category text, keywords jsonb, cited_laws jsonb, outcome text, source_url text,
               source_name text, snippet text, matched integer, rank real)
LANGUAGE plpgsql STABLE SET search_path = public, pg_temp AS $$
DECLARE
  terms text[];
  any_query tsquery;
  f jsonb := coalesce(p_filters, '{}'::jsonb);
  courts text[] := CASE WHEN jsonb_typeof(f -> 'court') = 'array' THEN ARRAY(SELECT jsonb_array_elements_text(f -> 'court')) END;
  categories text[] := CASE WHEN jsonb_typeof(f -> 'category') = 'array' THEN ARRAY(SELECT jsonb_array_elements_text(f -> 'category')) END;
  date_from date := CASE WHEN f ->> 'dateFrom' ~ '^\d{4}-\d{2}-\d{2}$' THEN (f ->> 'dateFrom')::date END;
  date_to date := CASE WHEN f ->> 'dateTo' ~ '^\d{4}-\d{2}-\d{2}$' THEN (f ->> 'dateTo')::date END;
  wanted integer := least(greatest(coalesce(p_limit, 50), 1), 100);
BEGIN
  -- Placeholders of the masking and years (filters of their own) are no search words.
  SELECT coalesce(array_agg(DISTINCT CASE WHEN length(w) > 4 THEN left(w, greatest(4, length(w) - 2)) ELSE w END), '{}')
  INTO terms
  FROM regexp_split_to_table(public.karar_katla(regexp_replace(left(coalesce(p_query, ''), 4000), '\[[A-ZÇĞİÖŞÜ_]+_\d+\]', ' ', 'g')), '[^a-z0-9]+') AS w
  WHERE length(w) >= 3 AND w !~ '^\d+$' AND w NOT IN (
    've', 'ile', 'veya', 'icin', 'gibi', 'olan', 'olarak', 'ise', 'ama', 'fakat', 'ancak', 'nasil', 'hangi', 'neden',
    'kadar', 'daha', 'cok', 'her', 'tum', 'hakkinda', 'iliskin', 'dair', 'gore', 'karsi', 'sonra', 'once', 'var', 'yok',
    'midir', 'mudur', 'nedir', 'karar', 'kararlar', 'karari', 'kararlari', 'emsal', 'ilgili', 'yargitay', 'nin', 'nun');
  terms := terms[1:12];
  IF cardinality(terms) > 0 THEN
    any_query := to_tsquery('simple', array_to_string(ARRAY(SELECT t || ':*' FROM unnest(terms) t), ' | '));
  END IF;
  RETURN QUERY
  SELECT d.id, d.court, d.chamber, d.case_number, d.case_date, d.title, d.summary, d.legal_principle, d.category,
         d.keywords, d.cited_laws, d.outcome, d.source_url, d.source_name,
         CASE WHEN any_query IS NULL OR h.at = 0 THEN left(regexp_replace(coalesce(d.content, ''), '\s+', ' ', 'g'), 300)
              ELSE regexp_replace(substr(d.content, h.at, length(h.fragment)), '\s+', ' ', 'g') END,
         m.matched, m.rank
  FROM public.court_decisions d
  CROSS JOIN LATERAL (
    SELECT CASE WHEN any_query IS NULL THEN 0
                ELSE (SELECT count(*)::integer FROM unnest(terms) t WHERE d.search_vector @@ to_tsquery('simple', t || ':*')) +
                     (SELECT count(*)::integer FROM unnest(terms) t WHERE d.search_vector @@ to_tsquery('simple', t || ':*A')) END AS matched,
           CASE WHEN any_query IS NULL THEN 0::real ELSE ts_rank(d.search_vector, any_query, 1) END AS rank
  ) m
  -- The best stretch is found on the folded text, which keeps every character's place, and taken
  -- from the original at the same place.
  CROSS JOIN LATERAL (
    SELECT f.fragment, CASE WHEN f.fragment IS NULL THEN 0 ELSE strpos(public.karar_katla(left(d.content, 60000)), f.fragment) END AS at
    FROM (SELECT CASE WHEN any_query IS NULL THEN NULL
                      ELSE ts_headline('simple', public.karar_katla(left(d.content, 60000)), any_query,
                                       'StartSel="", StopSel="", MaxWords=40, MinWords=20, MaxFragments=1') END AS fragment) f
  ) h
  WHERE (any_query IS NULL OR d.search_vector @@ any_query)
    AND (courts IS NULL OR cardinality(courts) = 0 OR d.court = ANY (courts))
    AND (categories IS NULL OR cardinality(categories) = 0 OR d.category = ANY (categories))
    AND (coalesce(f ->> 'outcome', '') = '' OR d.outcome = f ->> 'outcome')
    AND (coalesce(f ->> 'chamber', '') = '' OR public.karar_katla(d.chamber) LIKE '%' || public.karar_katla(f ->> 'chamber') || '%')
    AND (date_from IS NULL OR d.case_date >= date_from)
    AND (date_to IS NULL OR d.case_date <= date_to)
  ORDER BY m.matched DESC, m.rank DESC, d.case_date DESC NULLS LAST, d.id
  LIMIT wanted;
END
$$;
