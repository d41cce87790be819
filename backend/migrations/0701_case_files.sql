-- Case files: the office's record of one client matter, its documents (with the source files in the
-- `case-docs` bucket), the links from saved content, the activity log and the AI-use log.
-- Access: the owner; the owner's office colleagues while the case is shared with the office
-- (`visibility` 'org': they read and edit; only the owner deletes or changes visibility); nobody
-- else. Every table below asks the same two functions, so sharing rules live in one place.

-- A minimal office: a name. Membership is office_members (made by staff) and the shared
-- is_office_colleague() check of the legislation tables.
CREATE TABLE public.offices (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  name text NOT NULL CHECK (btrim(name) <> '' AND length(name) <= 200),
  created_at timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE public.offices ENABLE ROW LEVEL SECURITY;
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON public.offices FROM anon, authenticated;
CREATE POLICY offices_members_read ON public.offices FOR SELECT TO authenticated
  USING (EXISTS (SELECT 1 FROM public.office_members m WHERE m.office_id = id AND m.user_id = auth.uid()));

CREATE TABLE public.case_files (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users ON DELETE CASCADE,
  name text NOT NULL CHECK (btrim(name) <> '' AND length(name) <= 300),
  client_name text CHECK (length(client_name) <= 300),
  opposing_party text CHECK (length(opposing_party) <= 300),
  file_no text CHECK (length(file_no) <= 100),
  court text CHECK (length(court) <= 300),
  subject text CHECK (length(subject) <= 500),
  description text CHECK (length(description) <= 20000),
  status text NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'archived', 'closed')),
  visibility text NOT NULL DEFAULT 'private' CHECK (visibility IN ('private', 'org')),
  sensitive boolean NOT NULL DEFAULT false,
  uyap_dosya_id text CHECK (length(uyap_dosya_id) <= 100),
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  deleted_at timestamptz
);
CREATE INDEX case_files_user_updated ON public.case_files (user_id, updated_at DESC) WHERE deleted_at IS NULL;

-- Who may read / change a case (not deleted). Definer rights: a colleague's case row is looked up
-- without the caller's policies, and the answer is only a yes or no.
CREATE FUNCTION public.can_read_case_file(p_case uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
  SELECT auth.uid() IS NOT NULL AND EXISTS (
    SELECT 1 FROM public.case_files c
    WHERE c.id = p_case AND c.deleted_at IS NULL
      AND (c.user_id = auth.uid() OR (c.visibility = 'org' AND public.is_office_colleague(c.user_id))))
$$;
CREATE FUNCTION public.can_edit_case_file(p_case uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
  SELECT public.can_read_case_file(p_case)
$$;

ALTER TABLE public.case_files ENABLE ROW LEVEL SECURITY;
CREATE POLICY case_files_read ON public.case_files FOR SELECT TO authenticated
  USING (user_id = auth.uid() OR (visibility = 'org' AND public.is_office_colleague(user_id)));
CREATE POLICY case_files_insert ON public.case_files FOR INSERT TO authenticated
  WITH CHECK (user_id = auth.uid());
CREATE POLICY case_files_update ON public.case_files FOR UPDATE TO authenticated
  USING (user_id = auth.uid() OR (visibility = 'org' AND deleted_at IS NULL AND public.is_office_colleague(user_id)))
  WITH CHECK (user_id = auth.uid() OR (visibility = 'org' AND public.is_office_colleague(user_id)));
CREATE POLICY case_files_delete ON public.case_files FOR DELETE TO authenticated
  USING (user_id = auth.uid());

-- Colleagues edit the matter, not its ownership: the owner alone changes visibility, deletes
-- (soft), or gives the case away. Timestamps are the server's.
CREATE FUNCTION public.case_files_guard() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF auth.uid() IS NOT NULL AND auth.uid() <> OLD.user_id AND (
       NEW.user_id <> OLD.user_id OR NEW.visibility <> OLD.visibility
       OR NEW.deleted_at IS DISTINCT FROM OLD.deleted_at) THEN
    RAISE EXCEPTION 'Bu değişikliği yalnızca dosyanın sahibi yapabilir.' USING ERRCODE = '42501';
  END IF;
  IF auth.uid() IS NOT NULL AND NEW.user_id <> OLD.user_id THEN
    RAISE EXCEPTION 'Dosyanın sahibi değiştirilemez.' USING ERRCODE = '42501';
  END IF;
  NEW.created_at := OLD.created_at;
  NEW.updated_at := now();
  RETURN NEW;
END
$$;
CREATE TRIGGER case_files_guard BEFORE UPDATE ON public.case_files FOR EACH ROW EXECUTE FUNCTION public.case_files_guard();

CREATE TABLE public.case_documents (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  case_file_id uuid NOT NULL REFERENCES public.case_files ON DELETE CASCADE,
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users ON DELETE CASCADE,
  name text NOT NULL CHECK (btrim(name) <> '' AND length(name) <= 300),
  mime text CHECK (length(mime) <= 200),
  size_bytes bigint CHECK (size_bytes IS NULL OR size_bytes >= 0),
  pages integer CHECK (pages IS NULL OR pages >= 0),
  extracted_text text,
  truncated boolean NOT NULL DEFAULT false,
  ocr_pages integer CHECK (ocr_pages IS NULL OR ocr_pages >= 0),
  storage_path text CHECK (length(storage_path) <= 1024),
  kaynak text CHECK (length(kaynak) <= 100),
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX case_documents_case ON public.case_documents (case_file_id, created_at DESC);
ALTER TABLE public.case_documents ENABLE ROW LEVEL SECURITY;
CREATE POLICY case_documents_read ON public.case_documents FOR SELECT TO authenticated
  USING (public.can_read_case_file(case_file_id));
CREATE POLICY case_documents_insert ON public.case_documents FOR INSERT TO authenticated
  WITH CHECK (user_id = auth.uid() AND public.can_edit_case_file(case_file_id));
CREATE POLICY case_documents_update ON public.case_documents FOR UPDATE TO authenticated
  USING (public.can_edit_case_file(case_file_id)) WITH CHECK (public.can_edit_case_file(case_file_id));
CREATE POLICY case_documents_delete ON public.case_documents FOR DELETE TO authenticated
  USING (public.can_edit_case_file(case_file_id));

-- A document stays with its case and its uploader.
CREATE FUNCTION public.case_documents_guard() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.case_file_id <> OLD.case_file_id OR NEW.user_id <> OLD.user_id THEN
    RAISE EXCEPTION 'Belge başka bir dosyaya ya da kullanıcıya taşınamaz.' USING ERRCODE = '42501';
  END IF;
  NEW.created_at := OLD.created_at;
  RETURN NEW;
END
$$;
CREATE TRIGGER case_documents_guard BEFORE UPDATE ON public.case_documents FOR EACH ROW EXECUTE FUNCTION public.case_documents_guard();

-- A new or changed document is activity of its case.
CREATE FUNCTION public.case_documents_touch() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
  UPDATE public.case_files SET updated_at = now() WHERE id = coalesce(NEW.case_file_id, OLD.case_file_id);
  RETURN NULL;
END
$$;
CREATE TRIGGER case_documents_touch AFTER INSERT OR DELETE ON public.case_documents FOR EACH ROW EXECUTE FUNCTION public.case_documents_touch();

-- The source files: `<uid>/<document id>/<safe name>` in `case-docs`, written by that uid while
-- they may change that document, read or removed by exactly those who may read or change it.
INSERT INTO storage.buckets (id, name, public, file_size_limit, allowed_mime_types)
VALUES ('case-docs', 'case-docs', false, 26214400, NULL);

CREATE FUNCTION public.case_document_of_object(p_name text) RETURNS uuid
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN (storage.foldername(p_name))[2] ~ '^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$'
              AND array_length(storage.foldername(p_name), 1) = 2
         THEN (storage.foldername(p_name))[2]::uuid END
$$;
CREATE FUNCTION public.case_document_access(p_document uuid, p_edit boolean) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
  SELECT EXISTS (
    SELECT 1 FROM public.case_documents d WHERE d.id = p_document
      AND CASE WHEN p_edit THEN public.can_edit_case_file(d.case_file_id) ELSE public.can_read_case_file(d.case_file_id) END)
$$;

CREATE POLICY case_docs_read ON storage.objects FOR SELECT TO authenticated
  USING (bucket_id = 'case-docs' AND public.case_document_access(public.case_document_of_object(name), false));
CREATE POLICY case_docs_insert ON storage.objects FOR INSERT TO authenticated
  WITH CHECK (bucket_id = 'case-docs' AND (storage.foldername(name))[1] = auth.uid()::text
              AND public.case_document_access(public.case_document_of_object(name), true));
CREATE POLICY case_docs_update ON storage.objects FOR UPDATE TO authenticated
  USING (bucket_id = 'case-docs' AND (storage.foldername(name))[1] = auth.uid()::text
         AND public.case_document_access(public.case_document_of_object(name), true))
  WITH CHECK (bucket_id = 'case-docs' AND (storage.foldername(name))[1] = auth.uid()::text
              AND public.case_document_access(public.case_document_of_object(name), true));
CREATE POLICY case_docs_delete ON storage.objects FOR DELETE TO authenticated
  USING (bucket_id = 'case-docs' AND public.case_document_access(public.case_document_of_object(name), true));

-- Saved content and conversations point only at cases their owner may read.
CREATE TABLE IF NOT EXISTS public.saved_analyses (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users ON DELETE CASCADE,
  contract_text text,
  contract_name text CHECK (length(contract_name) <= 300),
  contract_kind text CHECK (length(contract_kind) <= 50),
  payload jsonb NOT NULL DEFAULT '{}',
  overall_risk text CHECK (length(overall_risk) <= 50),
  case_file_id uuid,
  notes text CHECK (notes IS NULL OR length(notes) <= 4000),
  visibility text NOT NULL DEFAULT 'private' CHECK (visibility IN ('private', 'org')),
  created_at timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE public.saved_analyses ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS saved_analyses_read ON public.saved_analyses;
DROP POLICY IF EXISTS saved_analyses_write ON public.saved_analyses;
CREATE POLICY saved_analyses_read ON public.saved_analyses FOR SELECT TO authenticated
  USING (user_id = auth.uid() OR (visibility = 'org' AND public.is_office_colleague(user_id)));
CREATE POLICY saved_analyses_write ON public.saved_analyses FOR ALL TO authenticated
  USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid());

ALTER TABLE public.saved_analyses ADD COLUMN IF NOT EXISTS notes text CHECK (notes IS NULL OR length(notes) <= 4000);

-- Checked when the link is made or moved, not on every later change: a conversation whose case
-- was unshared since keeps working.
CREATE FUNCTION public.case_link_guard() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF auth.uid() IS NOT NULL AND NEW.case_file_id IS NOT NULL AND NOT public.can_read_case_file(NEW.case_file_id) THEN
    RAISE EXCEPTION 'Dosya bulunamadı.' USING ERRCODE = '42501';
  END IF;
  RETURN NEW;
END
$$;
DO $$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['chats', 'chat_case_files', 'saved_decisions', 'saved_statutes', 'saved_analyses'] LOOP
    EXECUTE format('CREATE TRIGGER %I BEFORE INSERT ON public.%I FOR EACH ROW EXECUTE FUNCTION public.case_link_guard()',
                   t || '_case_link_insert', t);
    EXECUTE format('CREATE TRIGGER %I BEFORE UPDATE OF case_file_id ON public.%I FOR EACH ROW
                    WHEN (NEW.case_file_id IS DISTINCT FROM OLD.case_file_id) EXECUTE FUNCTION public.case_link_guard()',
                   t || '_case_link_update', t);
  END LOOP;
END
$$;
CREATE INDEX IF NOT EXISTS chats_case ON public.chats (case_file_id) WHERE case_file_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS chat_case_files_case ON public.chat_case_files (case_file_id);

-- Activity log. Written only through case_file_log (anyone who may read the case: opening and
-- downloading are activity too), read by those who may read the case.
CREATE TABLE public.case_file_activity (
  id bigserial PRIMARY KEY,
  case_file_id uuid NOT NULL REFERENCES public.case_files ON DELETE CASCADE,
  user_id uuid REFERENCES auth.users ON DELETE SET NULL,
  action text NOT NULL CHECK (action IN ('open', 'doc_open', 'doc_download', 'doc_upload', 'doc_delete', 'doc_rename',
    'note_add', 'case_update', 'content_add', 'content_remove', 'share', 'accept', 'decline', 'revoke', 'leave', 'update')),
  target text CHECK (length(target) <= 500),
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX case_file_activity_case ON public.case_file_activity (case_file_id, created_at DESC);
ALTER TABLE public.case_file_activity ENABLE ROW LEVEL SECURITY;
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON public.case_file_activity FROM anon, authenticated;
CREATE POLICY case_file_activity_read ON public.case_file_activity FOR SELECT TO authenticated
  USING (public.can_read_case_file(case_file_id));

CREATE FUNCTION public.case_file_log(p_case_file uuid, p_action text, p_target text DEFAULT NULL) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
  IF NOT public.can_read_case_file(p_case_file) THEN
    RAISE EXCEPTION 'Dosya bulunamadı.' USING ERRCODE = '42501';
  END IF;
  INSERT INTO public.case_file_activity (case_file_id, user_id, action, target)
  VALUES (p_case_file, auth.uid(), p_action, left(p_target, 500));
END
$$;

CREATE FUNCTION public.case_file_activity_list(p_case_file uuid, p_limit integer DEFAULT 200)
RETURNS TABLE (action text, target text, email text, is_me boolean, created_at timestamptz)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
  IF NOT public.can_read_case_file(p_case_file) THEN
    RAISE EXCEPTION 'Dosya bulunamadı.' USING ERRCODE = '42501';
  END IF;
  RETURN QUERY
    SELECT a.action, a.target, u.email::text, a.user_id IS NOT DISTINCT FROM auth.uid(), a.created_at
    FROM public.case_file_activity a LEFT JOIN auth.users u ON u.id = a.user_id
    WHERE a.case_file_id = p_case_file
    ORDER BY a.created_at DESC, a.id DESC
    LIMIT least(greatest(coalesce(p_limit, 200), 1), 500);
END
$$;

-- The one check every function that reads a case's contents for the language models goes through:
-- a case in sensitive mode gives nothing.
CREATE FUNCTION public.require_case_for_ai(p_case uuid) RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
  IF NOT public.can_read_case_file(p_case) THEN
    RAISE EXCEPTION 'Dosya bulunamadı.' USING ERRCODE = '42501';
  END IF;
  IF (SELECT sensitive FROM public.case_files WHERE id = p_case) THEN
    RAISE EXCEPTION 'Dosya hassas modda: belgeleri yapay zekâya gönderilmez.' USING ERRCODE = '42501', HINT = 'sensitive';
  END IF;
END
$$;

-- What the assistant's case context is built from, read in one call behind that check. Runs as the
-- caller, so the tables' own policies apply on top.
CREATE FUNCTION public.case_file_context_sources(p_case_file uuid) RETURNS jsonb
LANGUAGE plpgsql STABLE SET search_path = public, pg_temp AS $$
BEGIN
  PERFORM public.require_case_for_ai(p_case_file);
  RETURN jsonb_build_object(
    'case', (SELECT to_jsonb(c) - 'user_id' - 'deleted_at' FROM public.case_files c WHERE c.id = p_case_file),
    'documents', coalesce((SELECT jsonb_agg(jsonb_build_object('name', d.name, 'extracted_text', coalesce(d.extracted_text, ''))
                                            ORDER BY d.created_at, d.id)
                           FROM public.case_documents d WHERE d.case_file_id = p_case_file), '[]'),
    'decisions', coalesce((SELECT jsonb_agg(jsonb_build_object('notes', s.notes, 'title', cd.title, 'court', cd.court,
                                              'summary', cd.summary, 'legal_principle', cd.legal_principle, 'content', cd.content)
                                            ORDER BY s.created_at, s.id)
                           FROM public.saved_decisions s JOIN public.court_decisions cd ON cd.id = s.decision_id
                           WHERE s.case_file_id = p_case_file), '[]'),
    'statutes', coalesce((SELECT jsonb_agg(jsonb_build_object('notes', s.notes, 'law_code', st.law_code,
                                             'article_number', st.article_number, 'law_name', st.law_name, 'text', st.text)
                                           ORDER BY s.created_at, s.id)
                          FROM public.saved_statutes s JOIN public.statutes st ON st.id = s.statute_id
                          WHERE s.case_file_id = p_case_file), '[]'));
END
$$;

-- The AI-use log: one row per use of the language models on a case, verified by the lawyer.
CREATE TABLE public.case_ai_log (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  case_file_id uuid NOT NULL REFERENCES public.case_files ON DELETE CASCADE,
  user_id uuid REFERENCES auth.users ON DELETE SET NULL,
  mode text NOT NULL CHECK (mode IN ('sohbet', 'karar', 'mevzuat', 'dilekce', 'sozlesme', 'karsi-arguman', 'arastirma',
                                     'sure', 'tablo', 'ozet', 'karsilastir')),
  summary text NOT NULL DEFAULT '',
  source_count integer NOT NULL DEFAULT 0 CHECK (source_count >= 0),
  model text,
  masked_count integer NOT NULL DEFAULT 0 CHECK (masked_count >= 0),
  verified boolean NOT NULL DEFAULT false,
  verified_at timestamptz,
  verified_note text,
  verified_by uuid REFERENCES auth.users ON DELETE SET NULL,
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX case_ai_log_case ON public.case_ai_log (case_file_id, created_at DESC);
ALTER TABLE public.case_ai_log ENABLE ROW LEVEL SECURITY;
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON public.case_ai_log FROM anon, authenticated;
CREATE POLICY case_ai_log_read ON public.case_ai_log FOR SELECT TO authenticated
  USING (public.can_read_case_file(case_file_id));

CREATE FUNCTION public.log_case_ai_use(p_case_file uuid, p_mode text, p_summary text, p_source_count integer DEFAULT 0,
                                       p_model text DEFAULT NULL, p_masked_count integer DEFAULT 0) RETURNS uuid
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE new_id uuid;
BEGIN
  IF NOT public.can_read_case_file(p_case_file) THEN
    RAISE EXCEPTION 'Dosya bulunamadı.' USING ERRCODE = '42501';
  END IF;
  INSERT INTO public.case_ai_log (case_file_id, user_id, mode, summary, source_count, model, masked_count)
  VALUES (p_case_file, auth.uid(), p_mode, left(coalesce(p_summary, ''), 2000), greatest(coalesce(p_source_count, 0), 0),
          left(p_model, 200), greatest(coalesce(p_masked_count, 0), 0))
  RETURNING id INTO new_id;
  RETURN new_id;
END
$$;

CREATE FUNCTION public.set_case_ai_verification(p_log uuid, p_verified boolean, p_note text DEFAULT NULL) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE target uuid;
BEGIN
  SELECT case_file_id INTO target FROM public.case_ai_log WHERE id = p_log;
  IF target IS NULL OR NOT public.can_edit_case_file(target) THEN
    RAISE EXCEPTION 'Kayıt bulunamadı.' USING ERRCODE = '42501';
  END IF;
  UPDATE public.case_ai_log
     SET verified = coalesce(p_verified, false),
         verified_at = CASE WHEN coalesce(p_verified, false) THEN now() END,
         verified_by = CASE WHEN coalesce(p_verified, false) THEN auth.uid() END,
         verified_note = nullif(btrim(left(coalesce(p_note, ''), 2000)), '')
   WHERE id = p_log;
END
$$;
