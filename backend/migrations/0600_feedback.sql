-- What users write in the feedback prompt, masked on the device before it is sent. A row belongs to
-- the user who wrote it: they can add and read their own, nobody else reaches it through the API,
-- and a sent text is not edited afterwards. The office reads the table with the service role.
CREATE TABLE public.feedback (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users ON DELETE CASCADE,
  text text NOT NULL CHECK (length(btrim(text)) BETWEEN 1 AND 4000),
  app_version text CHECK (app_version IS NULL OR length(app_version) <= 40),
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX feedback_user_created ON public.feedback (user_id, created_at DESC);
ALTER TABLE public.feedback ENABLE ROW LEVEL SECURITY;
REVOKE UPDATE, DELETE, TRUNCATE ON public.feedback FROM anon, authenticated;
CREATE POLICY feedback_add_own ON public.feedback FOR INSERT TO authenticated WITH CHECK (user_id = auth.uid());
CREATE POLICY feedback_read_own ON public.feedback FOR SELECT TO authenticated USING (user_id = auth.uid());
