-- Connector keys for the user's own assistant programs, and the assistants that connected with
-- them. The key itself never reaches the backend from the screen: only its SHA-256 digest and a
-- display prefix are stored. A user may hold one key; deleting it ends every connection at once,
-- because the key check below finds nothing any more.
CREATE SCHEMA IF NOT EXISTS extensions;
CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA extensions;

-- MCP access withdrawn by staff, beside the account-wide suspension; written with the service role.
CREATE TABLE public.mcp_suspensions (
  user_id uuid PRIMARY KEY REFERENCES auth.users ON DELETE CASCADE,
  reason text,
  created_at timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE public.mcp_suspensions ENABLE ROW LEVEL SECURITY;
REVOKE ALL ON public.mcp_suspensions FROM anon, authenticated;

-- Policies run with the caller's rights, which cannot see either suspension table.
CREATE FUNCTION public.mcp_access_suspended(p_user uuid)
RETURNS boolean LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
  SELECT EXISTS (SELECT 1 FROM public.mcp_suspensions WHERE user_id = p_user)
      OR EXISTS (SELECT 1 FROM public.hesap_durumlari WHERE user_id = p_user)
$$;
REVOKE EXECUTE ON FUNCTION public.mcp_access_suspended(uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.mcp_access_suspended(uuid) TO authenticated, service_role;

CREATE TABLE public.mcp_keys (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL REFERENCES auth.users ON DELETE CASCADE,
  key_hash text NOT NULL UNIQUE CHECK (key_hash ~ '^[0-9a-f]{64}$'),
  key_prefix text NOT NULL CHECK (key_prefix = 'oauth' OR (char_length(key_prefix) = 13 AND right(key_prefix, 1) = '…')),
  label text CHECK (label IS NULL OR char_length(label) <= 80),
  created_at timestamptz NOT NULL DEFAULT now(),
  last_used_at timestamptz,
  revoked_at timestamptz,
  used_day date,
  used_today integer NOT NULL DEFAULT 0,
  last_client text,
  last_client_version text,
  last_connected_at timestamptz
);
-- One key per account. A unique index rather than a check before the insert, so two inserts
-- racing each other are refused the same way; the screen recognises the index's name.
CREATE UNIQUE INDEX mcp_key_limit ON public.mcp_keys (user_id);
ALTER TABLE public.mcp_keys ENABLE ROW LEVEL SECURITY;
REVOKE UPDATE, TRUNCATE ON public.mcp_keys FROM anon, authenticated;
CREATE POLICY mcp_keys_read_own ON public.mcp_keys FOR SELECT TO authenticated USING (user_id = auth.uid());
CREATE POLICY mcp_keys_delete_own ON public.mcp_keys FOR DELETE TO authenticated USING (user_id = auth.uid());
CREATE POLICY mcp_keys_insert_own ON public.mcp_keys FOR INSERT TO authenticated
  WITH CHECK (user_id = auth.uid()
              AND NOT coalesce((auth.jwt() ->> 'is_anonymous')::boolean, false)
              AND NOT public.mcp_access_suspended(auth.uid()));

CREATE TABLE public.mcp_clients (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  key_id uuid NOT NULL REFERENCES public.mcp_keys ON DELETE CASCADE,
  client_name text NOT NULL CHECK (char_length(client_name) <= 200),
  client_version text CHECK (client_version IS NULL OR char_length(client_version) <= 100),
  first_seen_at timestamptz NOT NULL DEFAULT now(),
  last_seen_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (key_id, client_name)
);
ALTER TABLE public.mcp_clients ENABLE ROW LEVEL SECURITY;
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON public.mcp_clients FROM anon, authenticated;
CREATE POLICY mcp_clients_read_own ON public.mcp_clients FOR SELECT TO authenticated
  USING (EXISTS (SELECT 1 FROM public.mcp_keys k WHERE k.id = key_id AND k.user_id = auth.uid()));

-- The key check of the MCP server: the presented key is hashed here, so what is compared is the
-- digest the screen stored. Unknown, deleted and revoked keys are refused alike (the caller learns
-- nothing about which). An accepted use is counted per UTC day and the client remembered.
CREATE FUNCTION public.mcp_key_check(p_key text, p_client_name text DEFAULT NULL, p_client_version text DEFAULT NULL)
RETURNS jsonb LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, extensions, pg_temp AS $$
DECLARE
  matched public.mcp_keys;
  today date := (now() AT TIME ZONE 'UTC')::date;
  client text := nullif(left(btrim(coalesce(p_client_name, '')), 200), '');
  version text := nullif(left(btrim(coalesce(p_client_version, '')), 100), '');
BEGIN
  SELECT * INTO matched FROM public.mcp_keys
   WHERE key_hash = encode(digest(convert_to(coalesce(p_key, ''), 'UTF8'), 'sha256'), 'hex') AND revoked_at IS NULL;
  IF NOT FOUND OR public.mcp_access_suspended(matched.user_id) THEN
    RAISE EXCEPTION 'Geçersiz ya da silinmiş anahtar.' USING ERRCODE = '28000', HINT = 'invalid_key';
  END IF;
  UPDATE public.mcp_keys SET
    last_used_at = now(),
    used_today = CASE WHEN used_day = today THEN used_today + 1 ELSE 1 END,
    used_day = today,
    last_client = coalesce(client, last_client),
    last_client_version = CASE WHEN client IS NULL THEN last_client_version ELSE version END,
    last_connected_at = CASE WHEN client IS NULL THEN last_connected_at ELSE now() END
  WHERE id = matched.id;
  IF client IS NOT NULL THEN
    INSERT INTO public.mcp_clients (key_id, client_name, client_version) VALUES (matched.id, client, version)
    ON CONFLICT (key_id, client_name) DO UPDATE SET last_seen_at = now(), client_version = EXCLUDED.client_version;
  END IF;
  RETURN jsonb_build_object('user_id', matched.user_id, 'key_id', matched.id);
END
$$;
REVOKE EXECUTE ON FUNCTION public.mcp_key_check(text, text, text) FROM PUBLIC, anon, authenticated;
GRANT EXECUTE ON FUNCTION public.mcp_key_check(text, text, text) TO service_role;
