#pragma once
// The container behind every JSON object and array of our JsonCpp build
// (cmake/JsonCpp.cmake makes Json::Value::ObjectValues a historic_map).
//
// Object members are kept in the order they were inserted, so documents are
// listed and written in the order of their text or of the code that built
// them. Array elements live in the same container, keyed by index; for them
// the list is kept in index order instead, because JsonCpp takes an array's
// size from its last entry and walks arrays by index: an array built out of
// order would otherwise lose elements.
//
// Layout: a doubly linked list of (key, value) entries, plus an index, an
// ordered set of list positions sorted by key, for logarithmic lookups.
// Positions stay valid until their entry is erased.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <list>
#include <set>
#include <type_traits>
#include <utility>

namespace historic_map_detail {

// Array keys: a key type with index() and data() (JsonCpp's member key) whose
// data() is null holds an array index. Any other key is a name.
template <class Key, class = void>
struct KeyKind {
  static bool isIndex(const Key&) { return false; }
};

template <class Key>
struct KeyKind<Key, std::void_t<decltype(std::declval<const Key&>().index()),
                                decltype(std::declval<const Key&>().data())>> {
  static bool isIndex(const Key& key) { return key.data() == nullptr; }
};

}  // namespace historic_map_detail

template <class Key, class T, class Compare = std::less<Key>>
class historic_map {
 public:
  using key_type = Key;
  using mapped_type = T;
  using value_type = std::pair<const Key, T>;
  using key_compare = Compare;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = value_type&;
  using const_reference = const value_type&;

 private:
  using List = std::list<value_type>;

 public:
  using iterator = typename List::iterator;
  using const_iterator = typename List::const_iterator;

  historic_map() = default;

  historic_map(const historic_map& other)
      : compare(other.compare), index(IndexLess{compare}) {
    for (const value_type& entry : other.entries) entries.push_back(entry);
    for (iterator it = entries.begin(); it != entries.end(); ++it) index.insert(index.end(), it);
  }

  historic_map(historic_map&& other) noexcept { swap(other); }

  historic_map& operator=(historic_map other) noexcept {
    swap(other);
    return *this;
  }

  void swap(historic_map& other) noexcept {
    using std::swap;
    swap(compare, other.compare);
    entries.swap(other.entries);  // list and set swaps keep positions valid
    index.swap(other.index);
  }

  // Iteration: insertion order for names, index order for array indices.
  iterator begin() noexcept { return entries.begin(); }
  iterator end() noexcept { return entries.end(); }
  const_iterator begin() const noexcept { return entries.begin(); }
  const_iterator end() const noexcept { return entries.end(); }
  const_iterator cbegin() const noexcept { return entries.cbegin(); }
  const_iterator cend() const noexcept { return entries.cend(); }

  size_type size() const noexcept { return entries.size(); }
  bool empty() const noexcept { return entries.empty(); }

  void clear() noexcept {
    index.clear();
    entries.clear();
  }

  iterator find(const Key& key) {
    auto at = index.find(key);
    return at == index.end() ? entries.end() : *at;
  }
  const_iterator find(const Key& key) const {
    auto at = index.find(key);
    return at == index.end() ? entries.end() : const_iterator(*at);
  }
  size_type count(const Key& key) const { return index.count(key); }

  // The entry of the smallest key not less than `key`, or end(). Callers use
  // it as std::map's: to test whether `key` is present before inserting.
  iterator lower_bound(const Key& key) {
    auto at = index.lower_bound(key);
    return at == index.end() ? entries.end() : *at;
  }
  const_iterator lower_bound(const Key& key) const {
    auto at = index.lower_bound(key);
    return at == index.end() ? entries.end() : const_iterator(*at);
  }

  // An existing key is left as it is (value and position); returns its entry
  // and false. A new key is appended (or placed by index, for arrays).
  std::pair<iterator, bool> insert(const value_type& entry) {
    auto at = index.find(entry.first);
    if (at != index.end()) return {*at, false};
    entries.push_back(entry);
    return {record(std::prev(entries.end())), true};
  }
  std::pair<iterator, bool> insert(value_type&& entry) {
    auto at = index.find(entry.first);
    if (at != index.end()) return {*at, false};
    entries.push_back(std::move(entry));
    return {record(std::prev(entries.end())), true};
  }
  // The hint is ignored: where a new entry goes is fixed by insertion order.
  iterator insert(const_iterator /*hint*/, const value_type& entry) { return insert(entry).first; }
  iterator insert(const_iterator /*hint*/, value_type&& entry) {
    return insert(std::move(entry)).first;
  }

  template <class... Args>
  std::pair<iterator, bool> emplace(Args&&... args) {
    entries.emplace_back(std::forward<Args>(args)...);
    iterator made = std::prev(entries.end());
    auto at = index.find(made->first);
    if (at != index.end()) {
      entries.pop_back();
      return {*at, false};
    }
    return {record(made), true};
  }

  T& operator[](const Key& key) {
    auto at = index.find(key);
    if (at != index.end()) return (*at)->second;
    entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                         std::forward_as_tuple());
    return record(std::prev(entries.end()))->second;
  }

  size_type erase(const Key& key) {
    auto at = index.find(key);
    if (at == index.end()) return 0;
    iterator entry = *at;
    index.erase(at);
    entries.erase(entry);
    return 1;
  }

  iterator erase(const_iterator position) {
    index.erase(index.find(position->first));
    return entries.erase(position);
  }
  iterator erase(iterator position) { return erase(const_iterator(position)); }

  // Comparisons go by key order, as std::map's do: two objects with the same
  // members are equal whatever order the members were inserted in.
  friend bool operator==(const historic_map& a, const historic_map& b) {
    if (a.size() != b.size()) return false;
    auto ia = a.index.begin();
    for (auto ib = b.index.begin(); ib != b.index.end(); ++ia, ++ib) {
      if (!(**ia == **ib)) return false;
    }
    return true;
  }
  friend bool operator!=(const historic_map& a, const historic_map& b) { return !(a == b); }
  friend bool operator<(const historic_map& a, const historic_map& b) {
    return std::lexicographical_compare(
        a.index.begin(), a.index.end(), b.index.begin(), b.index.end(),
        [](const iterator& x, const iterator& y) { return *x < *y; });
  }

 private:
  // Orders list positions by their keys; also compares positions with bare
  // keys so that lookups need no key copy.
  struct IndexLess {
    using is_transparent = void;
    Compare keyLess;
    bool operator()(const iterator& a, const iterator& b) const {
      return keyLess(a->first, b->first);
    }
    bool operator()(const iterator& a, const Key& b) const { return keyLess(a->first, b); }
    bool operator()(const Key& a, const iterator& b) const { return keyLess(a, b->first); }
  };

  // Records the new entry `made` (at the end of the list) in the index; an
  // array index is moved in front of the next larger index. Undoes the
  // append if the index cannot grow.
  iterator record(iterator made) {
    try {
      auto at = index.insert(made).first;
      if (historic_map_detail::KeyKind<Key>::isIndex(made->first)) {
        auto next = std::next(at);
        if (next != index.end()) entries.splice(*next, entries, made);
      }
    } catch (...) {
      entries.erase(made);
      throw;
    }
    return made;
  }

  Compare compare{};
  List entries;
  std::set<iterator, IndexLess> index{IndexLess{compare}};
};
