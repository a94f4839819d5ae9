// The coverage enumeration: the feature classes and subclasses a coverage
// holds, one coverage entry per call, through one of three channels.
//
// A channel (CSYS, frame/csys.hpp) keeps the requested filter, the class the
// next entry examines, the coverage path and its naming style, and, while
// one listed class is scanned, an open listing of the coverage directory.
// The coverage-wide classes (point, arc, polygon, node, tic, link) are asked
// of the class-presence test; annotation, section, route, region and GRP
// subclasses are read from the directory listing by their class letters.
// Entries that are symbolic links are never listed: a link could name a
// file outside the coverage.
//
// Fixed limits: three channels for the whole process (nested enumerations
// count each; a fourth is fatal); subclass names up to the caller's field.
// The channels are free from load and only copen_ and cclose_ change
// whether one is in use.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "frame/csys.hpp"
#include "frame/entry.hpp"
#include "qxbase/codepage.h"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/strings.h"
#include "qxfeat/coverage.h"
#include "qxfeat/frame.h"

namespace {

using qxf::csys::EnumChannel;
using qxf::csys::kEnumChannels;

constexpr int32_t kDirectoryCode = -38;  // aname_: the coverage directory
constexpr int32_t kRealPathCode = -5;    // aname_: the path as it is spelt on disk
constexpr int32_t kEndClass = 12;        // the enumeration ends here
constexpr int32_t kGroupClass = 20;      // GRP files, listed only with filter 20
constexpr int32_t kNoDirectory = -4;     // dopen_: the directory cannot be opened
constexpr std::size_t kNameField = 255;  // a listed entry's name
constexpr int kScratchFirst = 1000;      // scrsub_: xx000 ..
constexpr int kScratchLast = 1999;       //          .. xx999

// The class letters of the listed classes.
struct Listed {
  int32_t type;
  std::string_view letters;
};
constexpr std::array<Listed, 5> kListed{{
    {6, "TXT"}, {7, "SEC"}, {8, "RAT"}, {11, "RXP"}, {kGroupClass, "GRP"}}};
constexpr std::string_view kAnnotationOther = "TXX";  // 8.3: never an annotation subclass

bool coverage_wide(int32_t c) {
  return (c >= 1 && c <= 5) || c == 9;
}

std::string_view letters_of(int32_t c) {
  for (const Listed &l : kListed)
    if (l.type == c) return l.letters;
  return {};
}

[[noreturn]] void fatal(const char *tag, std::string_view text, std::string_view param = {},
                        const int32_t *number = nullptr) {
  mesrtn_(tag, std::strlen(tag));
  if (number != nullptr) mesint_(number);
  if (!param.empty()) {
    const int32_t flag = 0;
    meschr_(param.data(), &flag, param.size());
  }
  const int32_t n = -1;
  fatal_(text.data(), &n, text.size());
  throw qxb::Fatal("", std::string(text));  // not reached: fatal_ ends the call
}

EnumChannel *channel(const int32_t *ch) {
  if (ch == nullptr || *ch < 1 || *ch > kEnumChannels) return nullptr;
  EnumChannel &c = qxf::csys::block().channels[static_cast<std::size_t>(*ch - 1)];
  return c.in_use ? &c : nullptr;
}

std::string_view path_of(const EnumChannel &c) {
  return qxb::trim_field(c.path.data(), c.path.size());
}

int32_t presence(std::string_view cover, int32_t type, std::string_view sub) {
  int32_t result = 0;
  cfcexi_(cover.data(), &type, sub.empty() ? " " : sub.data(), &result, cover.size(),
          sub.empty() ? 1 : sub.size());
  return result;
}

std::string part(void (*routine)(const char *, char *, size_t, size_t), std::string_view name) {
  char out[kNameField];
  routine(name.data(), out, name.size(), sizeof out);
  return std::string(qxb::trim_field(out, sizeof out));
}

// The subclass of a listed entry for the class letters, or false when the
// entry is no file of that class.
bool match(std::string_view entry, bool style83, int32_t c, std::string &sub) {
  const std::string_view letters = letters_of(c);
  const std::string name = part(ename_, entry);
  if (style83) {
    std::string ext = part(eextsn_, entry);
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    if (ext == letters) {
      sub = name;
      return true;
    }
    if (c == 6 && name == letters && ext != kAnnotationOther) {
      sub.clear();
      return true;
    }
    return false;
  }
  if (name.size() < letters.size()) return false;
  if (std::string_view(name).substr(name.size() - letters.size()) != letters) return false;
  sub = name.substr(0, name.size() - letters.size());
  return true;
}

// Whether the entry `name` of the directory is a symbolic link.
bool is_link(std::string_view dir, std::string_view name) {
  char real[kNameField];
  aname_(dir.data(), real, &kRealPathCode, dir.size(), sizeof real);
  std::string path(qxb::trim_field(real, sizeof real));
  if (path.empty()) path = std::string(dir);
  path += '/';
  path += name;
  return qxb_is_link(path.data(), path.size()) == 1;
}

void close_listing(EnumChannel &c) {
  if (c.listing_open) dclose_(&c.listing);
  c.listing_open = false;
  c.listing = 0;
}

}  // namespace

void copen_(int32_t *ch, const char *cover, const int32_t *filter, int32_t *status,
            size_t cover_len) {
  qxf::entry([&] {
    char path[kNameField];
    aname_(cover, path, &kDirectoryCode, cover_len, sizeof path);
    if (qxb::is_true(qhstnam_f_(path, sizeof path))) {
      const int32_t strip = 1;
      hstnam_f_(path, &strip, sizeof path);
    }
    int32_t exists = 0;
    cexist_(path, &exists, sizeof path);
    if (!qxb::is_true(exists)) {
      *status = -1;
      return;
    }
    auto &channels = qxf::csys::block().channels;
    int32_t free = 0;
    for (int32_t k = 1; k <= kEnumChannels && free == 0; ++k)
      if (!channels[static_cast<std::size_t>(k - 1)].in_use) free = k;
    if (free == 0) fatal("COPEN", "No free channels.");
    const int32_t f = *filter;
    if (!(f == 0 || (f >= 1 && f <= 9) || f == 11 || f == kGroupClass))
      fatal("COPEN", "%1% is not a legal value for type!", {}, filter);

    EnumChannel &c = channels[static_cast<std::size_t>(free - 1)];
    c = EnumChannel{};
    c.filter = f;
    c.current_class = f == 0 ? 1 : f;
    c.style83 = qxb::is_true(is83workspace_(path, sizeof path));
    std::memcpy(c.path.data(), path, c.path.size());
    int32_t listing = 0, st = 0;
    dopen_(cover, &listing, &st, cover_len);
    if (st == kNoDirectory) {
      *status = -2;
      return;
    }
    dclose_(&listing);
    c.in_use = true;
    *ch = free;
    *status = 0;
  });
}

void centry_(const int32_t *ch, int32_t *type, char *subclass, int32_t *found,
             size_t subclass_len) {
  qxf::entry([&] {
    qxb::blank_field(subclass, subclass_len);
    *type = 0;
    EnumChannel *cp = channel(ch);
    if (cp == nullptr) return;
    EnumChannel &c = *cp;
    const std::string path(path_of(c));
    *type = -1;
    *found = 1;
    while (*type == -1) {
      const int32_t cls = c.current_class;
      if (coverage_wide(cls)) {
        const int32_t r = presence(path, cls, {});
        if (r == 1 || r == 2) {
          *type = cls;
          *found = r;
        } else if (r != 0) {
          fatal("CENTRY", "Coverage %1% has disappeared!", path);
        }
        c.current_class = cls + 1;
        continue;
      }
      if (cls >= kEndClass && letters_of(cls).empty()) {
        *type = 0;  // the end, reported again on every later call
        c.current_class = kEndClass;
        break;
      }
      if (!letters_of(cls).empty()) {
        if (!c.listing_open) {
          int32_t st = 0;
          dopen_(path.data(), &c.listing, &st, path.size());
          if (st != 0) fatal("CENTRY", "Coverage %1%'s directory has disappeared!", path);
          c.listing_open = true;
        }
        char entry[kNameField];
        int32_t st = 0;
        dentryname_(&c.listing, entry, &st, sizeof entry);
        if (st != 0) {
          close_listing(c);
        } else {
          const std::string name(qxb::trim_field(entry, sizeof entry));
          std::string sub;
          if (match(name, c.style83, cls, sub)) {
            if (is_link(path, name)) continue;
            if (!qxb::put_field(subclass, subclass_len, sub)) {
              // A subclass longer than the caller's field is not returned cut.
              const int32_t flag = 0, number = -1;
              meschr_(name.data(), &flag, name.size());
              const char text[] = "Subclass file %1% skipped: its name is too long";
              warn_(text, &number, sizeof text - 1);
              qxb::blank_field(subclass, subclass_len);
              continue;
            }
            *type = cls;
            *found = presence(path, cls, sub);
            break;
          }
          continue;
        }
      }
      // The class is done (its listing ended, or it has none).
      if (c.filter == 0) {
        c.current_class = cls + 1;
      } else {
        c.current_class = kEndClass;
        *type = 0;
      }
    }
  });
}

void cclose_(const int32_t *ch) {
  qxf::entry([&] {
    EnumChannel *c = channel(ch);
    if (c == nullptr) return;
    close_listing(*c);
    c->in_use = false;
  });
}

void scrsub_(const char *cover, const int32_t *type, char *subclass, int32_t *status,
             size_t cover_len, size_t subclass_len) {
  qxf::entry([&] {
    const std::string_view cov(cover, cover_len);
    for (int n = kScratchFirst; n <= kScratchLast; ++n) {
      char candidate[8];
      std::snprintf(candidate, sizeof candidate, "xx%03d", n % 1000);
      const int32_t r = presence(cov, *type, candidate);
      if (r < 0) {
        *status = -2;
        return;
      }
      if (r == 0) {
        qxb::put_field(subclass, subclass_len, candidate);
        *status = 0;
        return;
      }
    }
    const char text[] = "NO FREE SUBCLASSES (TAVSCR)";
    const int32_t number = -1;
    fatal_(text, &number, sizeof text - 1);
  });
}
