// The rules a new password must meet, in the order the form checks them.
const letter = /[A-Za-zÇĞİÖŞÜçğıöşü]/;
const digit = /[0-9]/;

export function passwordProblem(password: string, repeat: string): string | null {
  if (password.length < 8) return "Şifre en az 8 karakter olmalı.";
  if (!letter.test(password) || !digit.test(password)) return "Şifre en az bir harf ve bir rakam içermeli.";
  if (password !== repeat) return "Şifreler aynı değil.";
  return null;
}
