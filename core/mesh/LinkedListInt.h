#pragma once
#include <vector>

// A singly linked list of ints; the matrix profile keeps one ascending list
// of column indices per row in it.

struct ListNode_int {
  ListNode_int(int value, ListNode_int* following) : data(value), next(following) {}
  int getData() const { return data; }

  int data;
  ListNode_int* next;
};

class LinkedList_int {
 public:
  LinkedList_int() = default;
  ~LinkedList_int();
  LinkedList_int(const LinkedList_int&) = delete;
  LinkedList_int& operator=(const LinkedList_int&) = delete;

  // Each insertion returns the count afterwards.
  int insertAtFirst(int v);
  int insertAtLast(int v);
  // Before the first value greater than v (after all equal values).
  int insertbySorting(int v);

  // Value at a 0-based position; 0 outside 0..count-1.
  int operator[](int position) const;
  // Position of the first node holding v, or -1.
  int search(int v) const;
  // Values in list order.
  std::vector<int> toArray() const;
  // Inserts other's values, in other's order, each at the front.
  void appendList(const LinkedList_int& other);

  bool removeFromFirst();
  bool removeFromLast();
  bool removeAt(int position);
  bool remove(int v);
  // Zeroes every value; nodes and count stay.
  void releaseAll();

  ListNode_int* head = nullptr;
  ListNode_int* tail = nullptr;
  int count = 0;
};
