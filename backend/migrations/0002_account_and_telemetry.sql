-- Account standing, consents, device registration, advertising arrivals, client events and the
-- one-time feedback prompt.

CREATE TABLE public.client_events (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users ON DELETE CASCADE,
  event text NOT NULL CHECK (length(event) BETWEEN 1 AND 64),
  props jsonb NOT NULL DEFAULT '{}' CHECK (jsonb_typeof(props) = 'object'),
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX client_events_user ON public.client_events (user_id, created_at);
ALTER TABLE public.client_events ENABLE ROW LEVEL SECURITY;
-- Signed-in, non-anonymous users write their own events; nobody reads them through the API.
CREATE POLICY client_events_insert ON public.client_events FOR INSERT TO authenticated
  WITH CHECK (user_id = auth.uid() AND coalesce((auth.jwt() ->> 'is_anonymous')::boolean, false) = false);

CREATE TABLE public.user_consents (
  user_id uuid NOT NULL REFERENCES auth.users ON DELETE CASCADE,
  kind text NOT NULL CHECK (kind ~ '^[a-z_]{1,40}$'),
  version text NOT NULL CHECK (length(version) BETWEEN 1 AND 20),
  granted boolean NOT NULL,
  granted_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (user_id, kind, version)
);
ALTER TABLE public.user_consents ENABLE ROW LEVEL SECURITY;
CREATE POLICY user_consents_own ON public.user_consents FOR SELECT TO authenticated USING (user_id = auth.uid());

CREATE FUNCTION public.set_consent(p_kind text, p_version text, p_granted boolean)
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
  IF auth.uid() IS NULL THEN
    RAISE EXCEPTION 'Giriş gerekli.' USING ERRCODE = '42501';
  END IF;
  INSERT INTO public.user_consents (user_id, kind, version, granted, granted_at)
  VALUES (auth.uid(), p_kind, p_version, coalesce(p_granted, false), now())
  ON CONFLICT (user_id, kind, version) DO UPDATE SET granted = EXCLUDED.granted, granted_at = now();
END
$$;

-- Suspended or closing accounts; written by staff (service role) only.
CREATE TABLE public.hesap_durumlari (
  user_id uuid PRIMARY KEY REFERENCES auth.users ON DELETE CASCADE,
  durum text NOT NULL CHECK (durum IN ('askida', 'kapatilacak')),
  neden text,
  askida_at timestamptz NOT NULL DEFAULT now(),
  kalici_at timestamptz,
  yasakli boolean NOT NULL DEFAULT false
);
ALTER TABLE public.hesap_durumlari ENABLE ROW LEVEL SECURITY;

CREATE FUNCTION public.hesap_durumum()
RETURNS jsonb LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
  SELECT CASE h.durum
    WHEN 'askida' THEN jsonb_build_object('durum', 'askida', 'neden', h.neden, 'askida_at', h.askida_at)
    ELSE jsonb_build_object('durum', 'kapatilacak', 'kalici_at', coalesce(h.kalici_at, h.askida_at + interval '30 days'), 'yasakli', h.yasakli)
  END
  FROM public.hesap_durumlari h WHERE h.user_id = auth.uid()
$$;

-- Addresses that may not open an account again (closed with a ban), and throw-away mail domains.
CREATE TABLE public.kayit_yasakli_emailler (
  email text PRIMARY KEY CHECK (email = lower(email)),
  neden text,
  created_at timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE public.kayit_yasakli_emailler ENABLE ROW LEVEL SECURITY;

CREATE TABLE public.email_domain_blocklist (
  domain text PRIMARY KEY CHECK (domain = lower(domain))
);
ALTER TABLE public.email_domain_blocklist ENABLE ROW LEVEL SECURITY;
INSERT INTO public.email_domain_blocklist (domain) VALUES
  ('mailinator.com'), ('guerrillamail.com'), ('10minutemail.com'), ('yopmail.com'), ('temp-mail.org'), ('trashmail.com');

CREATE FUNCTION public.email_kayit_yasakli(p_email text)
RETURNS boolean LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
  SELECT EXISTS (SELECT 1 FROM public.kayit_yasakli_emailler WHERE email = lower(btrim(p_email)))
$$;

CREATE FUNCTION public.email_domain_blocked(p_email text)
RETURNS boolean LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
  -- The domain and every parent domain of it: sub.mailinator.com is as disposable as mailinator.com.
  SELECT EXISTS (
    SELECT 1 FROM public.email_domain_blocklist b
    WHERE lower(split_part(btrim(p_email), '@', 2)) = b.domain
       OR lower(split_part(btrim(p_email), '@', 2)) LIKE '%.' || b.domain)
$$;

-- Refusal at account creation, as the hosted service's hook does: the authentication service
-- answers "Database error saving new user".
CREATE FUNCTION auth.refuse_blocked_signup() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.email IS NOT NULL AND (public.email_kayit_yasakli(NEW.email) OR public.email_domain_blocked(NEW.email)) THEN
    RAISE EXCEPTION 'e-posta adresi kayda kapalı';
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER refuse_blocked_signup BEFORE INSERT OR UPDATE OF email ON auth.users
  FOR EACH ROW EXECUTE FUNCTION auth.refuse_blocked_signup();

CREATE TABLE public.user_devices (
  user_id uuid NOT NULL REFERENCES auth.users ON DELETE CASCADE,
  device_id text NOT NULL CHECK (length(device_id) BETWEEN 1 AND 64),
  first_seen timestamptz NOT NULL DEFAULT now(),
  last_seen timestamptz NOT NULL DEFAULT now(),
  seen_count integer NOT NULL DEFAULT 1,
  PRIMARY KEY (user_id, device_id)
);
ALTER TABLE public.user_devices ENABLE ROW LEVEL SECURITY;
CREATE POLICY user_devices_own ON public.user_devices FOR SELECT TO authenticated USING (user_id = auth.uid());

CREATE FUNCTION public.register_device(p_device_id text)
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
  IF auth.uid() IS NULL OR coalesce((auth.jwt() ->> 'is_anonymous')::boolean, false) THEN
    RAISE EXCEPTION 'Giriş gerekli.' USING ERRCODE = '42501';
  END IF;
  INSERT INTO public.user_devices (user_id, device_id) VALUES (auth.uid(), p_device_id)
  ON CONFLICT (user_id, device_id) DO UPDATE SET last_seen = now(), seen_count = user_devices.seen_count + 1;
END
$$;

CREATE TABLE public.reklam_gelisleri (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  kaynak text NOT NULL CHECK (length(kaynak) BETWEEN 1 AND 40),
  kanal text CHECK (length(kanal) <= 40),
  kampanya text CHECK (length(kampanya) <= 40),
  uygulama text CHECK (length(uygulama) <= 20),
  sayfa text CHECK (length(sayfa) <= 80),
  mobil boolean,
  user_id uuid DEFAULT auth.uid(),
  created_at timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE public.reklam_gelisleri ENABLE ROW LEVEL SECURITY;

CREATE FUNCTION public.reklam_gelis_kaydet(p_kaynak text, p_kanal text DEFAULT NULL, p_kampanya text DEFAULT NULL,
                                           p_uygulama text DEFAULT NULL, p_sayfa text DEFAULT NULL, p_mobil boolean DEFAULT NULL)
RETURNS void LANGUAGE sql SECURITY DEFINER SET search_path = public, pg_temp AS $$
  INSERT INTO public.reklam_gelisleri (kaynak, kanal, kampanya, uygulama, sayfa, mobil, user_id)
  VALUES (left(p_kaynak, 40), left(p_kanal, 40), left(p_kampanya, 40), left(p_uygulama, 20), left(p_sayfa, 80), p_mobil, auth.uid())
$$;

CREATE TABLE public.kullanici_reklam_kaynagi (
  user_id uuid PRIMARY KEY REFERENCES auth.users ON DELETE CASCADE,
  kaynak text NOT NULL CHECK (length(kaynak) BETWEEN 1 AND 40),
  kanal text CHECK (length(kanal) <= 40),
  kampanya text CHECK (length(kampanya) <= 40),
  bagli_at timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE public.kullanici_reklam_kaynagi ENABLE ROW LEVEL SECURITY;
CREATE POLICY kullanici_reklam_kaynagi_own ON public.kullanici_reklam_kaynagi FOR SELECT TO authenticated USING (user_id = auth.uid());

-- The first source bound to an account stays; later calls change nothing.
CREATE FUNCTION public.reklam_kaynagi_bagla(p_kaynak text, p_kanal text DEFAULT NULL, p_kampanya text DEFAULT NULL)
RETURNS boolean LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
  IF auth.uid() IS NULL THEN
    RAISE EXCEPTION 'Giriş gerekli.' USING ERRCODE = '42501';
  END IF;
  INSERT INTO public.kullanici_reklam_kaynagi (user_id, kaynak, kanal, kampanya)
  VALUES (auth.uid(), left(p_kaynak, 40), left(p_kanal, 40), left(p_kampanya, 40))
  ON CONFLICT (user_id) DO NOTHING;
  RETURN true;
END
$$;

CREATE TABLE public.feedback_prompts (
  user_id uuid PRIMARY KEY REFERENCES auth.users ON DELETE CASCADE,
  gosterildi_at timestamptz,
  ertelendi_at timestamptz,
  ertele_sayisi integer NOT NULL DEFAULT 0
);
ALTER TABLE public.feedback_prompts ENABLE ROW LEVEL SECURITY;

-- Shown once; a postponement hides it for 14 days.
CREATE FUNCTION public.feedback_prompt_state()
RETURNS jsonb LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
  SELECT jsonb_build_object('goster',
    auth.uid() IS NOT NULL
    AND NOT coalesce((auth.jwt() ->> 'is_anonymous')::boolean, false)
    AND NOT EXISTS (
      SELECT 1 FROM public.feedback_prompts f WHERE f.user_id = auth.uid()
        AND (f.gosterildi_at IS NOT NULL OR f.ertelendi_at > now() - interval '14 days')))
$$;

CREATE FUNCTION public.feedback_prompt_mark(p_ertele boolean)
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
  IF auth.uid() IS NULL THEN
    RAISE EXCEPTION 'Giriş gerekli.' USING ERRCODE = '42501';
  END IF;
  IF coalesce(p_ertele, false) THEN
    INSERT INTO public.feedback_prompts (user_id, ertelendi_at, ertele_sayisi) VALUES (auth.uid(), now(), 1)
    ON CONFLICT (user_id) DO UPDATE SET ertelendi_at = now(), ertele_sayisi = feedback_prompts.ertele_sayisi + 1;
  ELSE
    INSERT INTO public.feedback_prompts (user_id, gosterildi_at) VALUES (auth.uid(), now())
    ON CONFLICT (user_id) DO UPDATE SET gosterildi_at = coalesce(feedback_prompts.gosterildi_at, now());
  END IF;
END
$$;

-- Procedures that need a signed-in user are not offered to anon at all.
REVOKE EXECUTE ON FUNCTION public.set_consent(text, text, boolean), public.hesap_durumum(), public.register_device(text),
  public.reklam_kaynagi_bagla(text, text, text), public.feedback_prompt_state(), public.feedback_prompt_mark(boolean)
  FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.set_consent(text, text, boolean), public.hesap_durumum(), public.register_device(text),
  public.reklam_kaynagi_bagla(text, text, text), public.feedback_prompt_state(), public.feedback_prompt_mark(boolean)
  TO authenticated, service_role;
