// Memory lists and memory channels (see memory.h).
//
// State: one handle table for lists and channels together, since memget_,
// memput_, memrecs_ and memdel_ serve both; each entry says which it is.
//  - A list keeps its items back to back in one vector of words; item n is
//    words (n - 1) x item words onward, and the list's length is the highest
//    item number stored.  Storing past the end fills the gap with zero items
//    (node-renumbering lists store at arbitrary node numbers).
//  - A channel keeps an open file descriptor, its path, its record length
//    and its access, and the two lock values of memlock_.  Records are read
//    and written in place with pread/pwrite, without a cache of our own:
//    index files are also written block by block through the plain-file
//    transfer, and the MTREE channels keep their own node buffers, so a
//    second cache here would only risk the two views of one file drifting
//    apart.
// Limits: none beyond memory and the int32 item and record numbers.  Open
// channels are listed in the registry of open files, so that baseendC
// closes them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <variant>
#include <vector>

#include "fault.hpp"
#include "fileio.hpp"
#include "lifecycle.hpp"
#include "memory_handles.hpp"
#include "openfiles.hpp"
#include "paths.hpp"
#include "qxbase/field.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/memory.h"
#include "qxbase/testing_memory.hpp"

namespace qxb::mem {
namespace {

constexpr int32_t kAccessCreate = 2;  // create (or empty) the file, open for update
constexpr int32_t kAccessRead = 3;    // existing file, read-only
constexpr int32_t kAccessUpdate = 4;  // existing file, for update

struct List {
  int32_t item_words = 1;
  std::vector<int32_t> words;  // items back to back
  int32_t count() const { return static_cast<int32_t>(words.size() / item_words); }
};

struct Channel {
  Channel(int fd, std::string p, int32_t words, bool upd)
      : file(fd), path(std::move(p)), record_words(words), update(upd) {}
  fileio::Fd file;  // closed when the channel goes
  std::string path;
  int32_t record_words;
  bool update;
  int32_t lock_first = 0;
  int32_t lock_second = 0;
  std::size_t record_bytes() const { return static_cast<std::size_t>(record_words) * 4; }
};

using Object = std::variant<List, Channel>;

HandleTable<Object> &table() {
  static HandleTable<Object> &t = qxb::lasting<HandleTable<Object>>();
  return t;
}

List *as_list(Object *o) { return o ? std::get_if<List>(o) : nullptr; }
Channel *as_channel(Object *o) { return o ? std::get_if<Channel>(o) : nullptr; }

// Whole records in the channel's file; -1 when its size cannot be asked.
int64_t record_count(const Channel &c) {
  struct stat sb;
  if (::fstat(c.file.get(), &sb) != 0) return -1;
  return static_cast<int64_t>(sb.st_size) / static_cast<int64_t>(c.record_bytes());
}

void close_channel(int32_t handle, bool keep) {
  auto obj = table().take(handle);
  if (!obj) return;
  if (auto *c = std::get_if<Channel>(obj.get())) {
    openfiles::note_close(openfiles::Kind::memory, handle);
    const std::string path = c->path;
    obj.reset();  // closes the descriptor first
    if (!keep) fileio::unlink_path(path.c_str());
  }
}

// The closer given to the registry of open files (baseendC).
void close_keeping(int32_t handle) { close_channel(handle, true); }

// Releases every list and closes every channel, keeping the files.
void release_all(bool restart) {
  std::vector<int32_t> channels;
  table().for_each_handle([&](int32_t h) {
    if (as_channel(table().find(h))) channels.push_back(h);
  });
  for (int32_t h : channels) close_channel(h, true);
  table().clear(restart);
}

void end_hook() { release_all(false); }
void reset_hook() { release_all(true); }

const bool registered = lifecycle::add("memory", nullptr, &end_hook, &reset_hook);

}  // namespace
}  // namespace qxb::mem

using namespace qxb::mem;

extern "C" {

// Memory lists need no start-up; repeating it changes nothing.
void memini_(void) {}

// memcre_(handle out, item words, status out).  Checks, in order: an
// injected failure (its status), item words below 1 (-1), exhausted memory
// (-2).  On failure the handle is 0.
void memcre_(int32_t *handle, const int32_t *item_words, int32_t *status) {
  *handle = 0;
  if (auto injected = qxb::fault::check("memcre_")) {
    *status = *injected;
    return;
  }
  if (*item_words < 1) {
    *status = -1;
    return;
  }
  try {
    auto obj = std::make_unique<Object>(List{*item_words, {}});
    *handle = table().add(std::move(obj));
    *status = 0;
  } catch (const std::bad_alloc &) {
    *status = -2;
  }
}

// memget_(handle, n, buffer out, status out).  Checks, in order: an
// injected failure, an unknown handle (-2), n below 1 or past the end (-1),
// a failed file read (-3).  The buffer is written only on success.
void memget_(const int32_t *handle, const int32_t *n, void *buffer, int32_t *status) {
  Object *obj = table().find(*handle);
  const Channel *on_file = as_channel(obj);
  if (auto injected = qxb::fault::check("memget_", on_file ? std::string_view(on_file->path) : "")) {
    *status = *injected;
    return;
  }
  if (List *l = as_list(obj)) {
    if (*n < 1 || *n > l->count()) {
      *status = -1;
      return;
    }
    const std::size_t at = static_cast<std::size_t>(*n - 1) * l->item_words;
    std::memcpy(buffer, l->words.data() + at, static_cast<std::size_t>(l->item_words) * 4);
    *status = 0;
    return;
  }
  if (Channel *c = as_channel(obj)) {
    if (*n < 1 || *n > record_count(*c)) {
      *status = -1;
      return;
    }
    // Read into a staging block so that a failed read leaves the buffer as
    // it was.
    std::vector<char> block(c->record_bytes());
    const off_t at = static_cast<off_t>(*n - 1) * static_cast<off_t>(c->record_bytes());
    if (!qxb::fileio::pread_all(c->file.get(), block.data(), block.size(), at)) {
      *status = -3;
      return;
    }
    std::memcpy(buffer, block.data(), block.size());
    *status = 0;
    return;
  }
  *status = -2;
}

// memput_(handle, n, buffer).  No status; fatal under "MEMPUT" for an
// unknown handle, n below 1, a read-only channel, a failed write (also an
// injected one) and exhausted memory.  A list or file grows to n items or
// records, the gap filled with zero words.
void memput_(const int32_t *handle, const int32_t *n, const void *buffer) {
  Object *obj = table().find(*handle);
  if (obj == nullptr) fatal("MEMPUT", "Invalid memory list %1%", {std::to_string(*handle)});
  if (*n < 1) fatal("MEMPUT", "Invalid item number %1%", {std::to_string(*n)});
  if (List *l = as_list(obj)) {
    const std::size_t words = static_cast<std::size_t>(l->item_words);
    const std::size_t at = static_cast<std::size_t>(*n - 1) * words;
    try {
      if (l->words.size() < at + words) l->words.resize(at + words, 0);
    } catch (const std::exception &) {
      fatal("MEMPUT", "Not enough memory to store item %1%", {std::to_string(*n)});
    }
    std::memcpy(l->words.data() + at, buffer, words * 4);
    return;
  }
  Channel *c = as_channel(obj);
  if (!c->update)
    fatal("MEMPUT", "Error writing record %1% of %2%: opened read-only",
          {std::to_string(*n), c->path});
  const off_t at = static_cast<off_t>(*n - 1) * static_cast<off_t>(c->record_bytes());
  if (qxb::fault::check("memput_", c->path) ||
      !qxb::fileio::pwrite_all(c->file.get(), buffer, c->record_bytes(), at))
    fatal("MEMPUT", "Error writing record %1% of %2%", {std::to_string(*n), c->path});
}

// memdel_(handle): releases a list, closes a channel keeping its file;
// anything else does nothing.
void memdel_(const int32_t *handle) {
  if (*handle < 1) return;
  Object *obj = table().find(*handle);
  if (as_channel(obj)) {
    close_channel(*handle, true);
    return;
  }
  table().take(*handle);
}

// memrecs_(handle, count out): items of a list, whole records of a
// channel's file; -1 for an unknown handle (or a file whose size cannot be
// asked).
void memrecs_(const int32_t *handle, int32_t *count) {
  Object *obj = table().find(*handle);
  if (List *l = as_list(obj)) {
    *count = l->count();
  } else if (Channel *c = as_channel(obj)) {
    const int64_t n = record_count(*c);
    *count = static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
  } else {
    *count = -1;
  }
}

// memwds_(handle, words out): the item words of a list, the record words
// of a channel; -1 for an unknown handle.  Readers that move whole items
// (the points of a point list with words of their own after x and y) size
// their buffers by it.
void memwds_(const int32_t *handle, int32_t *words) {
  Object *obj = table().find(*handle);
  if (const List *l = as_list(obj)) {
    *words = l->item_words;
  } else if (const Channel *c = as_channel(obj)) {
    *words = c->record_words;
  } else {
    *words = -1;
  }
}

// memxopenchannel_(handle out, path, access, record words, status out).
// Checks, in order: an injected failure, the access code and record length
// (-4), the path's resolution (-1 missing, -2 ambiguous), the open itself
// (-1 a directory at the path, -3 refused).  On failure the handle is 0 and
// nothing was created.
void memxopenchannel_(int32_t *handle, const char *path, const int32_t *access,
                      const int32_t *record_words, int32_t *status, size_t path_len) {
  *handle = 0;
  const std::string given(qxb::trim_field(path, path_len));
  if (auto injected = qxb::fault::check("memxopenchannel_", given)) {
    *status = *injected;
    return;
  }
  const int32_t mode = *access;
  if ((mode != kAccessCreate && mode != kAccessRead && mode != kAccessUpdate) ||
      *record_words < 1 || given.empty()) {
    *status = -4;
    return;
  }
  std::string resolved;
  const int r = mode == kAccessCreate ? qxb::paths::resolve_for_create(given, resolved)
                                      : qxb::paths::resolve_existing(given, resolved);
  if (r == qxb::paths::kMissing) {
    *status = -1;
    return;
  }
  if (r != qxb::paths::kResolved) {
    *status = -2;
    return;
  }
  if (qxb::fileio::is_directory(resolved)) {
    *status = -1;
    return;
  }
  int flags = O_CLOEXEC;
  if (mode == kAccessCreate)
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  else if (mode == kAccessUpdate)
    flags |= O_RDWR;
  else
    flags |= O_RDONLY;
  const int fd = ::open(resolved.c_str(), flags, 0666);
  if (fd < 0) {
    *status = (errno == ENOENT || errno == EISDIR) ? -1 : -3;
    return;
  }
  try {
    auto obj = std::make_unique<Object>(std::in_place_type<Channel>, fd, resolved,
                                        *record_words, mode != kAccessRead);
    *handle = table().add(std::move(obj));
    qxb::openfiles::note_open(qxb::openfiles::Kind::memory, *handle, resolved, &close_keeping);
    *status = 0;
  } catch (const std::bad_alloc &) {
    *status = -3;
  }
}

// memxclosechannel_(handle, keep): closes the channel; keep false deletes
// the file.  A list or unknown handle does nothing.
void memxclosechannel_(const int32_t *handle, const int32_t *keep) {
  if (!as_channel(table().find(*handle))) return;
  close_channel(*handle, qxb::is_true(*keep));
}

// memgetchn_(handle, channel out): the channel for the kind-0 byte-order
// routines, the memory channel's own handle; 0 for anything else.
void memgetchn_(const int32_t *handle, int32_t *channel) {
  *channel = as_channel(table().find(*handle)) ? *handle : 0;
}

// memlock_(handle, first, second): keeps the values; no locking.
void memlock_(const int32_t *handle, const int32_t *first, const int32_t *second) {
  if (Channel *c = as_channel(table().find(*handle))) {
    c->lock_first = *first;
    c->lock_second = *second;
  }
}

}  // extern "C"

namespace qxb::testing {

int memory_lists_open() {
  int n = 0;
  table().for_each_handle([&](int32_t h) { n += as_list(table().find(h)) ? 1 : 0; });
  return n;
}

int memory_channels_open() {
  int n = 0;
  table().for_each_handle([&](int32_t h) { n += as_channel(table().find(h)) ? 1 : 0; });
  return n;
}

bool memory_lock_values(int32_t handle, int32_t &first, int32_t &second) {
  if (Channel *c = as_channel(table().find(handle))) {
    first = c->lock_first;
    second = c->lock_second;
    return true;
  }
  return false;
}

}  // namespace qxb::testing
