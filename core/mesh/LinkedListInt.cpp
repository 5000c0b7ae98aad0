/*
 * Keeps ints in nodes that the list allocates and deletes itself. Insertions and removals keep
 * head, tail and count in step: an empty list has both pointers null and count 0, and tail's next
 * is null. Removal by value or from the back goes through removeAt, which has to walk from head
 * because nodes hold no backward link.
 */
#include "core/mesh/LinkedListInt.h"

LinkedList_int::~LinkedList_int() {
  while (removeFromFirst()) {
  }
}

int LinkedList_int::insertAtFirst(int v) {
  head = new ListNode_int(v, head);
  if (tail == nullptr) tail = head;
  return ++count;
}

int LinkedList_int::insertAtLast(int v) {
  auto* node = new ListNode_int(v, nullptr);
  if (tail == nullptr) {
    head = tail = node;
  } else {
    tail->next = node;
    tail = node;
  }
  return ++count;
}

// Relies on the list being in ascending order already. Equal values are stepped over and kept: 5
// put into 3, 5, 8 goes between the 5 and the 8.
int LinkedList_int::insertbySorting(int v) {
  if (head == nullptr || v < head->data) return insertAtFirst(v);
  ListNode_int* at = head;
  while (at->next != nullptr && at->next->data <= v) at = at->next;
  at->next = new ListNode_int(v, at->next);
  if (tail == at) tail = at->next;
  return ++count;
}

int LinkedList_int::operator[](int position) const {
  if (position < 0 || position >= count) return 0;
  const ListNode_int* at = head;
  for (int i = 0; i < position; ++i) at = at->next;
  return at->data;
}

int LinkedList_int::search(int v) const {
  int position = 0;
  for (const ListNode_int* at = head; at != nullptr; at = at->next, ++position)
    if (at->data == v) return position;
  return -1;
}

std::vector<int> LinkedList_int::toArray() const {
  std::vector<int> out;
  out.reserve(count);
  for (const ListNode_int* at = head; at != nullptr; at = at->next) out.push_back(at->data);
  return out;
}

void LinkedList_int::appendList(const LinkedList_int& other) {
  // Read other's values first: other may be this list.
  for (int v : other.toArray()) insertAtFirst(v);
}

bool LinkedList_int::removeFromFirst() {
  if (head == nullptr) return false;
  ListNode_int* old = head;
  head = head->next;
  if (head == nullptr) tail = nullptr;
  delete old;
  --count;
  return true;
}

// On an empty list the position is -1, which removeAt answers with false.
bool LinkedList_int::removeFromLast() { return removeAt(count - 1); }

bool LinkedList_int::removeAt(int position) {
  if (position < 0 || position >= count) return false;
  if (position == 0) return removeFromFirst();
  ListNode_int* before = head;
  for (int i = 0; i < position - 1; ++i) before = before->next;
  ListNode_int* old = before->next;
  before->next = old->next;
  // When the last node goes, the one before it becomes the tail; otherwise insertAtLast would
  // write through a deleted node.
  if (tail == old) tail = before;
  delete old;
  --count;
  return true;
}

// A value that is absent gives position -1 and so false; of several equal values only the first is
// removed.
bool LinkedList_int::remove(int v) { return removeAt(search(v)); }

void LinkedList_int::releaseAll() {
  for (ListNode_int* at = head; at != nullptr; at = at->next) at->data = 0;
}
