-- The masking map: for each user, which placeholder stands for which personal value. Every device of
-- the user loads it and claims its new placeholders through pii_map_claim, so that one person or
-- number keeps one placeholder on every device and in every conversation.

CREATE TABLE public.pii_map (
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users ON DELETE CASCADE,
  value_key text NOT NULL CHECK (length(value_key) BETWEEN 3 AND 2000),
  placeholder text NOT NULL CHECK (placeholder ~ '^\[[A-Z_]{2,16}_[0-9]{1,6}\]$'),
  category text NOT NULL CHECK (category ~ '^[A-Z_]{2,16}$'),
  n integer NOT NULL CHECK (n >= 1),
  value text NOT NULL CHECK (length(value) <= 4000),
  created_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (user_id, value_key),
  UNIQUE (user_id, placeholder),
  CHECK (placeholder = '[' || category || '_' || n || ']')
);
CREATE INDEX pii_map_category ON public.pii_map (user_id, category, n);
ALTER TABLE public.pii_map ENABLE ROW LEVEL SECURITY;
CREATE POLICY pii_map_own ON public.pii_map FOR ALL TO authenticated
  USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid());

-- Claims placeholders for value keys. The first claim of a key wins and stays; a later claim of
-- the same key gets the held placeholder back. A claimed placeholder already held for another
-- value is not given twice: the key gets the next free number of its category. Claims of one user
-- are serialised, so two devices racing with different numbers for one value both end up with the
-- placeholder of whichever committed first. Returns, for every well-formed entry in order, the
-- placeholder now held for its key.
CREATE FUNCTION public.pii_map_claim(p_user uuid, p_entries jsonb)
RETURNS TABLE (value_key text, placeholder text)
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
  e jsonb;
  v_key text;
  v_cat text;
  v_claimed text;
  v_value text;
  v_n integer;
  v_held text;
BEGIN
  IF auth.uid() IS NULL OR p_user IS DISTINCT FROM auth.uid() THEN
    RAISE EXCEPTION 'Bu eşleme tablosuna yazma yetkiniz yok.' USING ERRCODE = '42501';
  END IF;
  IF p_entries IS NULL OR jsonb_typeof(p_entries) <> 'array' THEN
    RAISE EXCEPTION 'Eşleme kayıtları liste olmalı.' USING ERRCODE = '22023';
  END IF;
  IF jsonb_array_length(p_entries) > 5000 THEN
    RAISE EXCEPTION 'Bir seferde en çok 5000 eşleme kaydı gönderilebilir.' USING ERRCODE = '22023';
  END IF;
  PERFORM pg_advisory_xact_lock(hashtextextended('pii_map:' || p_user::text, 0));
  FOR e IN SELECT x FROM jsonb_array_elements(p_entries) AS t(x) LOOP
    IF jsonb_typeof(e) <> 'object' THEN CONTINUE; END IF;
    v_key := e ->> 'value_key';
    v_cat := e ->> 'category';
    v_claimed := e ->> 'placeholder';
    v_value := e ->> 'value';
    IF v_key IS NULL OR length(v_key) NOT BETWEEN 3 AND 2000 OR v_value IS NULL OR length(v_value) > 4000
       OR v_cat IS NULL OR v_cat !~ '^[A-Z_]{2,16}$' THEN
      CONTINUE;
    END IF;
    SELECT m.placeholder INTO v_held FROM public.pii_map m WHERE m.user_id = p_user AND m.value_key = v_key;
    IF NOT FOUND THEN
      v_n := NULL;
      IF v_claimed ~ ('^\[' || v_cat || '_[1-9][0-9]{0,5}\]$')
         AND NOT EXISTS (SELECT 1 FROM public.pii_map m WHERE m.user_id = p_user AND m.placeholder = v_claimed) THEN
        v_n := substring(v_claimed FROM '_([0-9]+)\]$')::integer;
      ELSE
        SELECT coalesce(max(m.n), 0) + 1 INTO v_n FROM public.pii_map m WHERE m.user_id = p_user AND m.category = v_cat;
      END IF;
      v_held := '[' || v_cat || '_' || v_n || ']';
      INSERT INTO public.pii_map (user_id, value_key, placeholder, category, n, value)
      VALUES (p_user, v_key, v_held, v_cat, v_n, v_value);
    END IF;
    value_key := v_key;
    placeholder := v_held;
    RETURN NEXT;
  END LOOP;
END
$$;
