-- Reminders: every date a lawyer must not miss (computed deadlines, hearings, hand-made reminders,
-- the assistant's entries) in one list per user. Through the table only the owner reads or writes,
-- and only with a case they can still read. Colleagues reach reminders of cases shared with the
-- office only through the agenda procedures below, which decide what they may see and change.

CREATE TABLE public.reminders (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users ON DELETE CASCADE,
  case_file_id uuid REFERENCES public.case_files ON DELETE SET NULL,
  assignee_id uuid REFERENCES auth.users ON DELETE SET NULL,
  kind text NOT NULL DEFAULT 'sure' CHECK (length(kind) <= 40),
  label text NOT NULL DEFAULT '' CHECK (length(label) <= 500),
  note text CHECK (length(note) <= 4000),
  due_date date NOT NULL,
  due_time time,
  remind_days_before integer NOT NULL DEFAULT 3 CHECK (remind_days_before IN (0, 1, 3, 7, 14)),
  rule_id text CHECK (length(rule_id) <= 200),
  rule_name text CHECK (length(rule_name) <= 500),
  category text CHECK (length(category) <= 200),
  legal_ref text CHECK (length(legal_ref) <= 1000),
  start_date date,
  mode text CHECK (mode IN ('takvim', 'is-gunu')),
  done_at timestamptz,
  source text NOT NULL DEFAULT 'app' CHECK (length(source) <= 40),
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX reminders_user_due ON public.reminders (user_id, due_date, id);
CREATE INDEX reminders_case_due ON public.reminders (case_file_id, due_date) WHERE done_at IS NULL;

ALTER TABLE public.reminders ENABLE ROW LEVEL SECURITY;
CREATE POLICY reminders_owner ON public.reminders FOR ALL TO authenticated
  USING (user_id = auth.uid() AND (case_file_id IS NULL OR public.can_read_case_file(case_file_id)))
  WITH CHECK (user_id = auth.uid() AND (case_file_id IS NULL OR public.can_read_case_file(case_file_id)));
-- Who is responsible is set only through hatirlatici_ata, which checks the office and the case.
REVOKE INSERT, UPDATE ON public.reminders FROM anon, authenticated;
REVOKE ALL ON public.reminders FROM anon;
GRANT INSERT (id, case_file_id, kind, label, note, due_date, due_time, remind_days_before, rule_id, rule_name,
              category, legal_ref, start_date, mode, done_at, source, user_id)
  ON public.reminders TO authenticated;
GRANT UPDATE (case_file_id, kind, label, note, due_date, due_time, remind_days_before, rule_id, rule_name,
              category, legal_ref, start_date, mode, done_at, source)
  ON public.reminders TO authenticated;

-- May `p_user` read the case of a reminder owned by `p_owner`: the owner always, a colleague of the
-- owner while the case is shared with the office. Definer rights; the answer is only yes or no.
CREATE FUNCTION public.reminder_case_open_to(p_case uuid, p_owner uuid, p_user uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
  SELECT p_case IS NOT NULL AND EXISTS (
    SELECT 1 FROM public.case_files c
    WHERE c.id = p_case AND c.deleted_at IS NULL AND c.user_id = p_owner
      AND (p_user = p_owner OR (c.visibility = 'org' AND EXISTS (
        SELECT 1 FROM public.office_members mine JOIN public.office_members theirs USING (office_id)
        WHERE mine.user_id = p_owner AND theirs.user_id = p_user))))
$$;
REVOKE EXECUTE ON FUNCTION public.reminder_case_open_to(uuid, uuid, uuid) FROM anon, authenticated, PUBLIC;

-- Open items of the next p_gun days (Istanbul's calendar) from cases shared with the office.
CREATE FUNCTION public.buro_gundemi(p_gun integer DEFAULT 60)
RETURNS TABLE (id uuid, due_date date, due_time text, kind text, rule_name text, label text, legal_ref text,
               source text, case_file_id uuid, case_file_name text, sahip_id uuid, atanan_id uuid)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  today date := (now() AT TIME ZONE 'Europe/Istanbul')::date;
BEGIN
  IF auth.uid() IS NULL THEN
    RAISE EXCEPTION 'login_required' USING ERRCODE = '42501';
  END IF;
  RETURN QUERY
    SELECT r.id, r.due_date, to_char(r.due_time, 'HH24:MI'), r.kind, r.rule_name, r.label, r.legal_ref, r.source,
           r.case_file_id, coalesce(nullif(btrim(c.client_name), ''), c.name), r.user_id, r.assignee_id
    FROM public.reminders r JOIN public.case_files c ON c.id = r.case_file_id
    WHERE r.done_at IS NULL AND c.deleted_at IS NULL AND c.visibility = 'org' AND c.user_id = r.user_id
      AND r.due_date BETWEEN today AND today + greatest(0, least(coalesce(p_gun, 60), 366))
      AND public.reminder_case_open_to(r.case_file_id, r.user_id, auth.uid())
      AND EXISTS (SELECT 1 FROM public.office_members m WHERE m.user_id = auth.uid())
    ORDER BY r.due_date, r.due_time NULLS FIRST, r.id;
END;
$$;

-- Owner only; the assignee must be in the owner's office and able to read the case; null unassigns.
CREATE FUNCTION public.hatirlatici_ata(p_id uuid, p_atanan uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  target public.reminders;
BEGIN
  IF auth.uid() IS NULL THEN
    RAISE EXCEPTION 'login_required' USING ERRCODE = '42501';
  END IF;
  SELECT * INTO target FROM public.reminders WHERE id = p_id AND user_id = auth.uid() FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'forbidden' USING ERRCODE = '42501';
  END IF;
  IF p_atanan IS NOT NULL AND NOT public.reminder_case_open_to(target.case_file_id, target.user_id, p_atanan) THEN
    RAISE EXCEPTION 'assignee_not_allowed' USING ERRCODE = '42501';
  END IF;
  UPDATE public.reminders SET assignee_id = p_atanan WHERE id = p_id;
END;
$$;

-- Owner, or the assignee while the case is still open to them.
CREATE FUNCTION public.buro_gundem_tamamla(p_id uuid, p_bitti boolean DEFAULT true) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  target public.reminders;
BEGIN
  IF auth.uid() IS NULL THEN
    RAISE EXCEPTION 'login_required' USING ERRCODE = '42501';
  END IF;
  SELECT * INTO target FROM public.reminders WHERE id = p_id FOR UPDATE;
  IF NOT FOUND OR NOT (target.user_id = auth.uid()
                       OR (target.assignee_id = auth.uid()
                           AND public.reminder_case_open_to(target.case_file_id, target.user_id, auth.uid()))) THEN
    RAISE EXCEPTION 'forbidden' USING ERRCODE = '42501';
  END IF;
  UPDATE public.reminders SET done_at = CASE WHEN coalesce(p_bitti, true) THEN now() END WHERE id = p_id;
END;
$$;
REVOKE EXECUTE ON FUNCTION public.buro_gundemi(integer), public.hatirlatici_ata(uuid, uuid),
  public.buro_gundem_tamamla(uuid, boolean) FROM anon, PUBLIC;

-- The secret of a user's phone-calendar feed: one per user, 244 random bits, made on first ask.
CREATE TABLE public.calendar_tokens (
  user_id uuid PRIMARY KEY REFERENCES auth.users ON DELETE CASCADE,
  token text NOT NULL UNIQUE,
  created_at timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE public.calendar_tokens ENABLE ROW LEVEL SECURITY;
REVOKE ALL ON public.calendar_tokens FROM anon, authenticated;

CREATE FUNCTION public.ensure_calendar_token() RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  found_token text;
BEGIN
  IF auth.uid() IS NULL THEN
    RAISE EXCEPTION 'login_required' USING ERRCODE = '42501';
  END IF;
  INSERT INTO public.calendar_tokens (user_id, token)
    VALUES (auth.uid(), replace(gen_random_uuid()::text || gen_random_uuid()::text, '-', ''))
    ON CONFLICT (user_id) DO NOTHING;
  SELECT token INTO found_token FROM public.calendar_tokens WHERE user_id = auth.uid();
  RETURN found_token;
END;
$$;
REVOKE EXECUTE ON FUNCTION public.ensure_calendar_token() FROM anon, PUBLIC;
