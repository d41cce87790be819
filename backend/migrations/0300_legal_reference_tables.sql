-- Legal reference data: public holidays, court-fee rates, the attorney-fee tariff, interest-rate
-- periods, sentence-execution ratios and labour constants. Every signed-in user reads them; only
-- staff (the service role) change them. The rows the program starts with come from 0301, which is
-- generated from the engine's built-in data.

CREATE TABLE public.legal_holidays (
  date date PRIMARY KEY,
  name text NOT NULL DEFAULT '',
  half boolean NOT NULL DEFAULT false
);

CREATE TABLE public.legal_fee_rates (
  year integer NOT NULL CHECK (year BETWEEN 1900 AND 9999),
  key text NOT NULL CHECK (length(key) BETWEEN 1 AND 64),
  value numeric NOT NULL,
  source text,
  verified_at timestamptz,
  PRIMARY KEY (year, key)
);

CREATE TABLE public.legal_aaut_tariff (
  year integer NOT NULL CHECK (year BETWEEN 1900 AND 9999),
  step_order integer NOT NULL CHECK (step_order >= 0),
  upper_limit numeric,
  percentage numeric NOT NULL,
  source text,
  verified_at timestamptz,
  PRIMARY KEY (year, step_order)
);

CREATE TABLE public.legal_interest_rates (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  type text NOT NULL CHECK (length(type) BETWEEN 1 AND 64),
  period_start date NOT NULL,
  period_end date CHECK (period_end IS NULL OR period_end >= period_start),
  rate numeric NOT NULL,
  source text,
  verified_at timestamptz,
  UNIQUE (type, period_start)
);

CREATE TABLE public.legal_infaz_rules (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  effective_year integer NOT NULL CHECK (effective_year BETWEEN 1900 AND 9999),
  category text NOT NULL CHECK (length(category) BETWEEN 1 AND 64),
  kosullu_orani numeric NOT NULL,
  denetimli_kapisi_ay integer NOT NULL,
  legal_ref text,
  notes text,
  verified_at timestamptz,
  UNIQUE (effective_year, category)
);

CREATE TABLE public.legal_labor_constants (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  year integer NOT NULL CHECK (year BETWEEN 1900 AND 9999),
  key text NOT NULL CHECK (length(key) BETWEEN 1 AND 64),
  value numeric NOT NULL,
  valid_from date,
  source text,
  verified_at timestamptz
);
CREATE UNIQUE INDEX legal_labor_constants_key ON public.legal_labor_constants (year, key, coalesce(valid_from, '0001-01-01'));

DO $$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['legal_holidays', 'legal_fee_rates', 'legal_aaut_tariff',
                           'legal_interest_rates', 'legal_infaz_rules', 'legal_labor_constants'] LOOP
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON public.%I FROM anon, authenticated', t);
    EXECUTE format('CREATE POLICY %I ON public.%I FOR SELECT TO authenticated USING (true)', t || '_read', t);
  END LOOP;
END
$$;
