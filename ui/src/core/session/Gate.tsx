// The gate decides what the window shows: a spinner while the session is read, the sign-in form or
// overlay, the e-mail code panel, the blocking panel of a suspended account, or the application.
import type { User } from "@supabase/supabase-js";
import { useEffect, useState, type ReactNode } from "react";
import { session } from "../../data/storage";
import { backend } from "../backend/client";
import { config } from "../config";
import { isDesktopHost, openInSystemBrowser } from "../hostAccess";
import { CentredSpinner } from "../ui/Spinner";
import { hesapDurumuOku, hesapDurumunuDinle, isBlocked, type AccountStanding } from "./accountStanding";
import { watchAccount } from "./accountWatch";
import { BlockingPanel } from "./BlockingPanel";
import { gateStateOf, type GateState } from "./gateState";
import { googleConsentPending, GoogleConsentStep } from "./GoogleConsentStep";
import { blockedAccountText } from "./messages";
import { SignInForm } from "./SignInForm";
import { frozenNoteKey, onSignOutMarker, signOutMarkerActive } from "./signOut";
import { UnverifiedPanel } from "./UnverifiedPanel";
import { useChoosingPassword } from "./recoveryFlow";

// Read and removed once per load: the previous load ended in a forced sign-out.
const frozenAtLoad = session.get(frozenNoteKey) === "1";
session.remove(frozenNoteKey);

function useSessionUser(): { state: GateState; user: User | null } {
  const [user, setUser] = useState<User | null | undefined>(undefined);
  useEffect(() => {
    const read = () =>
      backend.auth
        .getSession()
        .then(({ data }) => setUser(data.session?.user ?? null))
        .catch(() => setUser(null));
    void read();
    const { data } = backend.auth.onAuthStateChange((_event, current) => setUser(current?.user ?? null));
    const onPageShow = (event: PageTransitionEvent) => event.persisted && void read();
    window.addEventListener("pageshow", onPageShow);
    return () => {
      data.subscription.unsubscribe();
      window.removeEventListener("pageshow", onPageShow);
    };
  }, []);
  return { state: user === undefined ? "checking" : gateStateOf(user), user: user ?? null };
}

function useSignOutMarker(): boolean {
  const [active, setActive] = useState(signOutMarkerActive());
  useEffect(() => {
    const unsubscribe = onSignOutMarker(() => setActive(true));
    if (!active) return unsubscribe;
    // Re-render once the marker has lapsed, so the sign-in screen appears.
    const timer = setTimeout(() => setActive(signOutMarkerActive()), 10_500);
    return () => {
      unsubscribe();
      clearTimeout(timer);
    };
  }, [active]);
  return active;
}

function useAccountStanding(user: User | null, authed: boolean): AccountStanding {
  const [standing, setStanding] = useState(hesapDurumuOku());
  useEffect(() => hesapDurumunuDinle(setStanding), []);
  useEffect(() => (authed && user ? watchAccount(user.id) : undefined), [authed, user?.id]); // eslint-disable-line react-hooks/exhaustive-deps
  return standing;
}

export function ContactButton() {
  return (
    <button className="button button--ghost" onClick={() => void openInSystemBrowser(`${config.webOrigin}/iletisim?konu=hesap`)}>
      Bizimle iletişime geçin
    </button>
  );
}

function WebSignInOverlay() {
  return (
    <div className="gate-overlay">
      <div className="gate-overlay__backdrop" aria-hidden="true" />
      <section className="auth auth--overlay">
        <h1 className="auth__title">{frozenAtLoad ? "Hesabınız şu an kullanıma kapalı" : `${config.fullName} için giriş yapın`}</h1>
        {frozenAtLoad ? (
          <>
            <p className="notice notice--error">{blockedAccountText()}</p>
            <ContactButton />
          </>
        ) : (
          <p className="auth__subtitle">Uygulamayı kullanmak için hesap oluşturmanız ya da giriş yapmanız gerekiyor.</p>
        )}
        <p className="auth__hint">{config.signUpTagline}</p>
        {!frozenAtLoad && (
          <a className="button button--primary button--wide" href={`${config.webOrigin}/kayit`}>
            Ücretsiz başlayın
          </a>
        )}
        <a className="button button--ghost button--wide" href={`${config.webOrigin}/giris`}>
          Zaten hesabınız var mı? Giriş yapın
        </a>
      </section>
    </div>
  );
}

export function Gate({ children }: { children: ReactNode }) {
  const { state, user } = useSessionUser();
  const markerActive = useSignOutMarker();
  const standing = useAccountStanding(user, state === "authed");
  const [consentDone, setConsentDone] = useState(false);
  const choosingPassword = useChoosingPassword();

  if (state === "checking" || markerActive) return <CentredSpinner />;
  if (state === "anon" || (choosingPassword && isDesktopHost())) {
    if (!isDesktopHost()) return <WebSignInOverlay />;
    return (
      <div className="gate-panel">
        {frozenAtLoad && (
          <div className="notice notice--error gate-panel__notice">
            <p>{blockedAccountText()}</p>
            <ContactButton />
          </div>
        )}
        <SignInForm registrationHidden={frozenAtLoad} />
      </div>
    );
  }
  if (state === "unverified") return <UnverifiedPanel email={user?.email ?? ""} />;
  if (isBlocked(standing))
    return (
      <>
        <div className="app-inert" aria-hidden="true">
          {children}
        </div>
        <BlockingPanel standing={standing!} />
      </>
    );
  if (isDesktopHost() && !consentDone && googleConsentPending())
    return <GoogleConsentStep onDone={() => setConsentDone(true)} />;
  return <>{children}</>;
}
