// Variable-record channels: the routines of vfile.h over record stores
// (recordstore.hpp), and the variable-record files by name.  The flavour of
// a file is chosen here: a ".shp" of type code 0 is a shapefile with its
// index file (recordstore_shp.cpp), every other file a record log; by name,
// a ".shp" and a ".sbn" take their partner files along.
//
// State: the table of open channels, each with its store, its resolved
// path, its access, its sequential read position (the record read last, 0
// before the first), and the records started for piecewise reading and
// writing; and the stores of the open files by device and inode: channels
// open on one file share its store, so each sees at once what another
// wrote and appends never collide.
// Channel numbers start at 1 and the lowest free one is reused; there is no
// fixed limit besides the descriptors of the process.  Every open is
// registered with the open-file registry, so that shut-down closes what is
// still open.
#include "vfile.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "byteorder.hpp"
#include "fault.hpp"
#include "fileio.hpp"
#include "files.hpp"
#include "lifecycle.hpp"
#include "openfiles.hpp"
#include "paths.hpp"
#include "qxbase/field.hpp"
#include "qxbase/fatal.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/messages.h"
#include "qxbase/testing_files.hpp"
#include "qxbase/vfile.h"
#include "recordstore.hpp"

namespace {

using namespace qxb;
using recordstore::RecordStore;

// Statuses (see vfile.h).
constexpr int32_t kOk = 0;
constexpr int32_t kMissing = -1;    // missing file; past the end; nothing started
constexpr int32_t kAmbiguous = -2;  // ambiguous name; no entry inside the range
constexpr int32_t kBad = -3;        // refused; bad channel or argument
constexpr int32_t kFailed = -4;     // damaged file; failed read or write
constexpr int32_t kOutside = -5;    // create mode 2 on an existing file; words outside the record
constexpr int32_t kReadOnly = -6;   // channel open for reading only
constexpr int32_t kLength = -7;     // length forbidden by the fixed record length

struct Channel {
  std::shared_ptr<RecordStore> store;  // shared by every channel open on the file
  std::string path;       // resolved
  bool writable = false;  // opened for writing
  int32_t position = 0;   // the record read last; 0 before record 1
  int32_t reading = 0;    // record started by vrd3_ / vrdr3_
  int32_t writing = 0;    // record started by vwrt3_ / vwrtr3_
};

std::map<int32_t, Channel> &channels() {
  static std::map<int32_t, Channel> &m = qxb::lasting<std::map<int32_t, Channel>>();
  return m;
}

// The stores of open files by device and inode, so that channels open on
// one file share its index and buffers.
using FileKey = std::pair<dev_t, ino_t>;
std::map<FileKey, std::weak_ptr<RecordStore>> &stores() {
  static std::map<FileKey, std::weak_ptr<RecordStore>> &m = qxb::lasting<std::map<FileKey, std::weak_ptr<RecordStore>>>();
  return m;
}

bool key_of(const std::string &real, FileKey &key) {
  struct stat sb;
  if (::stat(real.c_str(), &sb) != 0) return false;
  key = {sb.st_dev, sb.st_ino};
  return true;
}

// The channel found last: the record routines of one channel follow each
// other, so most lookups are this one.  Entries of the map stay where they
// are until erased; close_channel forgets it.
struct LastFound {
  int32_t number = 0;
  Channel *entry = nullptr;
};
LastFound g_last;

[[gnu::noinline]] Channel *find_in_table(const int32_t *channel) {
  Channel *c = fileio::find_channel(channels(), channel);
  if (c != nullptr) g_last = {*channel, c};
  return c;
}
inline Channel *find(const int32_t *channel) {
  if (channel != nullptr && g_last.entry != nullptr && *channel == g_last.number) [[likely]]
    return g_last.entry;
  return find_in_table(channel);
}

// The channel's path for fault matching ("" for an unknown channel).
std::string_view path_of(const int32_t *channel) {
  const Channel *c = find(channel);
  return c ? std::string_view(c->path) : std::string_view();
}

// An injected failure of a channel routine; the channel's path is looked up
// only while a test has armed one, out of the way of the routines' own code.
[[gnu::noinline]] std::optional<int32_t> injected_armed(std::string_view routine,
                                                        const int32_t *channel) {
  return fault::check(routine, path_of(channel));
}
inline std::optional<int32_t> injected(std::string_view routine, const int32_t *channel) {
  if (!fault::g_armed) [[likely]] return std::nullopt;
  return injected_armed(routine, channel);
}

// Resolves an existing regular file: 0, kMissing, kAmbiguous.
using fileio::existing_file;
using fileio::is_directory;
using fileio::is_regular;

void message(const char *tag, std::string_view templ) {
  const int32_t number = -1;
  mesrtn_(tag, std::strlen(tag));
  fatal_(templ.data(), &number, templ.size());
}

// Reports a write that did not happen; does not return.
[[noreturn]] void write_failed(int32_t record, std::string_view path) {
  const int32_t flag = 0;
  mesint_(&record);
  meschr_(path.data(), &flag, path.size());
  message("VWRITE", "Error writing record %1% of %2%");
  throw Fatal("VWRITE", "Error writing record");  // not reached: fatal_ throws
}

// The same for a write on a channel (null when it is not open), out of the
// way of the writing routines' own path.
[[noreturn, gnu::noinline, gnu::cold]] void write_failed_on(int32_t record, const Channel *c) {
  write_failed(record, c != nullptr ? std::string_view(c->path) : std::string_view());
}

// Closes a channel, and the file with the last channel on it; false when
// buffered data could not be written.
bool close_channel(int32_t channel, int32_t *kept = nullptr) {
  auto &m = channels();
  auto it = m.find(channel);
  if (it == m.end()) return true;
  std::shared_ptr<RecordStore> store = std::move(it->second.store);
  if (g_last.entry == &it->second) g_last = {};
  m.erase(it);
  openfiles::note_close(openfiles::Kind::variable, channel);
  const bool shared = store.use_count() > 1;
  // The file's last channel: its entry goes, so that a host that creates
  // and removes files for hours keeps no entry for each.
  if (!shared)
    std::erase_if(stores(), [&](const auto &e) { return e.second.expired() || e.second.lock() == store; });
  const bool ok = shared || store->close();
  if (kept != nullptr) *kept = store->highest();
  return ok;
}

// The closer of the open-file registry (shut-down): reports a failed write
// as a non-fatal error, never raises.
void close_quietly(int32_t channel) {
  auto it = channels().find(channel);
  if (it == channels().end()) return;
  int32_t highest = it->second.store->highest();
  const std::string path = it->second.path;
  const bool injected = fault::check("vclose_", path).has_value();
  if (close_channel(channel) && !injected) return;
  const int32_t flag = 0, number = -1;
  static constexpr std::string_view templ = "Error writing record %1% of %2%";
  mesrtn_("VCLOSE", 6);
  mesint_(&highest);
  meschr_(path.data(), &flag, path.size());
  nonftl_(templ.data(), &number, templ.size());
}

void close_all() {
  while (!channels().empty()) close_quietly(channels().begin()->first);
  stores().clear();
}

const bool registered = lifecycle::add("vfile", nullptr, &close_all, &close_all);

int32_t take_channel(std::shared_ptr<RecordStore> store, const std::string &path, bool writable) {
  auto &m = channels();
  const int32_t ch = fileio::lowest_free(m);
  Channel &c = m[ch];
  c.store = std::move(store);
  c.path = path;
  c.writable = writable;
  openfiles::note_open(openfiles::Kind::variable, ch, path, &close_quietly);
  return ch;
}

// A record length that the file accepts.
bool length_allowed(const RecordStore &s, int32_t length) {
  if (length < 0) return false;
  const int32_t fixed = s.fixed_length();
  return fixed == 0 || length == fixed;
}

// The number an append gives: the highest present + 1; 0 when the highest
// is already the largest int32.
int32_t next_number(const RecordStore &s) {
  const int32_t highest = s.highest();
  return highest == INT32_MAX ? 0 : highest + 1;
}

void set(int32_t *out, int32_t v) {
  if (out != nullptr) *out = v;
}

// The store calls of the record routines are left as plain virtual calls:
// g++ would otherwise guess at the generic defaults of RecordStore, which
// every record log overrides, and pay for the guess on every call.  (g++
// inlines a function only into callers of the same options, so the
// fetches and every routine that calls them carry it.)
#if defined(__GNUC__) && !defined(__clang__)
#define QXB_DIRECT_VIRTUALS __attribute__((optimize("no-devirtualize-speculatively")))
#else
#define QXB_DIRECT_VIRTUALS
#endif

// Writes record n whole when the store takes its number, its length and
// its words; false otherwise (for the writing routines, a fatal write).
QXB_DIRECT_VIRTUALS [[gnu::always_inline]] inline bool put_allowed(RecordStore &s, int32_t n,
                                                                    int32_t length,
                                                                    const void *buffer) {
  return n >= 1 && length_allowed(s, length) && (length <= 0 || buffer != nullptr) &&
         s.put(n, length, buffer);
}

// Opens a file in its flavour: a ".shp" path that begins as a shapefile is
// one (with its index file), anything else a record log.
int32_t open_any_store(const std::string &real, bool writable, std::unique_ptr<RecordStore> &out) {
  if (recordstore::is_shapefile_path(real) && recordstore::looks_like_shapefile(real))
    return recordstore::open_shp_store(real, writable, out);
  return recordstore::open_store(real, writable, out);
}

// The partner that travels with a file by name: the index file of a
// shapefile main file, the ".sbx" of a ".sbn" spatial index.  Empty when
// the file has none (the partner need not exist).
std::string partner_of(const std::string &real) {
  if (recordstore::is_shapefile_path(real)) {
    std::string shx;
    return recordstore::shapefile_index_path(real, shx) ? shx : std::string();
  }
  if (real.size() >= 4 && real[real.size() - 4] == '.' && (real[real.size() - 3] | 0x20) == 's' &&
      (real[real.size() - 2] | 0x20) == 'b' && (real[real.size() - 1] | 0x20) == 'n') {
    std::string p = real;
    p.back() = p.back() == 'N' ? 'X' : 'x';
    std::string out;
    return paths::resolve_existing(p, out) == paths::kResolved ? out : p;
  }
  return {};
}

// The partner name for a target path of the same kind (".shp" or ".sbn"):
// the target with its partner's last letter in the case of the target's.
// Empty when the target is of another kind.
std::string partner_target(const std::string &target) {
  const bool shp = recordstore::is_shapefile_path(target);
  const bool sbn = target.size() >= 4 && target[target.size() - 4] == '.' &&
                   (target[target.size() - 3] | 0x20) == 's' && (target[target.size() - 2] | 0x20) == 'b' &&
                   (target[target.size() - 1] | 0x20) == 'n';
  if (!shp && !sbn) return {};
  std::string p = target;
  p.back() = p.back() >= 'A' && p.back() <= 'Z' ? 'X' : 'x';
  std::string out;
  const int rc = paths::resolve_for_create(p, out);
  return rc == paths::kResolved ? out : std::string();
}

}  // namespace

namespace qxb::vfile {

int32_t word_order(int32_t channel) {
  const Channel *c = find(&channel);
  return c ? c->store->word_order() : 0;
}

void flush_path(std::string_view real_path) {
  for (auto &[ch, c] : channels())
    if (c.path == real_path) (void)c.store->flush();
}

}  // namespace qxb::vfile

namespace qxb::testing {

int open_file_count() { return static_cast<int>(openfiles::entries().size()); }

bool vfile_space(int32_t channel, VFileSpace &out) {
  const Channel *c = find(&channel);
  if (c == nullptr) return false;
  out.dead_bytes = c->store->dead_bytes();
  out.live_bytes = c->store->live_bytes();
  return true;
}

}  // namespace qxb::testing

extern "C" {

// vinit_(): the channel table exists from load; nothing to do.
void vinit_(void) {}

void vopen_(int32_t *channel, const char *path, int32_t *type_code, const int32_t *access,
            const int32_t *, int32_t *second, int32_t *status, size_t path_len) {
  const std::string_view given = fileio::given_name(path, path_len);
  if (auto f = fault::check("vopen_", given)) return set(status, *f);
  std::string real;
  int32_t st = existing_file(given, real);
  if (st != kOk) return set(status, st);
  (void)byteorder::file_order();  // the process order is fixed by the first open
  const bool writable = access != nullptr && *access >= 2;
  FileKey key{};
  const bool keyed = key_of(real, key);
  std::shared_ptr<RecordStore> store = keyed ? stores()[key].lock() : nullptr;
  if (!store || (writable && !store->writable())) {
    std::unique_ptr<RecordStore> opened;
    st = open_any_store(real, writable || store != nullptr, opened);
    if (st != kOk) {
      if (keyed && !store) stores().erase(key);
      return set(status, st);
    }
    std::shared_ptr<RecordStore> fresh(std::move(opened));
    if (store) {
      // The file was open for reading only: its channels go on with the
      // writable store (the read-only one holds nothing unwritten).
      for (auto &[ch, c] : channels())
        if (c.store == store) c.store = fresh;
      (void)store->close();
    }
    store = std::move(fresh);
    if (keyed) stores()[key] = store;
  }
  set(type_code, store->type_code());
  set(second, 0);
  set(channel, take_channel(std::move(store), real, writable));
  set(status, kOk);
}

void vcreat_(int32_t *channel, const char *path, const int32_t *type_code, const int32_t *,
             const int32_t *keep, const int32_t *, const int32_t *fixed_length, int32_t *status,
             size_t path_len) {
  const std::string_view given = fileio::given_name(path, path_len);
  if (auto f = fault::check("vcreat_", given)) return set(status, *f);
  if (given.empty()) return set(status, kMissing);
  const int32_t fixed = fixed_length ? *fixed_length : 0;
  if (fixed < 0) return set(status, kBad);
  std::string real;
  if (const int32_t st = fileio::create_target(given, real); st != kOk) return set(status, st);
  if (is_directory(real)) return set(status, kBad);
  const bool exclusive = keep != nullptr && *keep == 2;
  std::unique_ptr<RecordStore> store;
  const int32_t type = type_code ? *type_code : 0;
  const int32_t st =
      type == 0 && fixed == 0 && recordstore::is_shapefile_path(real)
          ? recordstore::create_shp_store(real, exclusive, store)
          : recordstore::create_store(real, type, fixed, byteorder::file_order(), exclusive, store);
  if (st == recordstore::kExists) return set(status, kOutside);
  if (st != kOk) return set(status, st);
  std::shared_ptr<RecordStore> shared(std::move(store));
  FileKey key{};
  if (key_of(real, key)) stores()[key] = shared;
  set(channel, take_channel(std::move(shared), real, true));
  set(status, kOk);
}

void vtype_(const int32_t *channel, int32_t *vfile_type) {
  const Channel *c = find(channel);
  set(vfile_type, c ? c->store->vfile_type() : 0);
}

void vclose_(const int32_t *channel) {
  Channel *c = find(channel);
  if (c == nullptr) return;
  const int32_t highest = c->store->highest();
  const std::string path = c->path;
  const bool injected = fault::check("vclose_", path).has_value();
  if (!close_channel(*channel) || injected) write_failed(highest, path);
}

// vclosq_(channel, records out, status out): see vfile.h.  An injected
// failure of vclose_ counts as a failed write.
void vclosq_(const int32_t *channel, int32_t *records, int32_t *status) {
  Channel *c = find(channel);
  set(records, 0);
  if (c == nullptr) return set(status, kBad);
  const bool injected = fault::check("vclose_", c->path).has_value();
  int32_t kept = 0;
  const bool ok = close_channel(*channel, &kept) && !injected;
  set(records, kept);
  set(status, ok ? kOk : kFailed);
}

void vread_(const int32_t *channel, int32_t *record, void *buffer, int32_t *length, int32_t *status) {
  if (auto f = injected("vread_", channel)) return set(status, *f);
  Channel *c = find(channel);
  if (c == nullptr) return set(status, kBad);
  const int32_t n = c->store->next_present(c->position);
  if (n == 0) return set(status, kMissing);
  const int32_t len = c->store->length(n);
  if (len > 0 && (buffer == nullptr || !c->store->read(n, 0, len, buffer))) return set(status, kFailed);
  c->position = n;
  set(record, n);
  set(length, len);
  set(status, kOk);
}

void vreadr_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *length,
             int32_t *status) {
  if (auto f = injected("vreadr_", channel)) return set(status, *f);
  Channel *c = find(channel);
  if (c == nullptr || record == nullptr || *record < 1) return set(status, kBad);
  const int32_t n = *record;
  const int32_t len = c->store->length(n);
  if (len < 0) return set(status, len == recordstore::kPastEnd ? kMissing : kAmbiguous);
  if (len > 0 && (buffer == nullptr || !c->store->read(n, 0, len, buffer))) return set(status, kFailed);
  c->position = n;
  set(length, len);
  set(status, kOk);
}

namespace {

// vwrite_'s checks in the order its contract gives them, for every call
// that is not a plain append on an open, writable channel.  Out of line,
// so that the appends' own path stays short.
[[gnu::noinline]] void vwrite_checked(const int32_t *channel, int32_t *record, const void *buffer,
                                      const int32_t *length) {
  Channel *c = find(channel);
  const int32_t n = c ? next_number(*c->store) : 0;
  const int32_t len = length ? *length : -1;
  if (injected("vwrite_", channel) || c == nullptr || !c->writable ||
      !put_allowed(*c->store, n, len, buffer))
    write_failed_on(n, c);
  set(record, n);
}

}  // namespace

QXB_DIRECT_VIRTUALS void vwrite_(const int32_t *channel, int32_t *record, const void *buffer,
                                 const int32_t *length) {
  Channel *c = find(channel);
  if (c == nullptr || fault::g_armed || !c->writable || length == nullptr) [[unlikely]]
    return vwrite_checked(channel, record, buffer, length);
  RecordStore &store = *c->store;
  const int32_t n = next_number(store);
  const int32_t len = *length;
  if (!put_allowed(store, n, len, buffer)) [[unlikely]]
    write_failed_on(n, c);
  set(record, n);
}

void vwritr_(const int32_t *channel, const int32_t *record, const void *buffer, const int32_t *length) {
  Channel *c = find(channel);
  const int32_t n = record ? *record : 0;
  const int32_t len = length ? *length : -1;
  if (injected("vwritr_", channel) || c == nullptr || !c->writable ||
      !put_allowed(*c->store, n, len, buffer))
    write_failed_on(n, c);
}

void vdelr_(const int32_t *channel, const int32_t *record, int32_t *status) {
  if (auto f = injected("vdelr_", channel)) return set(status, *f);
  Channel *c = find(channel);
  if (c == nullptr || record == nullptr || *record < 1) return set(status, kBad);
  if (!c->writable) return set(status, kReadOnly);
  const int32_t len = c->store->length(*record);
  if (len < 0) return set(status, len == recordstore::kPastEnd ? kMissing : kAmbiguous);
  set(status, c->store->erase(*record) ? kOk : kFailed);
}

void vnrec_(const int32_t *channel, int32_t *count) {
  const Channel *c = find(channel);
  set(count, c ? c->store->highest() : 0);
}

// vfixed_(channel, words out): the fixed record length the file was created
// with; 0 for variable-length records or an unknown channel.
void vfixed_(const int32_t *channel, int32_t *words) {
  const Channel *c = find(channel);
  set(words, c ? c->store->fixed_length() : 0);
}

// vsize_(channel, size out): the sum of the lengths in words of the present
// records, with no header or bookkeeping counted (at most the largest
// int32); 0 for an unknown channel.
void vsize_(const int32_t *channel, int32_t *words) {
  const Channel *c = find(channel);
  const int64_t total = c ? c->store->total_words() : 0;
  set(words, static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
}

// vnext_(channel, record number out): the number the next vwrite_ gives,
// the highest present + 1; 0 for an unknown channel.
void vnext_(const int32_t *channel, int32_t *record) {
  const Channel *c = find(channel);
  set(record, c ? next_number(*c->store) : 0);
}

// vrewnd_(channel): the next sequential read starts at the first record.
void vrewnd_(const int32_t *channel) {
  if (Channel *c = find(channel)) c->position = 0;
}

// vflush_(channel): writes the channel's buffers and header out.  A failed
// write is fatal as in vwrite_; an unknown channel is ignored.
void vflush_(const int32_t *channel) {
  Channel *c = find(channel);
  if (c == nullptr) return;
  if (fault::check("vflush_", c->path) || !c->store->flush()) write_failed(c->store->highest(), c->path);
}

void vheadr_(const int32_t *channel, void *buffer, const int32_t *words) {
  if (buffer == nullptr || words == nullptr || *words <= 0) return;
  const Channel *c = find(channel);
  if (c == nullptr) {
    std::memset(buffer, 0, static_cast<std::size_t>(*words) * 4);
    return;
  }
  c->store->read_user_header(buffer, *words);
}

void vheadw_(const int32_t *channel, const void *buffer, const int32_t *words) {
  Channel *c = find(channel);
  const int32_t n = words ? *words : -1;
  if (injected("vheadw_", channel) || c == nullptr || !c->writable || n < 0 ||
      (n > 0 && buffer == nullptr) || !c->store->write_user_header(buffer, n)) {
    const int32_t flag = 0;
    const std::string path = c ? c->path : std::string();
    meschr_(path.data(), &flag, path.size());
    message("VHEADW", "Error writing the user header of %1%");
  }
}

// vrd3_(channel, record number out, length out, status out): starts reading
// the next present record in sequence (it becomes the read position).
// Status: an injected failure; -3 unknown channel; -1 no record left.
void vrd3_(const int32_t *channel, int32_t *record, int32_t *length, int32_t *status) {
  if (auto f = injected("vrd3_", channel)) return set(status, *f);
  Channel *c = find(channel);
  if (c == nullptr) return set(status, kBad);
  const int32_t n = c->store->next_present(c->position);
  if (n == 0) return set(status, kMissing);
  c->position = c->reading = n;
  set(record, n);
  set(length, c->store->length(n));
  set(status, kOk);
}

// vrdr3_(channel, record number, length out, status out): starts reading
// record n.  Status: an injected failure; -3 unknown channel or n below 1;
// -1 n past the highest record; -2 no entry for n.
void vrdr3_(const int32_t *channel, const int32_t *record, int32_t *length, int32_t *status) {
  if (auto f = injected("vrdr3_", channel)) return set(status, *f);
  Channel *c = find(channel);
  if (c == nullptr || record == nullptr || *record < 1) return set(status, kBad);
  const int32_t len = c->store->length(*record);
  if (len < 0) return set(status, len == recordstore::kPastEnd ? kMissing : kAmbiguous);
  c->position = c->reading = *record;
  set(length, len);
  set(status, kOk);
}

// vrdr4_(channel, first word from 1, number of words, buffer out, status
// out): words of the record started last by vrd3_ or vrdr3_.  Status: an
// injected failure; -3 unknown channel or a negative count; -1 no record
// started (or it has been deleted since); -5 words outside the record; -4 a
// failed read.
void vrdr4_(const int32_t *channel, const int32_t *first, const int32_t *count, void *buffer,
            int32_t *status) {
  if (auto f = injected("vrdr4_", channel)) return set(status, *f);
  Channel *c = find(channel);
  if (c == nullptr || first == nullptr || count == nullptr || *count < 0) return set(status, kBad);
  const int32_t len = c->reading > 0 ? c->store->length(c->reading) : -1;
  if (len < 0) return set(status, kMissing);
  if (*first < 1 || int64_t(*first) - 1 + *count > len) return set(status, kOutside);
  if (*count > 0 && (buffer == nullptr || !c->store->read(c->reading, *first - 1, *count, buffer)))
    return set(status, kFailed);
  set(status, kOk);
}

namespace {

// The first min(length, capacity) words of record n, just started on the
// channel, into the buffer: the read of vrdw_ and vrdrw_, counted as the
// vrdr4_ it stands for.
int32_t read_first_words(Channel &c, const int32_t *channel, int32_t n, int32_t length,
                         int32_t capacity, void *buffer) {
  const int32_t count = std::min(length, capacity);
  if (count <= 0) return kOk;
  if (auto f = injected("vrdr4_", channel)) return *f;
  if (buffer == nullptr || !c.store->read(n, 0, count, buffer)) return kFailed;
  return kOk;
}

// The outcomes of the fetches (vrdw_, vrdrw_, qxb_vfetch_next,
// qxb_vfetch_record), made in one place: the routines with pointer
// arguments hand them on to their outputs.
qxb_vfetch_t refused(int32_t status) {
  return {status, 0, 0, 0};
}
qxb_vfetch_t started(int32_t status, int32_t record, int32_t length) {
  return {status, 1, record, length};
}

// A fetch while a test has armed failures: the steps are taken one by one,
// so that the word read counts as the vrdr4_ it stands for.  Out of line,
// so that the fetches' own path stays short.
[[gnu::noinline]] qxb_vfetch_t fetch_next_stepwise(const int32_t *channel, void *buffer,
                                                   const int32_t *capacity) {
  if (auto f = injected("vrd3_", channel)) return refused(*f);
  Channel *c = find(channel);
  if (c == nullptr || capacity == nullptr || *capacity < 0) return refused(kBad);
  const int32_t n = c->store->next_present(c->position);
  if (n == 0) return refused(kMissing);
  const int32_t len = c->store->length(n);
  c->position = c->reading = n;
  return started(read_first_words(*c, channel, n, len, *capacity, buffer), n, len);
}

[[gnu::noinline]] qxb_vfetch_t fetch_record_stepwise(const int32_t *channel, const int32_t *record,
                                                     void *buffer, const int32_t *capacity) {
  if (auto f = injected("vrdr3_", channel)) return refused(*f);
  Channel *c = find(channel);
  if (c == nullptr || record == nullptr || *record < 1 || capacity == nullptr || *capacity < 0)
    return refused(kBad);
  const int32_t n = *record;
  const int32_t len = c->store->length(n);
  if (len < 0) return refused(len == recordstore::kPastEnd ? kMissing : kAmbiguous);
  c->position = c->reading = n;
  return started(read_first_words(*c, channel, n, len, *capacity, buffer), n, len);
}

// The next present record in sequence: the store finds it and reads its
// first words in one step.
QXB_DIRECT_VIRTUALS inline qxb_vfetch_t fetch_next(const int32_t *channel, void *buffer,
                                                   const int32_t *capacity) {
  if (fault::g_armed) [[unlikely]]
    return fetch_next_stepwise(channel, buffer, capacity);
  Channel *c = find(channel);
  if (c == nullptr || capacity == nullptr || *capacity < 0) [[unlikely]]
    return refused(kBad);
  int32_t len = 0;
  bool ok = true;
  const int32_t n = c->store->next_and_words(c->position, *capacity, buffer, len, ok);
  if (n == 0) return refused(kMissing);
  c->position = c->reading = n;
  return started(ok ? kOk : kFailed, n, len);
}

// The next record as a view of its words (qxb_vfetch_view_next): where
// they lie in the read window, or copied into scratch.  While failures are
// armed it is the step-by-step fetch into scratch.
QXB_DIRECT_VIRTUALS inline qxb_vfetch_t fetch_next_view(const int32_t *channel, void *scratch,
                                                        const int32_t *capacity,
                                                        const void **words) {
  if (fault::g_armed) [[unlikely]] {
    const qxb_vfetch_t f = fetch_next_stepwise(channel, scratch, capacity);
    if (f.started != 0) *words = scratch;
    return f;
  }
  Channel *c = find(channel);
  if (c == nullptr || capacity == nullptr || *capacity < 0) [[unlikely]]
    return refused(kBad);
  int32_t len = 0;
  bool ok = true;
  const void *at = scratch;
  const int32_t n = c->store->next_and_view(c->position, *capacity, scratch, len, at, ok);
  if (n == 0) return refused(kMissing);
  c->position = c->reading = n;
  *words = at;
  return started(ok ? kOk : kFailed, n, len);
}

// Record n, found and read in one step as well.
QXB_DIRECT_VIRTUALS inline qxb_vfetch_t fetch_record(const int32_t *channel, const int32_t *record,
                                                     void *buffer, const int32_t *capacity) {
  if (fault::g_armed) [[unlikely]]
    return fetch_record_stepwise(channel, record, buffer, capacity);
  Channel *c = find(channel);
  if (c == nullptr || record == nullptr || *record < 1 || capacity == nullptr || *capacity < 0)
      [[unlikely]]
    return refused(kBad);
  const int32_t n = *record;
  bool ok = true;
  const int32_t len = c->store->length_and_words(n, *capacity, buffer, ok);
  if (len < 0) return refused(len == recordstore::kPastEnd ? kMissing : kAmbiguous);
  c->position = c->reading = n;
  return started(ok ? kOk : kFailed, n, len);
}

}  // namespace

// vrdw_: vrd3_ and vrdr4_ of the record's first words in one call (see
// vfile.h).
QXB_DIRECT_VIRTUALS void vrdw_(const int32_t *channel, int32_t *record, void *buffer,
                               const int32_t *capacity, int32_t *length, int32_t *status) {
  const qxb_vfetch_t f = fetch_next(channel, buffer, capacity);
  if (f.started != 0) {
    set(record, f.record);
    set(length, f.length);
  }
  set(status, f.status);
}

// vrdrw_: vrdr3_ and vrdr4_ of the record's first words in one call, as
// vrdw_ does.
QXB_DIRECT_VIRTUALS void vrdrw_(const int32_t *channel, const int32_t *record, void *buffer,
                                const int32_t *capacity, int32_t *length, int32_t *status) {
  const qxb_vfetch_t f = fetch_record(channel, record, buffer, capacity);
  if (f.started != 0) set(length, f.length);
  set(status, f.status);
}

QXB_DIRECT_VIRTUALS qxb_vfetch_t qxb_vfetch_next(int32_t channel, void *buffer, int32_t capacity) {
  return fetch_next(&channel, buffer, &capacity);
}

QXB_DIRECT_VIRTUALS qxb_vfetch_t qxb_vfetch_view_next(int32_t channel, void *scratch,
                                                     int32_t capacity, const void **words) {
  return fetch_next_view(&channel, scratch, &capacity, words);
}

QXB_DIRECT_VIRTUALS qxb_vfetch_t qxb_vfetch_record(int32_t channel, int32_t record, void *buffer,
                                                  int32_t capacity) {
  return fetch_record(&channel, &record, buffer, &capacity);
}

namespace {

// Starts record n of `length` words for piecewise writing: its words, or
// zeros when there are none.
int32_t start_write(Channel *c, int32_t n, const int32_t *length, const void *words = nullptr) {
  if (!c->writable) return kReadOnly;
  if (length == nullptr || !length_allowed(*c->store, *length)) return kLength;
  if (!c->store->put(n, *length, words)) return kFailed;
  c->writing = n;
  return kOk;
}

}  // namespace

// vwrt3_(channel, record number out, full length in words, status out):
// appends a record of the full length (zeros until written) as number
// highest + 1 and starts writing it.  Status: an injected failure; -3
// unknown channel; -6 read-only channel; -7 a negative length or one the
// fixed length forbids; -4 a failed write.
void vwrt3_(const int32_t *channel, int32_t *record, const int32_t *length, int32_t *status) {
  if (auto f = injected("vwrt3_", channel)) return set(status, *f);
  Channel *c = find(channel);
  const int32_t n = c ? next_number(*c->store) : 0;
  if (n < 1) return set(status, kBad);
  const int32_t st = start_write(c, n, length);
  if (st == kOk) set(record, n);
  set(status, st);
}

// vwrtr3_(channel, record number, full length, status out): writes record
// n afresh with the full length (zeros until written), replacing any
// record of that number, and starts writing it.  Status as vwrt3_, -3 also
// for n below 1.
void vwrtr3_(const int32_t *channel, const int32_t *record, const int32_t *length, int32_t *status) {
  if (auto f = injected("vwrtr3_", channel)) return set(status, *f);
  Channel *c = find(channel);
  if (c == nullptr || record == nullptr || *record < 1) return set(status, kBad);
  set(status, start_write(c, *record, length));
}

// vputr_: vwrtr3_ with the record's own words (see vfile.h).
void vputr_(const int32_t *channel, const int32_t *record, const void *buffer, const int32_t *length,
            int32_t *status) {
  if (auto f = injected("vputr_", channel)) return set(status, *f);
  Channel *c = find(channel);
  if (c == nullptr || record == nullptr || *record < 1) return set(status, kBad);
  if (length != nullptr && *length > 0 && buffer == nullptr) return set(status, kBad);
  set(status, start_write(c, *record, length, buffer));
}

// vwrtm3_(channel, full length, status out): takes up again the record
// started last by vwrt3_ or vwrtr3_, keeping its words.  Status: an
// injected failure; -3 unknown channel; -6 read-only channel; -1 no record
// started (or it has been deleted since); -7 the length is not that
// record's.
void vwrtm3_(const int32_t *channel, const int32_t *length, int32_t *status) {
  if (auto f = injected("vwrtm3_", channel)) return set(status, *f);
  Channel *c = find(channel);
  if (c == nullptr) return set(status, kBad);
  if (!c->writable) return set(status, kReadOnly);
  const int32_t len = c->writing > 0 ? c->store->length(c->writing) : -1;
  if (len < 0) return set(status, kMissing);
  if (length == nullptr || *length != len) return set(status, kLength);
  set(status, kOk);
}

// vwrtr4_(channel, first word from 1, number of words, buffer, status out):
// writes words of the record being written.  Status: an injected failure;
// -3 unknown channel or a negative count; -6 read-only channel; -1 no
// record started; -5 words outside the record; -4 a failed write.
void vwrtr4_(const int32_t *channel, const int32_t *first, const int32_t *count, const void *buffer,
             int32_t *status) {
  if (auto f = injected("vwrtr4_", channel)) return set(status, *f);
  Channel *c = find(channel);
  if (c == nullptr || first == nullptr || count == nullptr || *count < 0) return set(status, kBad);
  if (!c->writable) return set(status, kReadOnly);
  const int32_t len = c->writing > 0 ? c->store->length(c->writing) : -1;
  if (len < 0) return set(status, kMissing);
  if (*first < 1 || int64_t(*first) - 1 + *count > len) return set(status, kOutside);
  if (*count > 0 && (buffer == nullptr || !c->store->patch(c->writing, *first - 1, *count, buffer)))
    return set(status, kFailed);
  set(status, kOk);
}

// vexist_(path, exists out): logical, true (-1) when a regular file of any
// inner format exists at the path; false (0) otherwise, also for an
// ambiguous name or an injected failure.
void vexist_(const char *path, int32_t *exists, size_t path_len) {
  const std::string_view given = fileio::given_name(path, path_len);
  if (fault::check("vexist_", given)) return set(exists, logical(false));
  std::string real;
  set(exists, logical(existing_file(given, real) == kOk));
}

// vdelet_(path, status out): deletes the file, whatever its inner format,
// and with a ".shp" its index file, with a ".sbn" its ".sbx", when there.
// Status: an injected failure; -1 blank path or no regular file there; -2
// ambiguous name; -3 the system refused (for the file or its partner).
void vdelet_(const char *path, int32_t *status, size_t path_len) {
  const std::string_view given = fileio::given_name(path, path_len);
  if (auto f = fault::check("vdelet_", given)) return set(status, *f);
  std::string real;
  const int32_t st = existing_file(given, real);
  if (st != kOk) return set(status, st);
  if (fileio::unlink_path(real.c_str()) != 0) return set(status, kBad);
  const std::string partner = partner_of(real);
  set(status, partner.empty() || !is_regular(partner) || fileio::unlink_path(partner.c_str()) == 0 ? kOk : kBad);
}

// vrenam_(old path, new path, status out): renames the file, replacing a
// file at the new path (an entry there differing only in case is the one
// replaced).  Status: an injected failure; -1 no regular file at the old
// path; -2 an ambiguous name; -3 the new path cannot be used (missing
// directory, a directory there) or the system refused.  A ".shp" takes its
// index file along, a ".sbn" its ".sbx", when the new path has the same
// extension; a partner that cannot follow gives -3 (the file itself has
// been renamed).
void vrenam_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  const std::string_view old_given = fileio::given_name(from, from_len);
  if (auto f = fault::check("vrenam_", old_given)) return set(status, *f);
  std::string src, dst;
  const int32_t st = fileio::source_and_target(old_given, fileio::given_name(to, to_len), true, src, dst);
  if (st != kOk) return set(status, st);
  const std::string partner = partner_of(src);
  if (fileio::rename_path(src.c_str(), dst.c_str()) != 0) return set(status, kBad);
  int32_t result = kOk;
  if (!partner.empty() && is_regular(partner)) {
    const std::string partner_dst = partner_target(dst);
    if (partner_dst.empty() || fileio::rename_path(partner.c_str(), partner_dst.c_str()) != 0) result = kBad;
  }
  for (auto &[ch, c] : channels())
    if (c.path == src) {  // channels open on the file follow it
      c.path = dst;
      c.store->moved_to(dst);
    }
  set(status, result);
}

// vcopy_(from path, to path, status out): copies the whole file byte for
// byte, whatever its inner format, replacing the target only once the copy
// is complete; buffers of channels open on the source are written out
// first.  A ".shp" is copied with its index file, a ".sbn" with its ".sbx",
// when there (the target's partner is named from the target, which must
// then have the same extension, else -3).  Status: an injected failure; -1
// no regular file at the source; -2 an ambiguous name; -3 the target cannot
// be made; -4 a failed read or write.
void vcopy_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  const std::string_view src_given = fileio::given_name(from, from_len);
  if (auto f = fault::check("vcopy_", src_given)) return set(status, *f);
  std::string src, dst;
  const int32_t st = fileio::source_and_target(src_given, fileio::given_name(to, to_len), false, src, dst);
  if (st != kOk) return set(status, st);
  qxb::vfile::flush_path(src);
  if (src == dst) return set(status, kOk);
  const int32_t st_main = files::copy_file(src, dst);
  if (st_main != kOk) return set(status, st_main);
  const std::string partner = partner_of(src);
  if (!partner.empty() && is_regular(partner)) {
    const std::string partner_dst = partner_target(dst);
    if (partner_dst.empty()) return set(status, kBad);
    return set(status, files::copy_file(partner, partner_dst));
  }
  set(status, kOk);
}

}  // extern "C"
