-- Statute articles with their earlier texts and amendment history, Official Gazette items linked to
-- the laws and articles they change, the alerts a user has dismissed, and the articles users star.
-- The reference tables (statutes, versions, amendments, Gazette items and their links) are read by
-- everyone, anonymous sessions included, and written only by the import tool (as the database
-- owner) or the service role; a user's dismissals and stars are the user's own, and a star shared
-- with the office is read by the office's members.

CREATE TABLE public.statutes (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  law_code text NOT NULL CHECK (length(law_code) BETWEEN 1 AND 32),
  law_number text CHECK (law_number IS NULL OR law_number ~ '^[0-9A-Za-z-]{1,16}$'),
  law_name text NOT NULL,
  article_number text NOT NULL CHECK (length(article_number) BETWEEN 1 AND 64),
  title text,
  text text NOT NULL,
  source_url text CHECK (source_url IS NULL OR source_url LIKE 'https://%'),
  status text NOT NULL DEFAULT 'yururlukte' CHECK (status IN ('yururlukte', 'mulga')),
  metin_tarihi date,
  -- Position of the article within its law in reading order ("2" < "10" < "Ek 1" < "Geçici 1").
  article_order integer NOT NULL DEFAULT 0,
  search_vector tsvector NOT NULL DEFAULT ''::tsvector,
  law_key text GENERATED ALWAYS AS (coalesce(law_number, law_code)) STORED,
  updated_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (law_key, article_number)
);
CREATE INDEX statutes_search ON public.statutes USING gin (search_vector);
CREATE INDEX statutes_code_order ON public.statutes (law_code, article_order);
CREATE INDEX statutes_number_article ON public.statutes (law_number, article_number);

CREATE TABLE public.statute_versions (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  statute_id uuid NOT NULL REFERENCES public.statutes ON DELETE CASCADE,
  version_no integer NOT NULL CHECK (version_no >= 0),
  text text NOT NULL,
  captured_at date,
  note text,
  UNIQUE (statute_id, version_no)
);

CREATE TABLE public.statute_amendments (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  statute_id uuid REFERENCES public.statutes ON DELETE SET NULL,
  law_number text NOT NULL,
  law_code text,
  article_number text NOT NULL,
  change_kind text NOT NULL CHECK (change_kind IN ('degisiklik', 'ek', 'mulga', 'iptal')),
  change_date date,
  amending_law_no text,
  raw text
);
CREATE UNIQUE INDEX statute_amendments_natural ON public.statute_amendments
  (law_number, article_number, change_kind, coalesce(change_date, '-infinity'::date), coalesce(amending_law_no, ''));
CREATE INDEX statute_amendments_statute ON public.statute_amendments (statute_id);

CREATE TABLE public.rg_items (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  rg_date date NOT NULL,
  rg_no text,
  title text NOT NULL,
  url text CHECK (url IS NULL OR url LIKE 'https://%'),
  category text,
  UNIQUE NULLS NOT DISTINCT (rg_date, rg_no, title)
);
CREATE INDEX rg_items_date ON public.rg_items (rg_date DESC);

CREATE TABLE public.rg_item_statutes (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  item_id uuid NOT NULL REFERENCES public.rg_items ON DELETE CASCADE,
  statute_id uuid REFERENCES public.statutes ON DELETE SET NULL,
  law_number text,
  law_code text,
  law_name text,
  article_number text,
  change_kind text NOT NULL CHECK (change_kind IN ('degisiklik', 'ek', 'mulga', 'iptal')),
  excerpt text
);
CREATE UNIQUE INDEX rg_item_statutes_natural ON public.rg_item_statutes
  (item_id, coalesce(law_number, ''), coalesce(article_number, ''), change_kind);
CREATE INDEX rg_item_statutes_statute ON public.rg_item_statutes (statute_id);

DO $$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['statutes', 'statute_versions', 'statute_amendments', 'rg_items', 'rg_item_statutes'] LOOP
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON public.%I FROM anon, authenticated', t);
    EXECUTE format('CREATE POLICY %I ON public.%I FOR SELECT TO anon, authenticated USING (true)', t || '_read', t);
  END LOOP;
END
$$;

CREATE TABLE public.rg_alert_dismissals (
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users ON DELETE CASCADE,
  item_id uuid NOT NULL REFERENCES public.rg_items ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (user_id, item_id)
);
ALTER TABLE public.rg_alert_dismissals ENABLE ROW LEVEL SECURITY;
CREATE POLICY rg_alert_dismissals_own ON public.rg_alert_dismissals FOR ALL TO authenticated
  USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid());

-- Office membership, as little of it as sharing needs: which users work in which office. Members
-- see their own rows; offices are made and filled by staff (the service role).
CREATE TABLE IF NOT EXISTS public.office_members (
  office_id uuid NOT NULL,
  user_id uuid NOT NULL REFERENCES auth.users ON DELETE CASCADE,
  PRIMARY KEY (office_id, user_id)
);
ALTER TABLE public.office_members ENABLE ROW LEVEL SECURITY;
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON public.office_members FROM anon, authenticated;
CREATE POLICY office_members_own ON public.office_members FOR SELECT TO authenticated USING (user_id = auth.uid());

-- Whether the signed-in user and `p_user` belong to one office. Definer rights: the caller sees
-- only its own membership rows, not the colleague's.
CREATE OR REPLACE FUNCTION public.is_office_colleague(p_user uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
  SELECT auth.uid() IS NOT NULL AND EXISTS (
    SELECT 1 FROM public.office_members mine JOIN public.office_members theirs USING (office_id)
    WHERE mine.user_id = auth.uid() AND theirs.user_id = p_user)
$$;

CREATE TABLE public.saved_statutes (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users ON DELETE CASCADE,
  statute_id uuid NOT NULL REFERENCES public.statutes ON DELETE CASCADE,
  case_file_id uuid,
  notes text CHECK (notes IS NULL OR length(notes) <= 4000),
  visibility text NOT NULL DEFAULT 'private' CHECK (visibility IN ('private', 'org')),
  created_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (user_id, statute_id)
);
CREATE INDEX saved_statutes_user ON public.saved_statutes (user_id, created_at DESC);
ALTER TABLE public.saved_statutes ENABLE ROW LEVEL SECURITY;
CREATE POLICY saved_statutes_read ON public.saved_statutes FOR SELECT TO authenticated
  USING (user_id = auth.uid() OR (visibility = 'org' AND public.is_office_colleague(user_id)));
CREATE POLICY saved_statutes_insert ON public.saved_statutes FOR INSERT TO authenticated
  WITH CHECK (user_id = auth.uid());
CREATE POLICY saved_statutes_update ON public.saved_statutes FOR UPDATE TO authenticated
  USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid());
CREATE POLICY saved_statutes_delete ON public.saved_statutes FOR DELETE TO authenticated
  USING (user_id = auth.uid());

-- What the import tool has loaded: one row per corpus file, so an unchanged file is skipped.
CREATE TABLE IF NOT EXISTS _backend.corpus_imports (
  name text PRIMARY KEY,
  sha256 text NOT NULL,
  imported_at timestamptz NOT NULL DEFAULT now(),
  counts jsonb
);
