#pragma once
// The petition layout model shared by the UDF writer, Word output, printing and the on-screen
// petition view: which kind each line of a petition is, and how each kind is set.
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doravek::udf {

enum class satir_turu { bos, mahkeme, etiket, kimlik, bolum, govde, madde, imza };
std::string_view satir_turu_adi(satir_turu tur);  // "bos", "mahkeme", …

struct satir {
  std::string ham;  // the raw line without its line break
  satir_turu tur;
  // Label lines: UTF-16 position just after the first colon of `ham`.
  std::optional<std::size_t> etiket_sonu;
};

// Classifies the lines of a petition, in order.
std::vector<satir> satirlara_ayir(std::string_view text);

// "All capitals": without [bracketed] parts and trimmed, non-empty, unchanged by Turkish
// upper-casing, and holding at least one of A–Z, Ç, Ğ, İ, Ö, Ş, Ü.
bool tamami_buyuk_harf(std::string_view text);

enum class hizalama { sol, orta, sag, iki_yana };
std::string_view hiza_adi(hizalama h);  // "sol", "orta", "sag", "iki-yana"
enum class kalinlik { yok, var, etiket };

struct satir_stili {
  hizalama hiza;
  kalinlik kalin;
  double once_pt;
  double sonra_pt;
  double ilk_satir_cm;  // 0: none
  bool sonrakiyle_birlikte;
  bool bolunmez;
};

const satir_stili& satir_stili_of(satir_turu tur);
inline constexpr std::array<satir_turu, 8> satir_turleri = {satir_turu::bos,   satir_turu::mahkeme, satir_turu::etiket,
                                                            satir_turu::kimlik, satir_turu::bolum, satir_turu::govde,
                                                            satir_turu::madde, satir_turu::imza};

// Page and type of a petition.
inline constexpr double kenar_cm = 2.5;
inline constexpr const char* aile = "Times New Roman";
inline constexpr double punto = 12;
inline constexpr double satir_araligi = 1.5;
inline constexpr double sayfa_no_punto = 10;

// Units: points with three decimals, twentieths of a point rounded.
inline double cm_to_pt(double cm) { return std::round(cm * 28.3465 * 1000) / 1000; }
inline long long cm_to_twip(double cm) { return std::llround(cm * 567); }
inline long long pt_to_twip(double pt) { return std::llround(pt * 20); }

}  // namespace doravek::udf
