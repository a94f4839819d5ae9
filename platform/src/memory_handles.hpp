// Handle tables shared by the in-memory families of the layer (memory lists
// and channels, growable arrays, bit arrays, hash tables) and the one way
// they report misuse.
//
// A handle table gives each new object a positive int32 handle, unique among
// the objects of its kind for as long as the process runs: handles count up
// from 1 and are not handed out again after a release, so a stale handle is
// reported instead of reaching a newer object.  0 and -1 are never handles
// (callers use them for "none").  Lookups go through a hash map with a
// one-entry cache, since callers ask for the same handle many times in a row
// (a bit per record, an item per point).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "qxbase/fatal.hpp"
#include "qxbase/messages.h"

namespace qxb::mem {

template <class T>
class HandleTable {
 public:
  // Stores the object and answers its new handle.
  int32_t add(std::unique_ptr<T> obj) {
    int32_t h = next_;
    while (items_.count(h) != 0 || h < 1) h = (h < 1 || h == INT32_MAX) ? 1 : h + 1;
    next_ = (h == INT32_MAX) ? 1 : h + 1;
    items_.emplace(h, std::move(obj));
    return h;
  }

  // The object of a handle, or nullptr.
  T *find(int32_t h) {
    if (h == cached_handle_ && cached_ != nullptr) return cached_;
    auto it = items_.find(h);
    if (it == items_.end()) return nullptr;
    cached_handle_ = h;
    cached_ = it->second.get();
    return cached_;
  }

  // Takes the object out of the table (nullptr when there is none).
  std::unique_ptr<T> take(int32_t h) {
    auto it = items_.find(h);
    if (it == items_.end()) return nullptr;
    std::unique_ptr<T> obj = std::move(it->second);
    items_.erase(it);
    if (h == cached_handle_) cached_ = nullptr;
    return obj;
  }

  std::size_t size() const { return items_.size(); }

  // The handles in use, in no particular order.
  template <class F>
  void for_each_handle(F &&f) const {
    for (const auto &entry : items_) f(entry.first);
  }

  // Releases every object; with restart, handles count from 1 again (the
  // state at load).
  void clear(bool restart) {
    items_.clear();
    cached_ = nullptr;
    cached_handle_ = 0;
    if (restart) next_ = 1;
  }

 private:
  std::unordered_map<int32_t, std::unique_ptr<T>> items_;
  int32_t next_ = 1;
  int32_t cached_handle_ = 0;
  T *cached_ = nullptr;
};

// Issues a fatal message under the routine's tag, the parameters filling
// "%1%", "%2%", ... in order; does not return (fatal_ throws qxb::Fatal).
[[noreturn]] inline void fatal(std::string_view tag, std::string_view text,
                               std::initializer_list<std::string> params = {}) {
  mesrtn_(tag.data(), tag.size());
  const int32_t flag = 0;
  for (const auto &p : params) meschr_(p.data(), &flag, p.size());
  const int32_t number = -1;
  fatal_(text.data(), &number, text.size());
  throw Fatal(std::string(tag), std::string(text));  // not reached: fatal_ throws
}

}  // namespace qxb::mem
