-- Ranked statute search. The caller (the search server function, the assistant's retrieval)
-- plans the query with the engine: explicit references ("TBK 344") and folded word terms, a
-- trailing '*' marking a prefix ("kirac*"). Referenced articles come first, in the order given;
-- then articles matching any term, ranked by the terms' rarity in the corpus (a word found in few
-- articles says more), a match in the article's title counting more, neighbouring query words
-- standing close in the text adding more, and long articles damped so they do not win on bulk.

CREATE FUNCTION public.search_statutes(p_terms text[], p_references jsonb DEFAULT '[]'::jsonb,
                                       p_codes text[] DEFAULT NULL, p_limit integer DEFAULT 20)
RETURNS TABLE (id uuid, law_code text, law_number text, law_name text, article_number text, title text,
               text text, source_url text, status text, metin_tarihi date, article_order integer,
               score double precision, matched text)
LANGUAGE sql STABLE SET search_path = public, pg_temp AS $$
  WITH lim AS (SELECT greatest(1, least(coalesce(p_limit, 20), 50)) AS n),
  refs AS (
    SELECT r.ordinality AS pos, nullif(r.value ->> 'law_number', '') AS law_number,
           nullif(r.value ->> 'law_code', '') AS law_code, r.value ->> 'article' AS article
    FROM jsonb_array_elements(CASE WHEN jsonb_typeof(p_references) = 'array' THEN p_references ELSE '[]'::jsonb END)
         WITH ORDINALITY AS r(value, ordinality)
    LIMIT 20),
  by_reference AS (
    SELECT DISTINCT ON (s.id) s.id, 1000.0 - refs.pos AS score
    FROM refs JOIN statutes s ON s.article_number = refs.article
     AND (CASE WHEN refs.law_number IS NOT NULL THEN s.law_number = refs.law_number ELSE s.law_code = refs.law_code END)
    WHERE p_codes IS NULL OR s.law_code = ANY (p_codes)
    ORDER BY s.id, refs.pos),
  terms AS (
    SELECT u.t, u.i,
           to_tsquery('simple', quote_literal(rtrim(u.t, '*')) || CASE WHEN u.t LIKE '%*' THEN ':*' ELSE '' END) AS q,
           to_tsquery('simple', quote_literal(rtrim(u.t, '*')) || CASE WHEN u.t LIKE '%*' THEN ':*A' ELSE ':A' END) AS q_title
    FROM unnest(p_terms[1:24]) WITH ORDINALITY AS u(t, i)
    WHERE u.t ~ '^[[:alnum:]]{1,40}\*?$'),
  total AS (SELECT greatest(count(*), 1)::double precision AS n FROM statutes),
  weighted AS (
    SELECT terms.*, ln(1 + (total.n - df.c + 0.5) / (df.c + 0.5)) AS idf
    FROM terms, total, LATERAL (SELECT count(*)::double precision AS c FROM statutes s WHERE s.search_vector @@ terms.q) df),
  term_count AS (SELECT greatest(count(*), 1)::double precision AS n FROM weighted),
  pairs AS (
    SELECT tsquery_phrase(a.q, b.q, 2) AS q, a.idf + b.idf AS idf
    FROM weighted a JOIN weighted b ON b.i = a.i + 1),
  any_term AS (SELECT string_agg('(' || q::text || ')', ' | ')::tsquery AS q FROM terms),
  candidates AS (
    SELECT s.id, s.search_vector FROM statutes s, any_term
    WHERE any_term.q IS NOT NULL AND s.search_vector @@ any_term.q
      AND (p_codes IS NULL OR s.law_code = ANY (p_codes))
      AND s.id NOT IN (SELECT id FROM by_reference)),
  term_scores AS (
    SELECT c.id,
           sum(w.idf * ((c.search_vector @@ w.q)::int + 1.5 * (c.search_vector @@ w.q_title)::int)) AS s,
           count(*) FILTER (WHERE c.search_vector @@ w.q) / (SELECT n FROM term_count) AS coverage
    FROM candidates c CROSS JOIN weighted w GROUP BY c.id),
  pair_scores AS (
    SELECT c.id, coalesce(sum(0.5 * p.idf) FILTER (WHERE c.search_vector @@ p.q), 0) AS s
    FROM candidates c LEFT JOIN pairs p ON true GROUP BY c.id),
  by_text AS (
    SELECT c.id, (ts.s + ps.s) * (0.5 + 0.5 * ts.coverage)
                 / (0.6 + 0.4 * sqrt(greatest(length(c.search_vector), 1) / 100.0)) AS score
    FROM candidates c JOIN term_scores ts USING (id) JOIN pair_scores ps USING (id)
    ORDER BY 2 DESC LIMIT (SELECT n FROM lim)),
  ranked AS (
    SELECT id, score, 'reference' AS matched FROM by_reference
    UNION ALL SELECT id, score, 'text' FROM by_text)
  SELECT s.id, s.law_code, s.law_number, s.law_name, s.article_number, s.title, s.text, s.source_url, s.status,
         s.metin_tarihi, s.article_order, r.score, r.matched
  FROM ranked r JOIN statutes s USING (id)
  ORDER BY r.matched = 'reference' DESC, r.score DESC, s.article_order
  LIMIT (SELECT n FROM lim)
$$;
