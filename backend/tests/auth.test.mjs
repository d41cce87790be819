// Authentication as the interface uses it, through the real supabase-js client.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { makeClient, signedInClient, startTestBackend, uniqueEmail } from "./helpers.mjs";

let backend;
before(async () => {
  backend = await startTestBackend({ env: { DORAVEK_JWT_EXPIRY: "3600" } });
});
after(async () => {
  await backend?.stop();
});

describe("e-mail sign-up", () => {
  test("sign-up → code → session → refresh → sign-out", async () => {
    const email = uniqueEmail("kayit");
    const client = makeClient(backend);
    const metadata = { full_name: "Ayşe Yılmaz", consent_version: "2026-09-23", consent_terms: true };
    const signUp = await client.auth.signUp({ email, password: "Sifre1234", options: { data: metadata } });
    assert.equal(signUp.error, null);
    assert.equal(signUp.data.session, null, "no session before the code");
    assert.equal(signUp.data.user.identities.length, 1);
    assert.equal(signUp.data.user.email_confirmed_at, null);

    // Not confirmed yet: password sign-in is refused with the text the interface looks for.
    const early = await client.auth.signInWithPassword({ email, password: "Sifre1234" });
    assert.match(early.error.message, /email not confirmed/i);

    const [mail] = await backend.readAuthCodes(email);
    assert.match(mail.code, /^\d{6}$/);
    const wrong = await client.auth.verifyOtp({ email, token: mail.code === "000000" ? "111111" : "000000", type: "signup" });
    assert.match(wrong.error.message, /expired or is invalid/);

    const verified = await client.auth.verifyOtp({ email, token: mail.code, type: "signup" });
    assert.equal(verified.error, null);
    const session = verified.data.session;
    assert.ok(session.access_token && session.refresh_token);
    assert.ok(verified.data.user.email_confirmed_at);
    assert.deepEqual(
      { name: verified.data.user.user_metadata.full_name, consent: verified.data.user.user_metadata.consent_terms },
      { name: "Ayşe Yılmaz", consent: true },
    );
    // A code works once.
    const again = await makeClient(backend).auth.verifyOtp({ email, token: mail.code, type: "signup" });
    assert.ok(again.error);

    const refreshed = await client.auth.refreshSession();
    assert.equal(refreshed.error, null);
    assert.notEqual(refreshed.data.session.refresh_token, session.refresh_token, "refresh tokens rotate");
    // The rotated-out token is dead, and presenting it ends that session.
    const replay = await makeClient(backend).auth.refreshSession({ refresh_token: session.refresh_token });
    assert.match(replay.error.message, /Already Used/);
    const afterReplay = await makeClient(backend).auth.refreshSession({ refresh_token: refreshed.data.session.refresh_token });
    assert.ok(afterReplay.error, "a replayed token revokes the whole session");

    const fresh = await client.auth.signInWithPassword({ email, password: "Sifre1234" });
    assert.equal(fresh.error, null);
    const user = await client.auth.getUser();
    assert.equal(user.data.user.email, email);
    assert.equal((await client.auth.signOut({ scope: "local" })).error, null);
    assert.equal((await client.auth.getSession()).data.session, null);
    // The signed-out session's access token no longer reads the user.
    const stale = await makeClient(backend).auth.getUser(fresh.data.session.access_token);
    assert.match(stale.error?.message ?? "", /session/i);
  });

  test("verification by token hash, and an existing address gives a user without identities", async () => {
    const email = uniqueEmail("hash");
    const client = makeClient(backend);
    await client.auth.signUp({ email, password: "Sifre1234" });
    const [mail] = await backend.readAuthCodes(email);
    const { data, error } = await client.auth.verifyOtp({ token_hash: mail.token_hash, type: "signup" });
    assert.equal(error, null);
    assert.equal(data.user.email, email);
    const dup = await makeClient(backend).auth.signUp({ email, password: "Baska1234" });
    assert.equal(dup.error, null);
    assert.deepEqual(dup.data.user.identities, []);
    // The existing password still holds.
    assert.equal((await makeClient(backend).auth.signInWithPassword({ email, password: "Baska1234" })).error?.message, "Invalid login credentials");
  });

  test("password reset by recovery code, then sign-in with the new password", async () => {
    const { email } = await signedInClient(backend, uniqueEmail("sifre"));
    const client = makeClient(backend);
    assert.equal((await client.auth.resetPasswordForEmail(email)).error, null);
    const [mail] = (await backend.readAuthCodes(email)).filter((c) => c.type === "recovery");
    const verified = await client.auth.verifyOtp({ email, token: mail.code, type: "recovery" });
    assert.equal(verified.error, null);
    assert.equal((await client.auth.updateUser({ password: "YeniSifre99" })).error, null);
    assert.equal((await makeClient(backend).auth.signInWithPassword({ email, password: "Sifre1234" })).error?.message, "Invalid login credentials");
    assert.equal((await makeClient(backend).auth.signInWithPassword({ email, password: "YeniSifre99" })).error, null);
  });

  test("metadata updates merge and a weak password is refused", async () => {
    const { client } = await signedInClient(backend);
    const updated = await client.auth.updateUser({ data: { unvan: "Av." } });
    assert.equal(updated.error, null);
    assert.equal(updated.data.user.user_metadata.unvan, "Av.");
    const weak = await client.auth.updateUser({ password: "123" });
    assert.equal(weak.error?.code, "weak_password");
  });

  test("resends are limited per address when an interval is set", async () => {
    const limited = await startTestBackend({ resendInterval: 60 });
    try {
      const email = uniqueEmail("sik");
      const client = makeClient(limited);
      await client.auth.signUp({ email, password: "Sifre1234" });
      const resend = await client.auth.resend({ email, type: "signup" });
      assert.match(resend.error.message, /For security purposes/);
      assert.equal(resend.error.status, 429);
    } finally {
      await limited.stop();
    }
  });
});

describe("other ways in", () => {
  test("anonymous sign-in gives an anonymous session", async () => {
    const client = makeClient(backend);
    const { data, error } = await client.auth.signInAnonymously();
    assert.equal(error, null);
    assert.equal(data.user.is_anonymous, true);
    assert.equal(data.user.email, "");
  });

  test("Google sign-in completes locally with a PKCE code on the redirect target", async () => {
    const client = makeClient(backend);
    const email = uniqueEmail("google");
    const { data, error } = await client.auth.signInWithOAuth({
      provider: "google",
      options: { redirectTo: "doravek://callback", skipBrowserRedirect: true, queryParams: { login_hint: email } },
    });
    assert.equal(error, null);
    const response = await fetch(data.url, { redirect: "manual" });
    assert.equal(response.status, 302);
    const location = new URL(response.headers.get("location"));
    assert.equal(location.protocol, "doravek:");
    const code = location.searchParams.get("code");
    const exchanged = await client.auth.exchangeCodeForSession(code);
    assert.equal(exchanged.error, null);
    assert.equal(exchanged.data.user.email, email);
    assert.ok(exchanged.data.user.email_confirmed_at);
    // The code is single-use, and useless without the verifier that started the flow.
    assert.ok((await client.auth.exchangeCodeForSession(code)).error);
    const other = await makeClient(backend).auth.signInWithOAuth({
      provider: "google",
      options: { redirectTo: "doravek://callback", skipBrowserRedirect: true, queryParams: { login_hint: email } },
    });
    const code2 = new URL((await fetch(other.data.url, { redirect: "manual" })).headers.get("location")).searchParams.get("code");
    const stolen = await makeClient(backend).auth.exchangeCodeForSession(code2);
    assert.ok(stolen.error, "an exchange without the original code verifier fails");
  });

  test("redirect targets outside the allowed list are refused", async () => {
    const url = `${backend.url}/auth/v1/authorize?provider=google&redirect_to=${encodeURIComponent("https://evil.example/cb")}&login_hint=a@b.co`;
    const response = await fetch(url, { redirect: "manual" });
    assert.equal(response.status, 400);
    const sneaky = `${backend.url}/auth/v1/authorize?provider=google&redirect_to=${encodeURIComponent("http://localhost:1@evil.example/")}&login_hint=a@b.co`;
    assert.equal((await fetch(sneaky, { redirect: "manual" })).status, 400);
  });

  test("blocked and disposable addresses cannot sign up", async () => {
    const service = makeClient(backend, { key: backend.serviceKey });
    const banned = uniqueEmail("yasak");
    assert.equal((await service.from("kayit_yasakli_emailler").insert({ email: banned })).error, null);
    const anon = makeClient(backend);
    assert.equal((await anon.rpc("email_kayit_yasakli", { p_email: " " + banned.toUpperCase() })).data, true);
    assert.equal((await anon.rpc("email_domain_blocked", { p_email: "x@sub.mailinator.com" })).data, true);
    assert.equal((await anon.rpc("email_domain_blocked", { p_email: "x@ornek.com.tr" })).data, false);
    for (const email of [banned, "biri@yopmail.com"]) {
      const { error } = await anon.auth.signUp({ email, password: "Sifre1234" });
      assert.ok(error, email);
    }
  });
});

describe("tokens", () => {
  test("forged, expired and foreign tokens are refused with JSON errors", async () => {
    const { session } = await signedInClient(backend);
    const [h, p, s] = session.access_token.split(".");
    const claims = JSON.parse(Buffer.from(p, "base64url").toString());
    const forged = `${h}.${Buffer.from(JSON.stringify({ ...claims, role: "service_role" })).toString("base64url")}.${s}`;
    const none = `${Buffer.from('{"alg":"none","typ":"JWT"}').toString("base64url")}.${p}.`;
    for (const token of [forged, none, "not-a-token", session.access_token.slice(0, -2) + "xx"]) {
      for (const path of ["/rest/v1/test_notes?select=*", "/auth/v1/user"]) {
        const response = await fetch(backend.url + path, { headers: { apikey: backend.anonKey, Authorization: "Bearer " + token } });
        assert.ok([401, 403].includes(response.status), `${path} ${response.status}`);
        const body = await response.json();
        assert.ok(body.message || body.msg, JSON.stringify(body));
      }
    }
  });

  test("an expired access token is refused and the client recovers by refreshing", async () => {
    const short = await startTestBackend({ env: { DORAVEK_JWT_EXPIRY: "1" } });
    try {
      const { client, session } = await signedInClient(short);
      await new Promise((r) => setTimeout(r, 2100));
      const direct = await fetch(short.url + "/rest/v1/test_notes?select=id", {
        headers: { apikey: short.anonKey, Authorization: "Bearer " + session.access_token },
      });
      assert.equal(direct.status, 401);
      assert.equal((await direct.json()).code, "PGRST303");
      // getSession() notices the expiry and refreshes with the refresh token.
      const { data } = await client.auth.getSession();
      assert.notEqual(data.session.access_token, session.access_token);
    } finally {
      await short.stop();
    }
  });
});

describe("administration with the service key", () => {
  test("create a confirmed user, ban it, lift the ban, delete it", async () => {
    const service = makeClient(backend, { key: backend.serviceKey });
    const email = uniqueEmail("yonetim");
    const created = await service.auth.admin.createUser({ email, password: "Sifre1234", email_confirm: true, user_metadata: { full_name: "Deneme" } });
    assert.equal(created.error, null);
    const id = created.data.user.id;
    const client = makeClient(backend);
    assert.equal((await client.auth.signInWithPassword({ email, password: "Sifre1234" })).error, null);

    assert.equal((await service.auth.admin.updateUserById(id, { ban_duration: "24h" })).error, null);
    const banned = await client.auth.getUser();
    assert.ok(banned.error, "the banned user's session is gone");
    assert.match((await makeClient(backend).auth.signInWithPassword({ email, password: "Sifre1234" })).error.message, /banned/);
    await service.auth.admin.updateUserById(id, { ban_duration: "none" });
    const back = makeClient(backend);
    assert.equal((await back.auth.signInWithPassword({ email, password: "Sifre1234" })).error, null);

    assert.equal((await service.auth.admin.deleteUser(id)).error, null);
    const gone = await back.auth.getUser();
    assert.ok(gone.error);
    assert.match(gone.error.message, /does not exist|not found/i);

    const { session } = await signedInClient(backend);
    const refused = await fetch(`${backend.url}/auth/v1/admin/users`, {
      method: "POST",
      headers: { apikey: backend.anonKey, Authorization: "Bearer " + session.access_token, "Content-Type": "application/json" },
      body: JSON.stringify({ email: uniqueEmail(), password: "Sifre1234" }),
    });
    assert.equal(refused.status, 403);
  });
});
