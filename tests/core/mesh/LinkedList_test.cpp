/*
 * Checks the order, ends and count of LinkedList_int, and which operations of the pointer list
 * LinkedList delete their items. The integer tests read the list back through toArray and also
 * look at head, tail and count, which every removal has to keep in step. The ownership test
 * follows a counter of live objects.
 */
#include "core/mesh/LinkedList.h"

#include <gtest/gtest.h>

#include "core/mesh/LinkedListInt.h"

namespace {

std::vector<int> valuesOf(const LinkedList_int& list) { return list.toArray(); }

// Counts live instances, so ownership mistakes show as a wrong count.
struct Tracked {
  explicit Tracked(int& live) : counter(live) { ++counter; }
  virtual ~Tracked() { --counter; }
  int& counter;
};

}  // namespace

TEST(LinkedListInt, SortedInsertionKeepsOrderAndCounts) {
  LinkedList_int list;
  // The return value is the new count, not the position of the inserted value.
  EXPECT_EQ(list.insertbySorting(5), 1);
  EXPECT_EQ(list.insertbySorting(3), 2);
  EXPECT_EQ(list.insertbySorting(5), 3);
  EXPECT_EQ(list.insertbySorting(1), 4);
  EXPECT_EQ(valuesOf(list), (std::vector<int>{1, 3, 5, 5}));
  EXPECT_EQ(list.tail->data, 5);
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(list[3], 5);
  // An index out of range gives 0, which a caller cannot tell from a stored 0.
  EXPECT_EQ(list[4], 0);
  EXPECT_EQ(list[-1], 0);
  // With 5 at positions 2 and 3, the search gives the first.
  EXPECT_EQ(list.search(5), 2);
  EXPECT_EQ(list.search(4), -1);
}

TEST(LinkedListInt, RemovalsKeepHeadTailAndCount) {
  LinkedList_int single;
  single.insertAtLast(4);
  EXPECT_EQ(single.head, single.tail);
  EXPECT_FALSE(single.remove(9));
  EXPECT_EQ(single.count, 1);
  EXPECT_TRUE(single.remove(4));
  EXPECT_EQ(single.head, nullptr);
  EXPECT_EQ(single.tail, nullptr);
  EXPECT_FALSE(single.removeFromFirst());
  EXPECT_FALSE(single.removeFromLast());

  LinkedList_int list;
  for (int v : {10, 20, 30, 40}) list.insertAtLast(v);
  EXPECT_FALSE(list.removeAt(4));
  EXPECT_FALSE(list.removeAt(-1));
  EXPECT_TRUE(list.removeAt(3));
  EXPECT_EQ(list.tail->data, 30);
  EXPECT_EQ(list.tail->next, nullptr);
  EXPECT_TRUE(list.removeFromLast());
  EXPECT_TRUE(list.removeFromFirst());
  EXPECT_EQ(valuesOf(list), std::vector<int>{20});
  EXPECT_EQ(list.head, list.tail);
  // Appending after the list shrank to one node would show a stale tail.
  list.insertAtLast(50);
  EXPECT_EQ(list.tail->data, 50);
  // Sets the values to zero but keeps the nodes, so the count stays 2.
  list.releaseAll();
  EXPECT_EQ(valuesOf(list), (std::vector<int>{0, 0}));
  EXPECT_EQ(list.count, 2);
}

TEST(LinkedListInt, AppendListPutsTheOtherValuesInFrontReversed) {
  LinkedList_int list;
  list.insertAtFirst(7);
  LinkedList_int other;
  other.insertAtLast(1);
  other.insertAtLast(2);
  // Each value is put at the front in turn: 1 gives 1, 7 and then 2 gives 2, 1, 7.
  list.appendList(other);
  EXPECT_EQ(valuesOf(list), (std::vector<int>{2, 1, 7}));
  EXPECT_EQ(valuesOf(other), (std::vector<int>{1, 2}));
  EXPECT_EQ(list.tail->data, 7);
  list.appendList(list);  // itself: its values as they were before the call
  EXPECT_EQ(valuesOf(list), (std::vector<int>{7, 1, 2, 2, 1, 7}));
}

TEST(LinkedList, OwnsItemsUntilReleasedOrUnlinked) {
  int live = 0;
  auto* kept = new Tracked(live);
  {
    LinkedList<Tracked> list;
    list.insertAtFirst(new Tracked(live));
    list.insertAtFirst(kept);
    list.insertAtFirst(new Tracked(live));
    EXPECT_EQ(list.count, 3);
    EXPECT_TRUE(list.remove(kept));  // unlinked, not deleted
    EXPECT_FALSE(list.remove(kept));
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(live, 3);
    // The head is the item inserted last, so that one is deleted and the live count falls from 3
    // to 2.
    EXPECT_TRUE(list.removeFromFirst());  // deletes its item
    EXPECT_EQ(live, 2);
  }  // the destructor deletes the item still held
  EXPECT_EQ(live, 1);

  {
    LinkedList<Tracked> filing;
    filing.insertAtFirst(kept);
    // Gives up the items before the destructor runs, so kept outlives the list and is deleted by
    // the test itself.
    filing.releaseAll();
  }
  EXPECT_EQ(live, 1);
  delete kept;
}
