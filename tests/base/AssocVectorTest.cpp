/*
 * Exercises AssocVector as a map that keeps its keys unique and iterates them in sorted order. Two
 * helpers carry most tests: one builds a map from a list of keys, the other reads the keys back in
 * iteration order, so an expectation can be written as a plain vector. The parameterised cases
 * check ordering alone; the single tests then cover refused inserts, returned positions, lookup,
 * copying and a custom comparator.
 */
#include "base/AssocVector.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Map = tolv::AssocVector<std::string, int>;

std::vector<std::string> keysOf(const Map& map) {
  std::vector<std::string> keys;
  for (const auto& entry : map) keys.push_back(entry.first);
  return keys;
}

// The value counts positions in `keys`, and value++ runs for a repeated key too. For {"a", "c",
// "e"} the values are 0, 1 and 2, and tests rely on these numbers.
Map mapOf(const std::vector<std::string>& keys) {
  Map map;
  int value = 0;
  for (const auto& key : keys) map.insert({key, value++});
  return map;
}

// `name` becomes part of the test's name, so it must be unique among the cases and hold only
// letters, digits and underscores.
struct OrderCase {
  const char* name;
  std::vector<std::string> inserted;
  std::vector<std::string> iterated;
  friend void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }
};

class AssocVectorOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(AssocVectorOrderTest, IteratesInByteWiseKeyOrder) {
  EXPECT_EQ(keysOf(mapOf(GetParam().inserted)), GetParam().iterated);
}

// std::string compares bytes as unsigned, so 0xC3 sorts after 'z' (0x7A). A comparison of signed
// chars would put it first, as -61.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssocVectorOrderTest,
    ::testing::Values(OrderCase{"OutOfOrder", {"b", "a", "c"}, {"a", "b", "c"}},
                      OrderCase{"UpperCaseFirst", {"id", "Name", "alpha"}, {"Name", "alpha", "id"}},
                      OrderCase{"PrefixFirst", {"ab", "a", "abc", ""}, {"", "a", "ab", "abc"}},
                      OrderCase{"Descending", {"e", "d", "c", "b", "a"}, {"a", "b", "c", "d", "e"}},
                      OrderCase{"HighBytesLast", {"\xC3\xA9", "z", "A"}, {"A", "z", "\xC3\xA9"}}),
    [](const ::testing::TestParamInfo<OrderCase>& row) { return row.param.name; });

TEST(AssocVectorTest, FirstValueOfAKeyStands) {
  Map map;
  const auto first = map.insert({"a", 1});
  const auto second = map.insert({"a", 2});
  EXPECT_TRUE(first.second);
  EXPECT_FALSE(second.second);
  // Comparing with the earlier iterator requires that a refused insert moves no entries.
  EXPECT_EQ(second.first, first.first);
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.find("a")->second, 1);
}

TEST(AssocVectorTest, RepeatedKeyInTheMiddleIsRefused) {
  Map map = mapOf({"a", "c", "e"});
  const auto result = map.insert({"c", 99});
  EXPECT_FALSE(result.second);
  EXPECT_EQ(result.first->first, "c");
  // The value 1 is the one mapOf() gave "c"; 99 must not replace it.
  EXPECT_EQ(result.first->second, 1);
  EXPECT_EQ(keysOf(map), (std::vector<std::string>{"a", "c", "e"}));
}

TEST(AssocVectorTest, InsertReportsThePositionOfTheNewEntry) {
  Map map = mapOf({"a", "c"});
  const auto result = map.insert({"b", 7});
  ASSERT_TRUE(result.second);
  EXPECT_EQ(result.first - map.begin(), 1);
  EXPECT_EQ(result.first->second, 7);
}

// Appended, inserted before the last entry, and refused for a key present.
TEST(AssocVectorTest, TryEmplaceMakesTheValueInPlaceOnlyWhenInserted) {
  tolv::AssocVector<std::string, std::string> map;
  // The arguments after the key go to std::string's constructor: (3, 'x') makes "xxx".
  EXPECT_TRUE(map.try_emplace("b", 3, 'x').second);
  EXPECT_TRUE(map.try_emplace("c", "cc").second);
  const auto inserted = map.try_emplace("a", "aa");
  ASSERT_TRUE(inserted.second);
  EXPECT_EQ(inserted.first, map.begin());
  const auto refused = map.try_emplace("b", "other");
  EXPECT_FALSE(refused.second);
  EXPECT_EQ(refused.first->second, "xxx");
  const std::vector<std::pair<std::string, std::string>> entries(map.begin(), map.end());
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::string>>{
                         {"a", "aa"}, {"b", "xxx"}, {"c", "cc"}}));
}

TEST(AssocVectorTest, FindAndLowerBound) {
  const Map map = mapOf({"b", "d"});
  EXPECT_EQ(map.find("b")->first, "b");
  // "c" falls between the two keys, so its lower bound is "d"; find() must compare the key there
  // instead of returning that entry.
  EXPECT_EQ(map.find("c"), map.end());
  EXPECT_EQ(map.find(""), map.end());
  EXPECT_EQ(map.lower_bound("c")->first, "d");
  EXPECT_EQ(map.lower_bound("a")->first, "b");
  EXPECT_EQ(map.lower_bound("e"), map.end());
  EXPECT_TRUE(Map().empty());
  EXPECT_EQ(Map().find("a"), Map().end());
}

TEST(AssocVectorTest, CopiesAreIndependent) {
  Map original = mapOf({"a", "b"});
  Map copy(original);
  Map assigned;
  assigned = original;
  original.insert({"c", 3});
  EXPECT_EQ(keysOf(copy), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(keysOf(assigned), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(original.size(), 3u);
}

TEST(AssocVectorTest, CustomOrder) {
  tolv::AssocVector<int, int, std::greater<int>> map;
  // Duplicates are judged by the comparator as well: the second 3 is refused, leaving three keys.
  for (int key : {2, 3, 1, 3}) map.insert({key, key});
  std::vector<int> keys;
  for (const auto& entry : map) keys.push_back(entry.first);
  EXPECT_EQ(keys, (std::vector<int>{3, 2, 1}));
}

}  // namespace
