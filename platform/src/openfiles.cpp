// Registry of open files (see openfiles.hpp).
#include "openfiles.hpp"

#include <algorithm>

#include "lifecycle.hpp"
#include "qxbase/lasting.hpp"

namespace qxb::openfiles {
namespace {

// Keeps one process-wide list of open channels in the order they were noted. Opens append to it,
// closes erase by kind and channel together, and the path queries scan it from the front. Paths
// are compared byte for byte, so callers must pass the resolved spelling.
std::vector<Entry> &reg() {
  static std::vector<Entry> &r = qxb::lasting<std::vector<Entry>>();
  return r;
}

}  // namespace

void note_open(Kind kind, int32_t channel, std::string path, Closer closer) {
  reg().push_back({kind, channel, std::move(path), closer});
}

void note_close(Kind kind, int32_t channel) {
  auto &r = reg();
  r.erase(std::remove_if(r.begin(), r.end(),
                         [&](const Entry &e) { return e.kind == kind && e.channel == channel; }),
          r.end());
}

bool any_under(std::string_view dir) {
  std::string prefix(dir);
  // The trailing slash keeps "/a/b" from matching "/a/bc/x".
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  for (const auto &e : reg())
    if (e.path.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

bool is_open(std::string_view path) {
  for (const auto &e : reg())
    if (e.path == path) return true;
  return false;
}

const std::vector<Entry> &entries() { return reg(); }

void close_all() {
  // Closers remove their own entries; work on a copy.
  const auto copy = reg();
  // Newest first; an entry with a null closer is just dropped by the clear below.
  for (auto it = copy.rbegin(); it != copy.rend(); ++it)
    if (it->closer) it->closer(it->channel);
  reg().clear();
}

}  // namespace qxb::openfiles
