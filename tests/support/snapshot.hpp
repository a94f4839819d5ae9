// A directory tree kept aside and put back, file times included, so that a
// crash-point sweep starts every run from the same old state on disk.  The
// times matter: an item index counts as current only while it is not older
// than its data file.
#pragma once

#include <filesystem>
#include <string>

namespace qxtest {

// Copies the tree at `from` to `to` (replacing whatever is there) with the
// modification time of every file and directory kept; symbolic links are
// copied as links.
inline void copy_tree_with_times(const std::string &from, const std::string &to) {
  namespace fs = std::filesystem;
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  for (const auto &e : fs::recursive_directory_iterator(from)) {
    if (e.is_symlink()) continue;
    const fs::path there = fs::path(to) / fs::relative(e.path(), from);
    fs::last_write_time(there, fs::last_write_time(e.path()));
  }
}

}  // namespace qxtest
