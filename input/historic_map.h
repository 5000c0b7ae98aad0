#pragma once
// Object container of our JsonCpp build. For now an alias of std::map so the
// build mechanism is in place; the insertion-ordered container replaces it.
#include <functional>
#include <map>
#include <memory>
#include <utility>

template <class Key, class T, class Compare = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
using historic_map = std::map<Key, T, Compare, Allocator>;
