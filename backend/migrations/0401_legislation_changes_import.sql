-- Loading Official Gazette items, amendment history and earlier article texts: staff (the service
-- role) or the import tool send rows as JSON; every row is checked before any is written, the
-- article each row names is found by law number and article number, and a row sent again updates
-- the one stored instead of adding a second. Nothing is deleted. The row shapes are documented in
-- backend/README.md.

CREATE FUNCTION public.legislation_import_fail(p_line integer, p_message text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'Satır %: %', p_line, p_message USING HINT = 'invalid_row';
END
$$;

CREATE FUNCTION public.legislation_import_date(p_value text, p_line integer, p_field text, p_required boolean)
RETURNS date LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF p_value IS NULL OR p_value = '' THEN
    IF p_required THEN PERFORM public.legislation_import_fail(p_line, p_field || ' gerekli.'); END IF;
    RETURN NULL;
  END IF;
  IF p_value !~ '^\d{4}-\d{2}-\d{2}$' THEN
    PERFORM public.legislation_import_fail(p_line, p_field || ' YYYY-AA-GG biçiminde bir tarih olmalı.');
  END IF;
  RETURN p_value::date;
EXCEPTION WHEN datetime_field_overflow OR invalid_datetime_format THEN
  PERFORM public.legislation_import_fail(p_line, p_field || ' geçerli bir tarih değil.');
  RETURN NULL;
END
$$;

CREATE FUNCTION public.legislation_import_text(p_row jsonb, p_field text, p_line integer, p_required boolean, p_max integer)
RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE v text;
BEGIN
  IF p_row ? p_field AND jsonb_typeof(p_row -> p_field) NOT IN ('string', 'number', 'null') THEN
    PERFORM public.legislation_import_fail(p_line, p_field || ' metin olmalı.');
  END IF;
  v := nullif(btrim(p_row ->> p_field), '');
  IF v IS NULL AND p_required THEN PERFORM public.legislation_import_fail(p_line, p_field || ' gerekli.'); END IF;
  IF length(v) > p_max THEN PERFORM public.legislation_import_fail(p_line, p_field || ' çok uzun.'); END IF;
  RETURN v;
END
$$;

CREATE FUNCTION public.legislation_import_kind(p_value text, p_line integer) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF p_value IS NULL OR p_value NOT IN ('degisiklik', 'ek', 'mulga', 'iptal') THEN
    PERFORM public.legislation_import_fail(p_line, 'change_kind degisiklik, ek, mulga ya da iptal olmalı.');
  END IF;
  RETURN p_value;
END
$$;

CREATE FUNCTION public.legislation_import_url(p_value text, p_line integer) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF p_value IS NOT NULL AND p_value !~ '^https://[^\s]+$' THEN
    PERFORM public.legislation_import_fail(p_line, 'url https:// ile başlayan bir adres olmalı.');
  END IF;
  RETURN p_value;
END
$$;

-- The stored article a row names, or null when the corpus does not hold it.
CREATE FUNCTION public.legislation_import_statute(p_law_number text, p_article text) RETURNS uuid
LANGUAGE sql STABLE AS $$
  SELECT id FROM public.statutes WHERE law_number = p_law_number AND article_number = p_article LIMIT 1
$$;

CREATE FUNCTION public.import_legislation_changes(p_rows jsonb) RETURNS jsonb
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
DECLARE
  r jsonb;
  link jsonb;
  i integer := 0;
  line integer;
  kind text;
  item uuid;
  statute uuid;
  law_no text;
  article text;
  n_items integer := 0;
  n_links integer := 0;
  n_amendments integer := 0;
  n_versions integer := 0;
BEGIN
  IF jsonb_typeof(p_rows) IS DISTINCT FROM 'array' THEN
    RAISE EXCEPTION 'Satırlar bir JSON dizisi olmalı.' USING HINT = 'invalid_row';
  END IF;
  IF jsonb_array_length(p_rows) > 100000 THEN
    RAISE EXCEPTION 'Bir yüklemede en çok 100 000 satır olabilir.' USING HINT = 'invalid_row';
  END IF;
  FOR r IN SELECT value FROM jsonb_array_elements(p_rows) LOOP
    i := i + 1;
    line := coalesce(CASE WHEN jsonb_typeof(r -> '_line') = 'number' THEN (r ->> '_line')::integer END, i);
    IF jsonb_typeof(r) IS DISTINCT FROM 'object' THEN PERFORM legislation_import_fail(line, 'JSON nesnesi değil.'); END IF;
    kind := r ->> 'kind';
    IF kind = 'rg_item' THEN
      INSERT INTO rg_items (rg_date, rg_no, title, url, category)
      VALUES (legislation_import_date(r ->> 'rg_date', line, 'rg_date', true),
              legislation_import_text(r, 'rg_no', line, false, 32),
              legislation_import_text(r, 'title', line, true, 2000),
              legislation_import_url(legislation_import_text(r, 'url', line, false, 2000), line),
              legislation_import_text(r, 'category', line, false, 200))
      ON CONFLICT (rg_date, rg_no, title) DO UPDATE SET url = excluded.url, category = excluded.category
      RETURNING id INTO item;
      n_items := n_items + 1;
      IF r ? 'statutes' AND jsonb_typeof(r -> 'statutes') IS DISTINCT FROM 'array' THEN
        PERFORM legislation_import_fail(line, 'statutes bir dizi olmalı.');
      END IF;
      FOR link IN SELECT value FROM jsonb_array_elements(coalesce(r -> 'statutes', '[]'::jsonb)) LOOP
        IF jsonb_typeof(link) IS DISTINCT FROM 'object' THEN PERFORM legislation_import_fail(line, 'statutes öğesi JSON nesnesi değil.'); END IF;
        law_no := legislation_import_text(link, 'law_number', line, false, 16);
        IF law_no IS NULL AND legislation_import_text(link, 'law_code', line, false, 32) IS NULL THEN
          PERFORM legislation_import_fail(line, 'statutes öğesinde law_number ya da law_code gerekli.');
        END IF;
        article := legislation_import_text(link, 'article_number', line, false, 64);
        statute := CASE WHEN article IS NOT NULL THEN legislation_import_statute(law_no, article) END;
        INSERT INTO rg_item_statutes (item_id, statute_id, law_number, law_code, law_name, article_number, change_kind, excerpt)
        VALUES (item, statute, law_no, legislation_import_text(link, 'law_code', line, false, 32),
                legislation_import_text(link, 'law_name', line, false, 500), article,
                legislation_import_kind(link ->> 'change_kind', line),
                legislation_import_text(link, 'excerpt', line, false, 20000))
        ON CONFLICT (item_id, coalesce(law_number, ''), coalesce(article_number, ''), change_kind) DO UPDATE
          SET statute_id = excluded.statute_id, law_code = excluded.law_code, law_name = excluded.law_name,
              excerpt = excluded.excerpt;
        n_links := n_links + 1;
      END LOOP;
    ELSIF kind = 'amendment' THEN
      law_no := legislation_import_text(r, 'law_number', line, true, 16);
      article := legislation_import_text(r, 'article_number', line, true, 64);
      INSERT INTO statute_amendments (statute_id, law_number, law_code, article_number, change_kind, change_date, amending_law_no, raw)
      VALUES (legislation_import_statute(law_no, article), law_no, legislation_import_text(r, 'law_code', line, false, 32),
              article, legislation_import_kind(r ->> 'change_kind', line),
              legislation_import_date(r ->> 'change_date', line, 'change_date', false),
              legislation_import_text(r, 'amending_law_no', line, false, 16),
              legislation_import_text(r, 'raw', line, false, 20000))
      ON CONFLICT (law_number, article_number, change_kind, coalesce(change_date, '-infinity'::date), coalesce(amending_law_no, ''))
      DO UPDATE SET statute_id = excluded.statute_id, law_code = excluded.law_code, raw = excluded.raw;
      n_amendments := n_amendments + 1;
    ELSIF kind = 'version' THEN
      law_no := legislation_import_text(r, 'law_number', line, true, 16);
      article := legislation_import_text(r, 'article_number', line, true, 64);
      statute := legislation_import_statute(law_no, article);
      IF statute IS NULL THEN
        PERFORM legislation_import_fail(line, law_no || ' sayılı Kanunun ' || article || '. maddesi bulunamadı.');
      END IF;
      IF jsonb_typeof(r -> 'version_no') IS DISTINCT FROM 'number' OR (r ->> 'version_no') !~ '^\d{1,6}$' THEN
        PERFORM legislation_import_fail(line, 'version_no sıfır ya da pozitif bir tam sayı olmalı.');
      END IF;
      INSERT INTO statute_versions (statute_id, version_no, text, captured_at, note)
      VALUES (statute, (r ->> 'version_no')::integer, legislation_import_text(r, 'text', line, true, 1000000),
              legislation_import_date(r ->> 'captured_at', line, 'captured_at', false),
              legislation_import_text(r, 'note', line, false, 20000))
      ON CONFLICT (statute_id, version_no) DO UPDATE SET text = excluded.text, captured_at = excluded.captured_at,
        note = excluded.note;
      n_versions := n_versions + 1;
    ELSE
      PERFORM legislation_import_fail(line, 'kind rg_item, amendment ya da version olmalı.');
    END IF;
  END LOOP;
  RETURN jsonb_build_object('rg_items', n_items, 'rg_item_statutes', n_links,
                            'statute_amendments', n_amendments, 'statute_versions', n_versions);
END
$$;

REVOKE EXECUTE ON FUNCTION public.import_legislation_changes(jsonb) FROM PUBLIC, anon, authenticated;
GRANT EXECUTE ON FUNCTION public.import_legislation_changes(jsonb) TO service_role;
REVOKE EXECUTE ON FUNCTION public.legislation_import_fail(integer, text),
  public.legislation_import_date(text, integer, text, boolean),
  public.legislation_import_text(jsonb, text, integer, boolean, integer),
  public.legislation_import_kind(text, integer), public.legislation_import_url(text, integer),
  public.legislation_import_statute(text, text) FROM PUBLIC, anon, authenticated;
