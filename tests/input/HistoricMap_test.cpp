/*
 * Checks a map that iterates in insertion order while still finding entries by key, first on its
 * own and then through JsonCpp, whose objects are expected to keep their members in the order of
 * the text. The key sequences are deliberately unsorted, so a map that sorts its keys would fail.
 * The JSON tests parse or build a value and compare its member names or its one-line text. Arrays
 * are covered as well, because they must iterate by index however they were filled.
 */
#include "input/historic_map.h"

#include <json/json.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Map = historic_map<std::string, int>;

std::vector<std::string> keysOf(const Map& map) {
  std::vector<std::string> keys;
  for (const auto& entry : map) keys.push_back(entry.first);
  return keys;
}

using Names = std::vector<std::string>;

// The builder hands over a raw pointer that the caller owns, hence the unique_ptr. A parse error
// is recorded as a test failure, and the value is returned all the same.
Json::Value parse(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
  return value;
}

std::string compact(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  // Empty indentation writes everything on one line without blanks, so the expected texts can be
  // compared exactly.
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

// Indices of the entries an array iterates over, in iteration order.
std::vector<unsigned> indicesOf(const Json::Value& array) {
  std::vector<unsigned> indices;
  // Only stored entries are visited; an index that was skipped while filling the array does not
  // show up here.
  for (auto it = array.begin(); it != array.end(); ++it) indices.push_back(it.index());
  return indices;
}

}  // namespace

TEST(HistoricMap, InsertKeepsFirstPositionAndValueOfAnExistingKey) {
  Map map;
  EXPECT_TRUE(map.insert({"b", 1}).second);
  EXPECT_TRUE(map.insert({"a", 2}).second);
  EXPECT_TRUE(map.emplace("c", 3).second);
  // Inserting a present key changes nothing: the result points at the old entry, which still holds
  // 1 rather than 9, and the flag is false.
  auto again = map.insert({"b", 9});
  EXPECT_FALSE(again.second);
  EXPECT_EQ(again.first->first, "b");
  EXPECT_EQ(again.first->second, 1);
  EXPECT_FALSE(map.emplace("a", 8).second);
  EXPECT_EQ(map.find("a")->second, 2);
  EXPECT_EQ(keysOf(map), (Names{"b", "a", "c"}));
  EXPECT_EQ(map.size(), 3u);
  map["d"] = 4;  // a missing key is appended
  map["b"] = 5;  // an existing one is assigned in place
  EXPECT_EQ(keysOf(map), (Names{"b", "a", "c", "d"}));
  EXPECT_EQ(map.find("b")->second, 5);
  EXPECT_TRUE(map.find("z") == map.end());
  EXPECT_EQ(map.count("z"), 0u);
}

TEST(HistoricMap, EraseKeepsTheOrderOfTheOthers) {
  Map map;
  for (const char* key : {"b", "a", "c", "e", "d"}) map.insert({key, 0});
  EXPECT_EQ(map.erase("a"), 1u);
  EXPECT_EQ(map.erase("a"), 0u);
  EXPECT_EQ(keysOf(map), (Names{"b", "c", "e", "d"}));
  // Erasing by iterator returns the next entry in insertion order. After "c" that is "e"; sorted
  // order would give "d".
  auto next = map.erase(map.find("c"));
  EXPECT_EQ(next->first, "e");
  // "d" was inserted last, so nothing follows it, although "e" sorts after it.
  EXPECT_TRUE(map.erase(map.find("d")) == map.end());
  EXPECT_EQ(keysOf(map), (Names{"b", "e"}));
  EXPECT_TRUE(map.find("c") == map.end());
  map.insert({"a", 1});  // a re-inserted key goes to the end
  EXPECT_EQ(keysOf(map), (Names{"b", "e", "a"}));
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_TRUE(map.find("b") == map.end());
  // A cleared map can be filled again and starts a fresh order.
  map.insert({"x", 1});
  EXPECT_EQ(keysOf(map), (Names{"x"}));
}

TEST(HistoricMap, CopiesAndMovesKeepOrderAndLookups) {
  Map map;
  for (const char* key : {"z", "m", "a", "q"}) map.insert({key, int(key[0])});
  Map copy(map);
  map.erase("m");  // the copy is independent
  EXPECT_EQ(keysOf(copy), (Names{"z", "m", "a", "q"}));
  // Looks up every key in the copy after the original lost "m", so a copy that still referred to
  // the original's entries would be caught.
  for (const char* key : {"z", "m", "a", "q"}) EXPECT_EQ(copy.find(key)->second, int(key[0]));
  copy.insert({"b", 0});
  EXPECT_EQ(keysOf(copy), (Names{"z", "m", "a", "q", "b"}));

  Map moved(std::move(copy));
  EXPECT_EQ(keysOf(moved), (Names{"z", "m", "a", "q", "b"}));
  // Erasing by key needs both the lookup and the position to be right in the map that was moved
  // into; "b" must still come last afterwards.
  EXPECT_EQ(moved.erase("q"), 1u);  // positions survive the move
  Map assigned;
  assigned = moved;
  EXPECT_EQ(keysOf(assigned), (Names{"z", "m", "a", "b"}));
  EXPECT_EQ(assigned.find("a")->second, int('a'));
}

TEST(HistoricMap, ComparesByKeyNotByInsertionOrder) {
  Map ab, ba, other;
  ab.insert({"a", 1});
  ab.insert({"b", 2});
  ba.insert({"b", 2});
  ba.insert({"a", 1});
  other.insert({"a", 1});
  other.insert({"b", 3});
  EXPECT_TRUE(ab == ba);
  EXPECT_FALSE(ab == other);
  // The keys are equal, and at "b" the value 2 is less than 3.
  EXPECT_TRUE(ab < other);
  EXPECT_FALSE(other < ab);
  // Compared in insertion order, "a" would come before "b" and make this true.
  EXPECT_FALSE(ab < ba);
}

TEST(HistoricMapJson, ParsedObjectListsAndWritesMembersInTextOrder) {
  Json::Value doc = parse(R"({"b": 1, "a": {"z": true, "y": null}, "c": [3, 2]})");
  EXPECT_EQ(doc.getMemberNames(), (Names{"b", "a", "c"}));
  EXPECT_EQ(compact(doc), R"({"b":1,"a":{"z":true,"y":null},"c":[3,2]})");
  Json::StyledWriter styled;
  // The indented writer must follow the same member order as the compact one, in nested objects
  // too.
  EXPECT_EQ(styled.write(doc),
            "{\n   \"b\" : 1,\n   \"a\" : {\n      \"z\" : true,\n      \"y\" : null\n   },\n"
            "   \"c\" : [ 3, 2 ]\n}\n");
  Names iterated;
  for (auto it = doc.begin(); it != doc.end(); ++it) iterated.push_back(it.name());
  EXPECT_EQ(iterated, (Names{"b", "a", "c"}));
}

TEST(HistoricMapJson, DuplicateKeyKeepsFirstPositionAndLastValue) {
  Json::Value doc = parse(R"({"x": 1, "y": 0, "x": 2})");
  EXPECT_EQ(doc.getMemberNames(), (Names{"x", "y"}));
  // Unlike insert on the map itself, the parser assigns to the existing member, so the later 2
  // replaces the 1 without moving "x" behind "y".
  EXPECT_EQ(doc["x"].asInt(), 2);
}

TEST(HistoricMapJson, BuiltObjectsRemovalAndCopies) {
  Json::Value doc(Json::objectValue);
  doc["second"] = 2;
  doc["first"] = 1;
  doc["third"] = 3;
  doc["second"] = 22;  // assigning keeps the place
  EXPECT_EQ(compact(doc), R"({"second":22,"first":1,"third":3})");
  Json::Value removed;
  // The removed value is handed out through the pointer, and a second removal of the same name
  // reports false.
  EXPECT_TRUE(doc.removeMember("first", &removed));
  EXPECT_EQ(removed.asInt(), 1);
  EXPECT_FALSE(doc.removeMember("first", &removed));
  EXPECT_EQ(doc.getMemberNames(), (Names{"second", "third"}));
  doc["fourth"] = 4;
  // Taken before "second" is removed, so the copy must still list and find it.
  Json::Value copy = doc;
  doc.removeMember("second");
  EXPECT_EQ(copy.getMemberNames(), (Names{"second", "third", "fourth"}));
  EXPECT_EQ(copy["fourth"].asInt(), 4);
  EXPECT_TRUE(copy.isMember("second"));
  EXPECT_EQ(doc.getMemberNames(), (Names{"third", "fourth"}));
  // Value equality does not depend on member order.
  EXPECT_EQ(parse(R"({"a": 1, "b": [1, 2]})"), parse(R"({"b": [1, 2], "a": 1})"));
  EXPECT_NE(parse(R"({"a": 1, "b": 2})"), parse(R"({"a": 1, "b": 3})"));
}

TEST(HistoricMapJson, ArraysKeepIndexOrderHoweverBuilt) {
  Json::Value array(Json::arrayValue);
  // Writing index 2 of an empty array makes its size 3. Index 1 is never stored, so iteration
  // visits 0 and 2 only, while the writer puts null in the gap.
  array[2] = "c";
  array[0] = "a";
  EXPECT_EQ(array.size(), 3u);
  EXPECT_EQ(indicesOf(array), (std::vector<unsigned>{0, 2}));
  EXPECT_EQ(compact(array), R"(["a",null,"c"])");
  // Stored last of the three, yet it must be visited between 0 and 2.
  array[1] = "b";
  array.append("d");
  EXPECT_EQ(indicesOf(array), (std::vector<unsigned>{0, 1, 2, 3}));
  EXPECT_EQ(compact(array), R"(["a","b","c","d"])");

  Json::Value removed;
  // Later elements move down by one, so "c" goes from index 2 to 1. An index past the end, such as
  // 7 with three elements left, is refused.
  EXPECT_TRUE(array.removeIndex(1, &removed));
  EXPECT_EQ(removed.asString(), "b");
  EXPECT_FALSE(array.removeIndex(7, &removed));
  EXPECT_EQ(compact(array), R"(["a","c","d"])");
  EXPECT_TRUE(array.insert(0, Json::Value("z")));
  EXPECT_EQ(compact(array), R"(["z","a","c","d"])");

  // Growing adds nulls at the end, and shrinking drops the elements from the new size on.
  array.resize(6);
  EXPECT_EQ(array.size(), 6u);
  EXPECT_EQ(compact(array), R"(["z","a","c","d",null,null])");
  array.resize(2);
  EXPECT_EQ(compact(array), R"(["z","a"])");
  Json::Value copy = array;
  // Index 3 is written before index 2 to show that the order of assignment does not matter.
  copy[3] = 1;
  copy[2] = 0;
  EXPECT_EQ(indicesOf(copy), (std::vector<unsigned>{0, 1, 2, 3}));
  EXPECT_EQ(compact(copy), R"(["z","a",0,1])");
  EXPECT_TRUE(parse("[1, 2]") < parse("[1, 3]"));
  array.resize(0);
  EXPECT_TRUE(array.empty());
}
