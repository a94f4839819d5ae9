// A stand-in coverage enumeration (copen_, centry_, cclose_) for the test
// programs of the families with subclass files: it lists the subclasses a
// test names, under the feature class type it was asked for, and counts the
// channels left open.
//
// The stand-in is defined weakly: once the library has an enumeration of its
// own, that one is linked instead.  Include this header in one file of a
// test program.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

struct FakeEnumeration {
  std::vector<std::string> subclasses;  // what centry_ lists
  int32_t open_status = 0;              // what copen_ answers for a listable cover
  int32_t filter = -1;                  // the filter copen_ was given
  std::size_t next = 0;
  int open_channels = 0;
  bool called = false;
};
inline FakeEnumeration fake;

extern "C" {
// As the enumeration does, a cover that is no directory cannot be listed
// (-1).
__attribute__((weak)) void copen_(int32_t *channel, const char *cover, const int32_t *filter,
                                  int32_t *status, size_t cover_len) {
  fake.called = true;
  fake.filter = *filter;
  std::string name(cover, cover_len);
  name.erase(name.find_last_not_of(' ') + 1);
  *status = std::filesystem::is_directory(name) ? fake.open_status : -1;
  if (*status != 0) return;
  *channel = 1;
  fake.next = 0;
  ++fake.open_channels;
}
__attribute__((weak)) void centry_(const int32_t *, int32_t *type, char *subclass, int32_t *found,
                                   size_t subclass_len) {
  std::memset(subclass, ' ', subclass_len);
  *found = 1;
  if (fake.next >= fake.subclasses.size()) {
    *type = 0;
    return;
  }
  const std::string &s = fake.subclasses[fake.next++];
  std::memcpy(subclass, s.data(), std::min(s.size(), subclass_len));
  *type = fake.filter;
}
__attribute__((weak)) void cclose_(const int32_t *) {
  --fake.open_channels;
}
}
