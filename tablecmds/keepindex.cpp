// Index keeping across a rewrite: before an item command replaces a table,
// SaveIndexes copies aside the index file of every item that survives into
// the new layout (or notes that it is to be rebuilt), and once the new
// table has its final name RestoreIndexes puts the copies back under the
// new table's index-file names, current, and builds the noted ones.
// tavddx_ deletes the index files of one item or of every item of a table.
//
// State: the saved-index list, one per process (only one rewrite runs at a
// time): its entries name the copies on disk until they are restored or
// freed, so a list that is never restored still has its copies deleted by
// the next save or by FreeSavedIndexes.
//
// Currency is "the index file is not older than the data file" on
// nanosecond file times: the restore touches the data file first and every
// restored index file after it.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/memory.h"
#include "qxbase/names.h"
#include "qxbase/scratch.h"
#include "qxfeat/index.h"
#include "qxfeat/tablecmds.h"
#include "qxfeat/tabledb.h"
#include "tablecmds/itemrecs.hpp"

using namespace qxf::cmds;

namespace {

constexpr int32_t kCopied = 0;        // the item's index file was copied
constexpr int32_t kSecondCopied = 1;  // its second-form index file was copied
constexpr int32_t kRebuild = 2;       // the index is built again after the restore
constexpr int32_t kIndexed = 100;     // lookup kinds above this have a current index
constexpr int32_t kAllItemsFact = 11; // tavinf_: records of the items file
constexpr int32_t kRegularFact = 4;   // tavinf_: regular items
constexpr int32_t kRealDataFile = 3;  // tavgf0_: data file, an external table resolved
constexpr char kCopyPrefix[] = "sav"; // copy names are made beside the index files
constexpr std::size_t kPathBuffer = 256;

struct Saved {
  int32_t kind = 0;
  int32_t item = 0;
  char *path = nullptr;  // QX_StrDup; null once restored
  std::array<int32_t, 4> desc{};
};

// The saved-index list: a count and a block grown one entry at a time.
struct SavedList {
  int32_t count = 0;
  Saved *entries = nullptr;
};
SavedList saved_list;

using PathBuf = std::array<char, kPathBuffer>;

bool file_exists(const char *path) {
  return path[0] != '\0' && mexist_(path, std::strlen(path)) == 0;
}

void delete_file(const char *path) {
  int32_t st = 0;
  if (path != nullptr && path[0] != '\0') mdelet_(path, &st, std::strlen(path));
}

// Appends an entry; false when memory is exhausted (the entry's path is
// then freed).
bool append(const Saved &e) {
  void *grown = QX_ReAlloc(saved_list.entries, sizeof(Saved) * (saved_list.count + 1));
  if (grown == nullptr) {
    QX_Free(e.path);
    return false;
  }
  saved_list.entries = static_cast<Saved *>(grown);
  saved_list.entries[saved_list.count++] = e;
  return true;
}

// Copies an index file aside under a name generated beside `base`; the copy
// name, or the failure code (-1 naming or clearing the name, -2 the copy).
int32_t copy_aside(const char *base, const char *from, std::string &copy) {
  PathBuf name{};
  if (gennam2C(base, kCopyPrefix, name.data()) != 0) return -1;
  // The copy replaces the file that reserved the name.
  if (mcopyC(from, name.data()) != 0) {
    delete_file(name.data());
    return -2;
  }
  copy = name.data();
  return 0;
}

int32_t save(int32_t in, int32_t second, int32_t out) {
  FreeSavedIndexes();
  PathBuf base{};
  tavxnmC(out, 1, base.data());
  const int32_t all = tavinfC(out, kAllItemsFact);
  const int32_t regular = tavinfC(out, kRegularFact);
  Facts facts;
  if (!file_facts(out, facts)) return 0;
  for (int32_t i = 1; i <= all; ++i) {
    ItmRec rec{};
    if (read_item(facts.items_unit, i, rec) == Read::kEnd) break;
    const std::string name(name_of(rec));
    int32_t kind = i > regular ? kRebuild : kCopied;
    int32_t source = 0, ordinal = 0;
    std::array<int32_t, 4> desc{};
    const int32_t in_kind = tavexiC(in, name.c_str(), desc.data());
    PathBuf second_form{};
    if (in_kind > 0) {
      tavordC(in, desc.data(), &ordinal);
      tavcnmC(in, ordinal, second_form.data());
    }
    if (in_kind > 0 && file_exists(second_form.data())) {
      kind = kSecondCopied;
      source = in;
    } else if (in_kind > kIndexed) {
      source = in;
    } else if (second > 0) {
      std::array<int32_t, 4> d2{};
      if (tavexiC(second, name.c_str(), d2.data()) > kIndexed) {
        source = second;
        kind = kRebuild;
      }
    }
    if (source == 0) continue;
    Saved e;
    e.kind = kind;
    e.item = i;
    if (kind == kRebuild) {
      e.desc = {rec.start, rec.width, rec.type, rec.decimals};
    } else {
      PathBuf from{};
      if (kind == kCopied) {
        tavxnmC(source, ordinal, from.data());
      } else {
        std::memcpy(from.data(), second_form.data(), from.size());
      }
      std::string copy;
      const int32_t st = copy_aside(base.data(), from.data(), copy);
      if (st != 0) {
        FreeSavedIndexes();
        return st;
      }
      e.path = QX_StrDup(copy.c_str());
      if (e.path == nullptr) {
        delete_file(copy.c_str());
        FreeSavedIndexes();
        return -3;
      }
    }
    if (!append(e)) {
      delete_file(e.path);
      FreeSavedIndexes();
      return -3;
    }
  }
  return 0;
}

int32_t restore(const char *table, const char *dir, const char *owner) {
  if (saved_list.count == 0) return 0;
  int32_t ch = 0, count = 0, reclen = 0;
  if (tavopnC(table, dir, owner, 1, &ch, &count, &reclen) != 0) {
    FreeSavedIndexes();
    return -1;
  }
  PathBuf data{};
  if (tavgf0C(ch, kRealDataFile, data.data()) == 0) mtouchC(data.data());
  for (int32_t k = 0; k < saved_list.count; ++k) {
    Saved &e = saved_list.entries[k];
    PathBuf target{};
    switch (e.kind) {
      case kCopied:
        tavxnmC(ch, e.item, target.data());
        if (e.path != nullptr && mrenamC(e.path, target.data()) == 0) {
          mtouchC(target.data());
          QX_Free(e.path);
          e.path = nullptr;
        }
        break;
      case kSecondCopied:
        tavcnmC(ch, e.item, target.data());
        if (e.path != nullptr && mrenamC(e.path, target.data()) == 0) {
          QX_Free(e.path);
          e.path = nullptr;
        }
        break;
      default: {
        int32_t ordinal = 0;
        tavordC(ch, e.desc.data(), &ordinal);
        if (ordinal < 1) break;
        tavxnmC(ch, ordinal, target.data());
        // Dated after the data file like the copies: a build's own writes
        // are stamped by the kernel's coarse clock, which can lie before
        // the touch of the data file made in the same tick.
        if (!file_exists(target.data()) && tvxitmC(target.data(), ch, e.desc.data()) == 0)
          mtouchC(target.data());
      }
    }
  }
  tavclsC(ch);
  FreeSavedIndexes();
  return 0;
}

// A blank-padded field without trailing blanks as a string.
std::string field_text(const char *p, size_t len) { return std::string(qxb::trim_field(p, len)); }

}  // namespace

void FreeSavedIndexes(void) {
  qxf::entry([&] {
    for (int32_t k = 0; k < saved_list.count; ++k) {
      delete_file(saved_list.entries[k].path);
      QX_Free(saved_list.entries[k].path);
    }
    QX_Free(saved_list.entries);
    saved_list = SavedList{};
  });
}

int32_t SaveIndexes(int32_t in_channel, int32_t second_channel, int32_t new_channel) {
  return qxf::entry(int32_t{-1}, [&] { return save(in_channel, second_channel, new_channel); });
}

int32_t RestoreIndexes(const char *table, const char *dir, const char *owner) {
  return qxf::entry(int32_t{-1}, [&] {
    return restore(table != nullptr ? table : "", dir != nullptr ? dir : "",
                   owner != nullptr ? owner : "");
  });
}

void saveindexes_f_(const int32_t *in_channel, const int32_t *second_channel,
                    const int32_t *new_channel, int32_t *status) {
  qxf::entry([&] { *status = save(*in_channel, *second_channel, *new_channel); });
}

void restoreindexes_f_(const char *table, const char *dir, const char *owner, int32_t *status,
                       size_t table_len, size_t dir_len, size_t owner_len) {
  qxf::entry([&] {
    const std::string t = field_text(table, table_len);
    const std::string d = field_text(dir, dir_len);
    const std::string o = field_text(owner, owner_len);
    *status = restore(t.c_str(), d.c_str(), o.c_str());
  });
}

void tavddx_(const char *table_path, const char *item, int32_t *status, size_t table_path_len,
             size_t item_len) {
  qxf::entry([&] {
    std::array<char, 255> dir;
    std::array<char, 8> owner;
    std::array<char, 32> name;
    tavpth_(table_path, dir.data(), owner.data(), name.data(), table_path_len, dir.size(),
            owner.size(), name.size());
    int32_t flag = 0;
    tavexf_(name.data(), dir.data(), owner.data(), &flag, name.size(), dir.size(), owner.size());
    if (flag != 1 && flag != 2) {
      *status = -1;
      return;
    }
    const int32_t mode = 3;
    int32_t ch = 0, count = 0, reclen = 0, st = 0;
    tavopn_(name.data(), dir.data(), owner.data(), &mode, &ch, &count, &reclen, &st, name.size(),
            dir.size(), owner.size());
    if (st != 0) {
      *status = -1;
      return;
    }
    std::array<int32_t, 4> desc{};
    if (!qxb::trim_field(item, item_len).empty()) {
      int32_t kind = 0;
      tavexi_(&ch, item, desc.data(), &kind, item_len);
      if (kind <= 0) {
        tavcls_(&ch);
        *status = -2;
        return;
      }
    }
    tavxdl_(&ch, desc.data(), &st);
    *status = st > 0 ? -3 : st;
    tavcls_(&ch);
  });
}

int32_t tavddxC(const char *table_path, const char *item) {
  return qxf::twin::result(-1, &tavddx_, table_path, item, qxf::twin::out);
}
