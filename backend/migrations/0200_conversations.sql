-- Assistant conversations: one row per conversation, one per message, links to case files, the
-- attachments' texts, the last result list of a search conversation, and the recovery table the
-- server functions fill when an answer outlives its connection. Every row belongs to one user and
-- only that user reaches it through the API.

CREATE TABLE public.chats (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users ON DELETE CASCADE,
  mode text NOT NULL CHECK (mode IN ('sohbet', 'karar', 'mevzuat', 'dilekce', 'sozlesme', 'karsilastir')),
  title text CHECK (title IS NULL OR length(title) <= 200),
  case_file_id uuid,
  last_query text,
  last_filters jsonb,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  deleted_at timestamptz
);
CREATE INDEX chats_user_updated ON public.chats (user_id, updated_at DESC);
CREATE INDEX chats_user_deleted ON public.chats (user_id, deleted_at DESC) WHERE deleted_at IS NOT NULL;
ALTER TABLE public.chats ENABLE ROW LEVEL SECURITY;
CREATE POLICY chats_own ON public.chats FOR ALL TO authenticated
  USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid());

-- Moving a conversation to the deleted list or back is not activity: the lists keep their order.
CREATE FUNCTION public.chats_touch() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.deleted_at IS NOT DISTINCT FROM OLD.deleted_at THEN
    NEW.updated_at := now();
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER chats_touch BEFORE UPDATE ON public.chats FOR EACH ROW EXECUTE FUNCTION public.chats_touch();

CREATE TABLE public.chat_messages (
  id uuid PRIMARY KEY,
  chat_id uuid NOT NULL REFERENCES public.chats ON DELETE CASCADE,
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users ON DELETE CASCADE,
  idx integer NOT NULL CHECK (idx >= 0),
  kind text NOT NULL CHECK (kind IN ('user', 'assistant')),
  text text NOT NULL DEFAULT '',
  status text CHECK (status IS NULL OR status IN ('streaming', 'done', 'error')),
  error text,
  citations jsonb,
  selected_ids jsonb,
  filter_chips jsonb,
  context_items jsonb,
  meta jsonb,
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX chat_messages_chat ON public.chat_messages (chat_id, idx);
ALTER TABLE public.chat_messages ENABLE ROW LEVEL SECURITY;
CREATE POLICY chat_messages_own ON public.chat_messages FOR ALL TO authenticated
  USING (user_id = auth.uid())
  WITH CHECK (user_id = auth.uid() AND EXISTS (SELECT 1 FROM public.chats c WHERE c.id = chat_id AND c.user_id = auth.uid()));

-- A new message is activity of its conversation.
CREATE FUNCTION public.chat_messages_touch() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  UPDATE public.chats SET updated_at = now() WHERE id = NEW.chat_id;
  RETURN NEW;
END
$$;
CREATE TRIGGER chat_messages_touch AFTER INSERT ON public.chat_messages FOR EACH ROW EXECUTE FUNCTION public.chat_messages_touch();

CREATE TABLE public.chat_case_files (
  chat_id uuid NOT NULL REFERENCES public.chats ON DELETE CASCADE,
  case_file_id uuid NOT NULL,
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (chat_id, case_file_id)
);
ALTER TABLE public.chat_case_files ENABLE ROW LEVEL SECURITY;
CREATE POLICY chat_case_files_own ON public.chat_case_files FOR ALL TO authenticated
  USING (user_id = auth.uid())
  WITH CHECK (user_id = auth.uid() AND EXISTS (SELECT 1 FROM public.chats c WHERE c.id = chat_id AND c.user_id = auth.uid()));

CREATE TABLE public.sohbet_ekleri (
  chat_id uuid PRIMARY KEY REFERENCES public.chats ON DELETE CASCADE,
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users ON DELETE CASCADE,
  files jsonb NOT NULL DEFAULT '[]' CHECK (jsonb_typeof(files) = 'array'),
  updated_at timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE public.sohbet_ekleri ENABLE ROW LEVEL SECURITY;
CREATE POLICY sohbet_ekleri_own ON public.sohbet_ekleri FOR ALL TO authenticated
  USING (user_id = auth.uid())
  WITH CHECK (user_id = auth.uid() AND EXISTS (SELECT 1 FROM public.chats c WHERE c.id = chat_id AND c.user_id = auth.uid()));

CREATE TABLE public.search_snapshots (
  chat_id uuid PRIMARY KEY REFERENCES public.chats ON DELETE CASCADE,
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users ON DELETE CASCADE,
  mode text NOT NULL CHECK (mode IN ('karar', 'mevzuat')),
  query text NOT NULL DEFAULT '',
  filters jsonb,
  payload jsonb NOT NULL,
  created_at timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE public.search_snapshots ENABLE ROW LEVEL SECURITY;
CREATE POLICY search_snapshots_own ON public.search_snapshots FOR ALL TO authenticated
  USING (user_id = auth.uid())
  WITH CHECK (user_id = auth.uid() AND EXISTS (SELECT 1 FROM public.chats c WHERE c.id = chat_id AND c.user_id = auth.uid()));

-- Filled by the server functions (service role) keyed by the client's message id; the owner reads
-- and consumes (deletes) it.
CREATE TABLE public.sohbet_kurtarma (
  mesaj_id uuid PRIMARY KEY,
  user_id uuid NOT NULL REFERENCES auth.users ON DELETE CASCADE,
  metin text,
  veri jsonb,
  created_at timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE public.sohbet_kurtarma ENABLE ROW LEVEL SECURITY;
CREATE POLICY sohbet_kurtarma_read ON public.sohbet_kurtarma FOR SELECT TO authenticated USING (user_id = auth.uid());
CREATE POLICY sohbet_kurtarma_consume ON public.sohbet_kurtarma FOR DELETE TO authenticated USING (user_id = auth.uid());
