#include "doravek/caselaw/case_numbers.hpp"

#include <gtest/gtest.h>

using namespace doravek::caselaw;

namespace {

TEST(CaseNumbers, TheFormsJudgmentsWrite) {
  struct row {
    const char* text;
    const char* esas;
    const char* karar;
  };
  const row rows[] = {
      {"4. Hukuk Dairesi 2023/4984 E. , 2024/1443 K.", "2023/4984", "2024/1443"},
      {"2019/1234 E., 2021/567 K.", "2019/1234", "2021/567"},
      {"E. 2019/1234, K. 2021/567", "2019/1234", "2021/567"},
      {"Esas No: 2019/1234 Karar No: 2021/567", "2019/1234", "2021/567"},
      {"Uşak 2. Asliye Ceza Mahkemesinin 2005/54 Esas ve 2006/389 Karar sayılı ilamı", "2005/54", "2006/389"},
      {"NUMARASI : 2009/663 (E) ve 2010/384 (K)", "2009/663", "2010/384"},
      {"E. 2019 / 1234, K. 2021/ 567", "2019/1234", "2021/567"},
      {"Dairemizin 2016/407 Esas sayılı dosyası", "2016/407", ""},
      {"K. 2021/567 sayılı karar", "", "2021/567"},
  };
  for (const auto& r : rows) {
    const auto found = scan_case_numbers(r.text);
    ASSERT_EQ(found.size(), 1u) << r.text;
    EXPECT_EQ(found[0].esas, r.esas) << r.text;
    EXPECT_EQ(found[0].karar, r.karar) << r.text;
  }
}

TEST(CaseNumbers, LookAlikesAreNotNumbers) {
  for (const char* text : {"12/03/2019 tarihli", "2019/1234", "TCK 53/1-b", "5237 sayılı Kanun", "SAYISI : 2021/İHK-1661", "12.2019/5 E."})
    EXPECT_TRUE(scan_case_numbers(text).empty()) << text;
}

TEST(CaseNumbers, OffsetsCountUtf16UnitsAndSeveralMentionsAreKeptApart) {
  const std::string text = "Dairenin 😀 2019/1 E., 2020/2 K. ile Yargıtay 2018/3 E. 2018/4 K. kararları";
  const auto found = scan_case_numbers(text);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].start, 12u);  // "Dairenin " 9, the emoji 2, the blank 1
  EXPECT_EQ(found[0].esas, "2019/1");
  EXPECT_EQ(found[1].esas, "2018/3");
  EXPECT_EQ(found[1].karar, "2018/4");
  EXPECT_EQ(case_number_label("2019/1", "2020/2"), "E. 2019/1, K. 2020/2");
  EXPECT_EQ(case_number_label("", "2020/2"), "K. 2020/2");
}

}  // namespace
