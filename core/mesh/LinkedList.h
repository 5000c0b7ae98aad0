#pragma once
// A singly linked list of item pointers that owns its items: removing a node
// from the front deletes its item. New items go to the front. A list that
// only files items owned elsewhere calls releaseAll before it is destroyed.

template <class T>
class LinkedList {
 public:
  struct ListNode {
    T* item;
    ListNode* next;
  };

  LinkedList() = default;
  ~LinkedList() {
    while (removeFromFirst()) {
    }
  }
  LinkedList(const LinkedList&) = delete;
  LinkedList& operator=(const LinkedList&) = delete;

  // Returns the count afterwards.
  int insertAtFirst(T* item) {
    head = new ListNode{item, head};
    if (tail == nullptr) tail = head;
    return ++count;
  }

  // Unlinks the first node holding `item`; the item itself is not deleted.
  bool remove(const T* item) {
    ListNode* before = nullptr;
    for (ListNode* at = head; at != nullptr; before = at, at = at->next) {
      if (at->item != item) continue;
      (before == nullptr ? head : before->next) = at->next;
      if (tail == at) tail = before;
      delete at;
      --count;
      return true;
    }
    return false;
  }

  // Unlinks the first node and deletes its item.
  bool removeFromFirst() {
    if (head == nullptr) return false;
    ListNode* old = head;
    head = head->next;
    if (head == nullptr) tail = nullptr;
    delete old->item;
    delete old;
    --count;
    return true;
  }

  // Gives up ownership of every item; the nodes stay.
  void releaseAll() {
    for (ListNode* at = head; at != nullptr; at = at->next) at->item = nullptr;
  }

  ListNode* head = nullptr;
  ListNode* tail = nullptr;
  int count = 0;
};
