#include "doravek/legislation/article_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace doravek::legislation;

namespace {

TEST(ArticleOrder, ReadingOrderOfOneLaw) {
  const std::vector<std::string> expected = {
      "1", "2", "10", "68", "68/a", "68/B", "Mükerrer 69", "70", "183", "183/A", "9999",
      "Ek 1", "EK 2", "Ek 10", "Geçici 1", "Geçici 2", "Geçici 13", "Geçici 13 (7139)", "GEÇİCİ 20", "Son madde"};
  std::vector<std::string> shuffled = expected;
  std::reverse(shuffled.begin(), shuffled.end());
  std::rotate(shuffled.begin(), shuffled.begin() + 7, shuffled.end());
  std::sort(shuffled.begin(), shuffled.end(), [](const std::string& a, const std::string& b) { return compare_articles(a, b) < 0; });
  EXPECT_EQ(shuffled, expected);
}

TEST(ArticleOrder, KeysStayInsideA32BitIntegerAndNeverThrow) {
  for (const char* article : {"99999999999", "Geçici 99999/Z", "", "/", "Ek", "Mükerrer", "Ek Geçici Mükerrer 5"}) {
    const auto key = article_order_key(article);
    EXPECT_GE(key, 0) << article;
  }
  EXPECT_LT(article_order_key("Geçici 9999"), article_order_key("Son madde"));
}

}  // namespace
