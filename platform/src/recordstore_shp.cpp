// The shapefile flavour of the variable-record store: a file of type code 0
// named with the extension ".shp" (any case) is kept in the published
// shapefile layout, a main file with its index file beside it (".shx", the
// same case as the main file's extension), so that other software reads
// what the library writes and the library reads what others write
// (doc/shapefiles.md).
//
// Main file: a 100-byte header (file code 9994 and the file length in
// 16-bit words, big-endian; bytes 28-67 the user header of 10 words, which
// the shapefile routines fill with the version, the shape type and the box,
// little-endian; z and m ranges 0), then the records, each a big-endian
// record header (record number, content length in 16-bit words) and the
// content.  Index file: the same header with its own length, then one
// 8-byte entry per record (big-endian offset and content length, both in
// 16-bit words).  Record n is the n-th index entry.
//
// State per open file: the two descriptors and paths, the main header, the
// index in memory (offset and length of every record), an append buffer of
// records not yet written and a read window over the main file (both in
// the store file, storefile.hpp), the index entries not yet written, and
// the bytes of superseded records.
// Limits and rules the layout imposes:
// - records are numbered 1..count without gaps: writing record n beyond
//   count + 1 first writes null shapes (one word, shape type 0) for the
//   numbers between, and only the last record can be deleted;
// - a record of another length than before is written afresh at the end of
//   the main file; at close a file holding such superseded records is
//   rewritten in record order, so that readers that walk the main file
//   from record to record see every record once;
// - the user header holds kUserWords words; the content of a record read
//   from a file must be a whole number of 4-byte words.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "byteorder.hpp"
#include "fileio.hpp"
#include "files.hpp"
#include "paths.hpp"
#include "recordstore.hpp"
#include "storefile.hpp"

namespace qxb::recordstore {
namespace {

constexpr int32_t kFileCode = 9994;             // first word of both headers
constexpr int64_t kHeaderBytes = 100;           // main and index header
constexpr int64_t kUserAt = 28;                 // the user header: version, type, box
constexpr int32_t kUserWords = 10;              // words of the user header
constexpr int64_t kRecordHeadBytes = 8;         // record number and content length
constexpr int64_t kIndexEntryBytes = 8;         // offset and content length
constexpr int64_t kFirstLoad = 64 << 10;        // first load of the read window
constexpr char kTempPrefix[] = ".qxshp.";       // temporary files of creation and compaction

int32_t get_be32(const void *p) {
  const auto *b = static_cast<const unsigned char *>(p);
  return static_cast<int32_t>((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) |
                              (uint32_t(b[2]) << 8) | uint32_t(b[3]));
}

void put_be32(void *p, int64_t v) {
  const auto u = static_cast<uint32_t>(v);
  auto *b = static_cast<unsigned char *>(p);
  b[0] = static_cast<unsigned char>(u >> 24);
  b[1] = static_cast<unsigned char>(u >> 16);
  b[2] = static_cast<unsigned char>(u >> 8);
  b[3] = static_cast<unsigned char>(u);
}

using fileio::file_size;
using fileio::pread_all;
using fileio::pwrite_all;

// A fresh header of either file: the file code, the length and the user
// header words given (the z and m ranges stay 0).
void make_header(unsigned char *h, const unsigned char *user, int64_t file_bytes) {
  std::memset(h, 0, kHeaderBytes);
  put_be32(h, kFileCode);
  put_be32(h + 24, file_bytes / 2);
  std::memcpy(h + kUserAt, user, kUserWords * 4);
}

struct Entry {
  int64_t offset;  // bytes, of the record header
  int32_t words;   // content length in 4-byte words
};

class ShpStore final : public RecordStore {
 public:
  ShpStore(int shp, int shx, std::string shp_path, std::string shx_path, bool writable)
      : shp_(shp, kHeaderBytes, kFirstLoad, int64_t(kBufferBytes) / 2),
        shx_(shx),
        shp_path_(std::move(shp_path)),
        shx_path_(std::move(shx_path)),
        writable_(writable) {}

  bool init_new() {
    shp_.end = shp_.disk_end = kHeaderBytes;
    index_dirty_from_ = 0;
    modified_ = true;
    return write_headers();
  }

  // Reads the header and the index (from the index file when it is one,
  // otherwise by walking the main file).  0, kDamaged or kRefused.
  int32_t load() {
    const int64_t size = file_size(shp_.fd.get());
    if (size < 0) return kRefused;
    if (size < kHeaderBytes) return kDamaged;
    if (!pread_all(shp_.fd.get(), reinterpret_cast<char *>(user_.data()), user_.size(), kUserAt))
      return kRefused;
    unsigned char h[kHeaderBytes];
    if (!pread_all(shp_.fd.get(), reinterpret_cast<char *>(h), kHeaderBytes, 0)) return kRefused;
    if (get_be32(h) != kFileCode) return kDamaged;
    shp_.end = shp_.disk_end = size;
    const int32_t st = shx_.get() >= 0 ? load_index(size) : kDamaged;
    if (st == kRefused) return st;
    if (st != 0) {
      // No usable index file: the records are found from the main file.
      const int64_t declared = int64_t(static_cast<uint32_t>(get_be32(h + 24))) * 2;
      const int32_t walked = walk(declared >= kHeaderBytes && declared <= size ? declared : size);
      if (walked != 0) return walked;
      index_dirty_from_ = 0;  // the index file is written afresh at the next flush
    } else {
      index_dirty_from_ = index_.size();
    }
    for (const Entry &e : index_) total_words_ += e.words;
    return 0;
  }

  int32_t type_code() const override { return 0; }
  int32_t vfile_type() const override { return 0; }
  int32_t fixed_length() const override { return 0; }
  int32_t word_order() const override { return byteorder::kLittle; }
  bool writable() const override { return writable_; }
  int32_t highest() const override { return static_cast<int32_t>(index_.size()); }
  int64_t total_words() const override { return total_words_; }

  int32_t length(int32_t n) const override {
    if (n < 1 || std::size_t(n) > index_.size()) return kPastEnd;
    return index_[std::size_t(n) - 1].words;
  }

  int32_t next_present(int32_t after) const override {
    const int64_t n = std::max<int64_t>(after, 0) + 1;
    return n <= int64_t(index_.size()) ? static_cast<int32_t>(n) : 0;
  }

  bool read(int32_t n, int64_t first, int64_t count, void *out) override {
    if (n < 1 || std::size_t(n) > index_.size()) return false;
    if (count <= 0) return true;
    const Entry &e = index_[std::size_t(n) - 1];
    return shp_.read(e.offset + kRecordHeadBytes + first * 4, count * 4, static_cast<char *>(out));
  }

  bool put(int32_t n, int32_t len, const void *words) override {
    if (!writable_ || shp_.broken || n < 1 || len < 0) return false;
    return put_words(n, len, words) || failed();
  }

  bool put_words(int32_t n, int32_t len, const void *words) {
    // Null shapes for the numbers between the last record and n.
    static constexpr char kNull[4] = {0, 0, 0, 0};
    while (index_.size() + 1 < std::size_t(n))
      if (!append_record(static_cast<int32_t>(index_.size() + 1), 1, kNull)) return false;
    const std::size_t i = std::size_t(n) - 1;
    if (i == index_.size()) return append_record(n, len, static_cast<const char *>(words));
    Entry &e = index_[i];
    if (e.words == len) {
      // Same length: in place, record header unchanged.
      modified_ = true;
      if (len == 0) return true;
      if (words != nullptr)
        return shp_.write(e.offset + kRecordHeadBytes, int64_t(len) * 4,
                           static_cast<const char *>(words));
      const std::vector<char> zeros(std::size_t(len) * 4, '\0');
      return shp_.write(e.offset + kRecordHeadBytes, int64_t(len) * 4, zeros.data());
    }
    // Another length: the record moves to the end of the main file.
    const int64_t old_bytes = kRecordHeadBytes + int64_t(e.words) * 4;
    if (e.offset + old_bytes == shp_.end && !drop_tail(e.offset)) return false;
    if (e.offset < shp_.end) dead_bytes_ += old_bytes;
    total_words_ -= e.words;
    const int64_t at = shp_.end;
    if (!append_bytes(n, len, static_cast<const char *>(words))) return false;
    e = Entry{at, len};
    total_words_ += len;
    index_dirty_from_ = std::min(index_dirty_from_, i);
    return true;
  }

  bool patch(int32_t n, int64_t first, int64_t count, const void *words) override {
    if (!writable_ || shp_.broken || n < 1 || std::size_t(n) > index_.size()) return false;
    if (count <= 0) return true;
    modified_ = true;
    const Entry &e = index_[std::size_t(n) - 1];
    return shp_.write(e.offset + kRecordHeadBytes + first * 4, count * 4,
                      static_cast<const char *>(words)) ||
           failed();
  }

  // Only the last record can go: the layout numbers records without gaps.
  bool erase(int32_t n) override {
    if (!writable_ || shp_.broken || n < 1 || std::size_t(n) != index_.size()) return false;
    const Entry e = index_.back();
    const int64_t bytes = kRecordHeadBytes + int64_t(e.words) * 4;
    if (e.offset + bytes == shp_.end) {
      if (!drop_tail(e.offset)) return failed();
    } else {
      dead_bytes_ += bytes;
    }
    index_.pop_back();
    total_words_ -= e.words;
    index_dirty_from_ = std::min(index_dirty_from_, index_.size());
    modified_ = true;
    return true;
  }

  int32_t user_header_capacity() const override { return kUserWords; }

  void read_user_header(void *out, int32_t words) const override {
    if (out == nullptr || words <= 0) return;
    const int32_t n = std::min(words, kUserWords);
    std::memcpy(out, user_.data(), std::size_t(n) * 4);
    if (words > n) std::memset(static_cast<char *>(out) + n * 4, 0, std::size_t(words - n) * 4);
  }

  // The user header goes to disk at once, so that the file's header names
  // its kind from the start, and again with every flush.  After a failed
  // write it is kept for the description of the records kept (settle); a
  // header write that fails is such a failure, reported at the close.
  bool write_user_header(const void *words, int32_t count) override {
    if (!writable_ || count < 0 || count > kUserWords) return false;
    if (count > 0) std::memcpy(user_.data(), words, std::size_t(count) * 4);
    modified_ = true;
    if (!shp_.broken && !write_headers()) failed_write();
    return true;
  }

  // Writes the buffered records, the index and both headers out.  After a
  // failed write (now or before) it writes instead the description of the
  // records kept (settle) and answers false: the file then opens with them.
  bool flush() override {
    if (!writable_) return true;
    if (!shp_.broken && !modified_) return true;
    if (!shp_.broken && shp_.flush_append() && write_index() && write_headers() &&
        cut_main_file()) {
      modified_ = false;
      return true;
    }
    shp_.broken = true;
    settle();
    write_settled();
    return false;
  }

  bool close() override {
    bool ok = true;
    if (writable_) {
      ok = flush();
      if (ok && dead_bytes_ > 0) compact();  // a failed compaction leaves the flushed files
    }
    shp_.fd.reset();
    shx_.reset();
    return ok;
  }

  void moved_to(const std::string &real_path) override {
    shp_path_ = real_path;
    std::string shx;
    if (index_path(real_path, shx, false)) shx_path_ = shx;
  }

  int64_t dead_bytes() const override { return dead_bytes_; }
  int64_t live_bytes() const override { return shp_.end - kHeaderBytes - dead_bytes_; }

  // The index file that belongs to a main file: the same name with the
  // extension's letters "shp" turned into "shx" in the same case; an
  // existing entry differing only in case is the one.  False when the path
  // cannot name one.
  static bool index_path(const std::string &shp_path, std::string &out, bool for_create) {
    if (shp_path.size() < 4) return false;
    std::string p = shp_path;
    char &last = p[p.size() - 1];
    last = (last == 'P') ? 'X' : 'x';
    const int rc = for_create ? paths::resolve_for_create(p, out) : paths::resolve_existing(p, out);
    if (rc == paths::kResolved) return true;
    if (!for_create && rc == paths::kMissing) out = p;  // where it would be made
    return !for_create && rc == paths::kMissing;
  }

 private:
  // The answer of a write refused: false, the store settled when the file
  // failed it (a refusal by the layout alone changes nothing).
  bool failed() {
    if (shp_.broken) settle();
    return false;
  }
  void failed_write() {
    shp_.broken = true;
    settle();
  }

  // After a failed write: the store keeps the records wholly on disk before
  // the first that is not (the layout numbers records without gaps), and
  // the bytes after the last of them are given up.  Always false, the
  // answer of the write that failed.
  bool settle() {
    shp_.broken = true;
    std::size_t keep = 0;
    int64_t end = kHeaderBytes;
    for (; keep < index_.size(); ++keep) {
      const Entry &e = index_[keep];
      const int64_t e_end = e.offset + kRecordHeadBytes + int64_t(e.words) * 4;
      if (e_end > shp_.disk_end) break;
      end = std::max(end, e_end);
    }
    for (std::size_t i = keep; i < index_.size(); ++i) total_words_ -= index_[i].words;
    index_.resize(keep);
    index_dirty_from_ = std::min(index_dirty_from_, keep);
    shp_.settle_at(end);
    dead_bytes_ = 0;  // no compaction of a file whose write failed
    return false;
  }

  // Writes what settle kept: the index, both headers and the main file cut
  // after the last record kept.  An index that cannot be written is cut to
  // nothing, so that an open finds the records from the main file's header
  // and record heads instead.
  void write_settled() {
    if (!write_index() && shx_.get() >= 0) fileio::truncate_fd(shx_.get(), 0);
    write_headers();
    cut_main_file();
  }

  // Cuts the main file after its logical end; false when that fails.
  bool cut_main_file() {
    return file_size(shp_.fd.get()) <= shp_.end || fileio::truncate_fd(shp_.fd.get(), shp_.end) == 0;
  }

  // Reads the index file; kDamaged when it is not an index of this main
  // file (the caller then walks the main file), kRefused on a read error.
  int32_t load_index(int64_t main_size) {
    const int64_t size = file_size(shx_.get());
    if (size < kHeaderBytes || (size - kHeaderBytes) % kIndexEntryBytes != 0) return kDamaged;
    unsigned char h[kHeaderBytes];
    if (!pread_all(shx_.get(), reinterpret_cast<char *>(h), kHeaderBytes, 0)) return kRefused;
    if (get_be32(h) != kFileCode) return kDamaged;
    const int64_t count = (size - kHeaderBytes) / kIndexEntryBytes;
    if (count > INT32_MAX) return kDamaged;
    std::vector<unsigned char> raw(static_cast<std::size_t>(count * kIndexEntryBytes));
    if (!raw.empty() &&
        !pread_all(shx_.get(), reinterpret_cast<char *>(raw.data()), raw.size(), kHeaderBytes))
      return kRefused;
    index_.reserve(static_cast<std::size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
      const unsigned char *p = raw.data() + i * kIndexEntryBytes;
      const int64_t offset = int64_t(static_cast<uint32_t>(get_be32(p))) * 2;
      const int64_t content = int64_t(static_cast<uint32_t>(get_be32(p + 4))) * 2;
      if (offset < kHeaderBytes || content % 4 != 0 ||
          offset + kRecordHeadBytes + content > main_size) {
        index_.clear();
        return kDamaged;
      }
      index_.push_back(Entry{offset, static_cast<int32_t>(content / 4)});
    }
    return 0;
  }

  // Finds the records by walking the main file's record headers up to
  // `end`.  kDamaged when a record does not fit.
  int32_t walk(int64_t end) {
    index_.clear();
    for (int64_t pos = kHeaderBytes; pos + kRecordHeadBytes <= end;) {
      unsigned char rh[kRecordHeadBytes];
      if (!pread_all(shp_.fd.get(), reinterpret_cast<char *>(rh), kRecordHeadBytes, pos)) return kRefused;
      const int64_t content = int64_t(static_cast<uint32_t>(get_be32(rh + 4))) * 2;
      if (content % 4 != 0 || pos + kRecordHeadBytes + content > end || index_.size() >= INT32_MAX)
        return kDamaged;
      index_.push_back(Entry{pos, static_cast<int32_t>(content / 4)});
      pos += kRecordHeadBytes + content;
    }
    return 0;
  }

  bool append_record(int32_t n, int32_t len, const char *words) {
    const int64_t at = shp_.end;
    if (!append_bytes(n, len, words)) return false;
    index_.push_back(Entry{at, len});
    total_words_ += len;
    return true;
  }

  // Appends a record header and its words (null: zeros) to the main file.
  bool append_bytes(int32_t n, int32_t len, const char *words) {
    const int64_t body = int64_t(len) * 4;
    if (shp_.end + kRecordHeadBytes + body > int64_t(INT32_MAX) * 2)
      return false;  // 16-bit word offsets
    char head[kRecordHeadBytes];
    put_be32(head, n);
    put_be32(head + 4, body / 2);
    modified_ = true;
    return shp_.append(head, kRecordHeadBytes, words, body);
  }

  // Cuts the main file back to `at` (the start of its physically last
  // record), so that the record can be written again in its place.
  bool drop_tail(int64_t at) {
    if (!shp_.drop_tail(at)) return false;
    modified_ = true;
    return true;
  }

  // Writes the index entries from the first changed one and cuts the index
  // file to the record count.
  bool write_index() {
    if (shx_.get() < 0) return false;
    const std::size_t from = std::min(index_dirty_from_, index_.size());
    std::vector<unsigned char> raw((index_.size() - from) * kIndexEntryBytes);
    for (std::size_t i = from; i < index_.size(); ++i) {
      unsigned char *p = raw.data() + (i - from) * kIndexEntryBytes;
      put_be32(p, index_[i].offset / 2);
      put_be32(p + 4, int64_t(index_[i].words) * 2);
    }
    const int64_t at = kHeaderBytes + int64_t(from) * kIndexEntryBytes;
    if (!raw.empty() &&
        !pwrite_all(shx_.get(), reinterpret_cast<const char *>(raw.data()), raw.size(), at))
      return false;
    const int64_t shx_end = kHeaderBytes + int64_t(index_.size()) * kIndexEntryBytes;
    if (file_size(shx_.get()) != shx_end && fileio::truncate_fd(shx_.get(), shx_end) != 0) return false;
    index_dirty_from_ = index_.size();
    return true;
  }

  bool write_headers() {
    unsigned char h[kHeaderBytes];
    make_header(h, user_.data(), shp_.end);
    if (!pwrite_all(shp_.fd.get(), reinterpret_cast<const char *>(h), kHeaderBytes, 0)) return false;
    shp_.forget_window_below(kHeaderBytes);
    if (shx_.get() < 0) return false;
    make_header(h, user_.data(), kHeaderBytes + int64_t(index_.size()) * kIndexEntryBytes);
    return pwrite_all(shx_.get(), reinterpret_cast<const char *>(h), kHeaderBytes, 0);
  }

  // Rewrites both files with the records in number order, through
  // temporary files renamed over them.
  void compact() {
    mode_t mode;
    if (!fileio::still_named(shp_.fd.get(), shp_path_, &mode)) return;  // deleted or replaced meanwhile: never bring it back
    const std::string base = fileio::temp_beside(shp_path_, kTempPrefix);
    std::string tmp_shp = base, tmp_shx = base;
    const int out_shp = fileio::make_temp(tmp_shp.data());
    if (out_shp < 0) return;
    const int out_shx = fileio::make_temp(tmp_shx.data());
    if (out_shx < 0) {
      ::close(out_shp);
      fileio::unlink_path(tmp_shp.c_str());
      return;
    }
    bool ok = ::fchmod(out_shp, mode) == 0 && ::fchmod(out_shx, mode) == 0;
    ShpStore fresh(out_shp, out_shx, tmp_shp, tmp_shx, true);
    fresh.user_ = user_;
    ok = ok && fresh.init_new();
    std::vector<char> words;
    for (std::size_t i = 0; ok && i < index_.size(); ++i) {
      words.resize(std::size_t(index_[i].words) * 4);
      ok = read(static_cast<int32_t>(i + 1), 0, index_[i].words, words.data()) &&
           fresh.append_record(static_cast<int32_t>(i + 1), index_[i].words, words.data());
    }
    ok = ok && fresh.flush();
    fresh.shp_.fd.release();  // closed here, where their statuses count
    fresh.shx_.release();
    ok = (::close(out_shp) == 0) && ok;
    ok = (::close(out_shx) == 0) && ok;
    if (ok && fileio::rename_path(tmp_shx.c_str(), shx_path_.c_str()) == 0 &&
        fileio::rename_path(tmp_shp.c_str(), shp_path_.c_str()) == 0)
      return;
    fileio::unlink_path(tmp_shp.c_str());
    fileio::unlink_path(tmp_shx.c_str());
  }

  StoreFile shp_;  // the main file: records from its end are buffered
  fileio::Fd shx_;
  std::string shp_path_, shx_path_;
  bool writable_;
  std::array<unsigned char, kUserWords * 4> user_{};
  std::vector<Entry> index_;
  std::size_t index_dirty_from_ = 0;  // first index entry not yet in the index file
  int64_t total_words_ = 0;
  int64_t dead_bytes_ = 0;           // superseded records inside the main file
  bool modified_ = false;
};

// Creates one empty file for the pair at a temporary name beside `target`.
int make_temp(const std::string &target, std::string &tmp) {
  tmp = fileio::temp_beside(target, kTempPrefix);
  const int fd = fileio::make_temp(tmp.data());
  if (fd >= 0 && ::fchmod(fd, files::new_file_mode()) != 0) {
    ::close(fd);
    fileio::unlink_path(tmp.c_str());
    return -1;
  }
  return fd;
}

}  // namespace

bool is_shapefile_path(const std::string &path) {
  if (path.size() < 4) return false;
  const std::string_view ext(path.data() + path.size() - 4, 4);
  std::string_view name(path);
  const auto slash = name.find_last_of('/');
  if (slash != std::string_view::npos && path.size() - slash - 1 < 5)
    return false;  // ".shp" alone is no name
  return ext[0] == '.' && (ext[1] | 0x20) == 's' && (ext[2] | 0x20) == 'h' &&
         (ext[3] | 0x20) == 'p';
}

bool looks_like_shapefile(const std::string &real_path) {
  const int fd = fileio::open_file(real_path, O_RDONLY);
  if (fd < 0) return false;
  unsigned char h[4];
  const bool ok = pread_all(fd, reinterpret_cast<char *>(h), 4, 0) && get_be32(h) == kFileCode;
  ::close(fd);
  return ok;
}

bool shapefile_index_path(const std::string &shp_real_path, std::string &out) {
  return ShpStore::index_path(shp_real_path, out, false);
}

int32_t open_shp_store(const std::string &real_path, bool writable,
                       std::unique_ptr<RecordStore> &out) {
  const int shp = fileio::open_file(real_path, writable ? O_RDWR : O_RDONLY);
  if (shp < 0) return kRefused;
  std::string shx_path;
  int shx = -1;
  if (ShpStore::index_path(real_path, shx_path, false)) {
    shx = fileio::open_file(shx_path, writable ? O_RDWR : O_RDONLY);
    if (shx < 0 && writable && errno == ENOENT) shx = fileio::open_file(shx_path, O_RDWR | O_CREAT);
  }
  if (shx < 0 && writable) {
    ::close(shp);
    return kRefused;  // a writable shapefile needs its index file
  }
  auto store = std::make_unique<ShpStore>(shp, shx, real_path, shx_path, writable);
  const int32_t st = store->load();
  if (st != 0) return st;
  out = std::move(store);
  return 0;
}

int32_t create_shp_store(const std::string &real_path, bool exclusive,
                         std::unique_ptr<RecordStore> &out) {
  std::string shx_path;
  if (!ShpStore::index_path(real_path, shx_path, true)) return kRefused;
  if (exclusive) {
    const int shp = fileio::open_file(real_path, O_RDWR | O_CREAT | O_EXCL);
    if (shp < 0) return errno == EEXIST ? kExists : kRefused;
    const int shx = fileio::open_file(shx_path, O_RDWR | O_CREAT | O_TRUNC);
    auto store = std::make_unique<ShpStore>(shp, shx, real_path, shx_path, true);
    if (shx < 0 || !store->init_new()) {
      store.reset();
      fileio::unlink_path(real_path.c_str());
      return kRefused;
    }
    out = std::move(store);
    return 0;
  }
  // Fresh files beside the targets, renamed over them once their headers
  // are written, so that a channel still open on an old file keeps it.
  std::string tmp_shp, tmp_shx;
  const int shp = make_temp(real_path, tmp_shp);
  if (shp < 0) return kRefused;
  const int shx = make_temp(real_path, tmp_shx);
  auto store = std::make_unique<ShpStore>(shp, shx, real_path, shx_path, true);
  if (shx < 0 || !store->init_new() || fileio::rename_path(tmp_shx.c_str(), shx_path.c_str()) != 0) {
    store.reset();
    fileio::unlink_path(tmp_shp.c_str());
    if (shx >= 0) fileio::unlink_path(tmp_shx.c_str());
    return kRefused;
  }
  if (fileio::rename_path(tmp_shp.c_str(), real_path.c_str()) != 0) {
    store.reset();
    fileio::unlink_path(tmp_shp.c_str());
    return kRefused;
  }
  out = std::move(store);
  return 0;
}

}  // namespace qxb::recordstore
