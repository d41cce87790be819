// Turkish texts for the authentication service's English error texts. The first matching rule
// wins; rules are tested on the lower-cased text.
import { config } from "../config";

export const blockedAccountText = (): string =>
  "Hesabınız donduruldu ya da kapatıldı, şu an giriş yapamazsınız. Yanlışlık olduğunu düşünüyorsanız " +
  config.supportEmail +
  " adresine yazabilirsiniz.";

export const refusedAddressText = (): string =>
  "Bu e-posta adresiyle hesap açılamıyor ya da giriş yapılamıyor. Bir yanlışlık olduğunu düşünüyorsanız " +
  config.supportEmail +
  " adresine yazarak bizimle iletişime geçin.";

export const disposableAddressText =
  "Tek kullanımlık (geçici) e-posta adresiyle hesap açılamıyor. Kalıcı bir adres kullanın: hesap doğrulamanız, faturanız ve dosya paylaşım davetleriniz o adrese gidiyor.";

const existingAccount = "Bu email ile zaten bir hesap var.";
const tooOften = "Çok sık denendi. Bir dakika bekleyip tekrar deneyin.";

interface Rule {
  needles: string[];
  message: () => string;
}

const authRules: Rule[] = [
  { needles: ["user is banned", "user_banned"], message: blockedAccountText },
  { needles: ["database error saving new user"], message: refusedAddressText },
  { needles: ["invalid login", "invalid credentials"], message: () => "Email veya şifre hatalı." },
  {
    needles: ["email not confirmed"],
    message: () =>
      "Bu hesap henüz doğrulanmadı, bu haliyle giriş yapılamaz. Kayıt ekranından aynı adresle devam edin: yeni bir 6 haneli kod göndereceğiz, kodu girdiğinizde hesabınız açılır.",
  },
  {
    needles: ["captcha"],
    message: () =>
      "Güvenlik doğrulaması tamamlanamadı. Sayfayı yenileyip tekrar deneyin; sorun sürerse reklam engelleyiciyi bu site için kapatın.",
  },
  { needles: ["security purposes", "rate limit", "too many"], message: () => tooOften },
  {
    needles: ["access_denied", "cancel"],
    message: () => "Google girişi tamamlanmadı. Tekrar denemek için giriş ekranına dönün.",
  },
  { needles: ["already registered", "user already"], message: () => existingAccount },
];

const codeRules: Rule[] = [
  { needles: ["tek kullanımlık"], message: () => disposableAddressText },
  { needles: ["already registered", "user already"], message: () => existingAccount },
  {
    needles: ["expired", "invalid"],
    message: () => 'Kod hatalı veya süresi dolmuş. "Tekrar gönder" ile yeni kod isteyebilirsiniz.',
  },
  { needles: ["security purposes", "rate limit", "too many"], message: () => tooOften },
  { needles: ["password"], message: () => "Şifre yeterince güçlü değil." },
];

function firstMatch(rules: Rule[], text: string): string | undefined {
  // The service answers in English: a Turkish lower case would turn "Invalid" into "ınvalid".
  const lower = text.toLowerCase();
  return rules.find((rule) => rule.needles.some((needle) => lower.includes(needle)))?.message();
}

export function authMessage(
  text: string | null | undefined,
  fallback = "Giriş tamamlanamadı, lütfen tekrar deneyin.",
): string {
  if (!text) return fallback;
  const found = firstMatch(authRules, text);
  if (found !== undefined) return found;
  console.warn("[auth] çevrilmemiş hata:", text);
  return fallback;
}

export function codeMessage(text: string | null | undefined): string {
  return (text && firstMatch(codeRules, text)) || authMessage(text, "İşlem tamamlanamadı, lütfen tekrar deneyin.");
}

export type OfficeRoleKind = "uretim" | "site" | "derin" | string;

export function officeRoleTexts(kind: OfficeRoleKind): { title: string; body: string } {
  const trainee = "Büroda stajyer rolündesiniz: ";
  const unlock = " Büro yöneticiniz rolünüzü Üye yaparsa açılır.";
  switch (kind) {
    case "uretim":
      return {
        title: "Dilekçe ve sözleşme üretimi rolünde kapalı",
        body: trainee + "arama, okuma ve sohbet açık, ancak dilekçe yazımı ve sözleşme analizi kapalı." + unlock,
      };
    case "site":
      return { title: "Site taraması rolünde kapalı", body: trainee + "site taraması kapalı." + unlock };
    case "derin":
      return { title: "Derin araştırma rolünde kapalı", body: trainee + "derin araştırma raporu kapalı." + unlock };
    default:
      return {
        title: "Bu işlem rolünde kapalı",
        body: "Büro rolünüz bu işleme izin vermiyor. Büro yöneticinizle konuşabilirsiniz.",
      };
  }
}
