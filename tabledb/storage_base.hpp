// Thin C++ forms of the base-library name and file routines that the table
// storage and path code calls: each passes a string_view as a text field of
// its own length and returns the trimmed result.  Results longer than the
// base library's 255-character fields are never cut: the routines leave the
// field blank and these forms return an empty string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/ifile.h"
#include "qxbase/names.h"
#include "tabledb/records.hpp"

namespace qxf::tav::base {

// A text as (pointer, length) that is never a null pointer.
inline const char *ptr(std::string_view s) {
  return s.data() != nullptr ? s.data() : "";
}

using Field = char[kPathLen];

inline std::string trimmed(const char *f, std::size_t n = kPathLen) {
  return std::string(qxb::trim_field(f, n));
}

inline std::string aname(std::string_view name, std::int32_t code) {
  Field out;
  aname_(ptr(name), out, &code, name.size(), sizeof out);
  return trimmed(out);
}
inline std::string edir(std::string_view path) {
  Field out;
  edir_(ptr(path), out, path.size(), sizeof out);
  return trimmed(out);
}
inline std::string efile(std::string_view path) {
  Field out;
  efile_(ptr(path), out, path.size(), sizeof out);
  return trimmed(out);
}
inline std::string ejoin(std::string_view dir, std::string_view name) {
  Field out;
  ejoin_(ptr(dir), ptr(name), out, dir.size(), name.size(), sizeof out);
  return trimmed(out);
}
inline std::string esub(std::string_view dir, std::string_view sub) {
  Field out;
  esub_(ptr(dir), ptr(sub), out, dir.size(), sub.size(), sizeof out);
  return trimmed(out);
}

// Existence tests: true when the thing exists (status 0).
inline bool file_exists(std::string_view path) {
  return !path.empty() && iexist_(ptr(path), path.size()) == 0;
}
inline bool plain_exists(std::string_view path) {
  return !path.empty() && mexist_(ptr(path), path.size()) == 0;
}
inline bool dir_exists(std::string_view path) {
  return !path.empty() && dexist_(ptr(path), path.size()) == 0;
}

// A fixed-record file open on a unit, closed when the owner goes.
class FixedFile {
 public:
  FixedFile(std::string_view path, std::int32_t record_len, std::int32_t access)
      : len_(record_len) {
    if (path.empty()) return;
    iopen_(&unit_, ptr(path), &len_, &access, &status_, path.size());
    if (status_ != 0) unit_ = 0;
  }
  ~FixedFile() { close(); }
  FixedFile(const FixedFile &) = delete;
  FixedFile &operator=(const FixedFile &) = delete;

  bool ok() const { return unit_ > 0; }
  std::int32_t status() const { return status_; }
  std::int32_t read(void *buffer, std::int32_t recno) const {
    std::int32_t st = -1;
    if (ok()) iread_(&unit_, buffer, &len_, &recno, &st);
    return st;
  }
  void close() {
    if (unit_ > 0) iclose_(&unit_);
    unit_ = 0;
  }

 private:
  std::int32_t unit_ = 0;
  std::int32_t len_;
  std::int32_t status_ = -1;
};

}  // namespace qxf::tav::base
