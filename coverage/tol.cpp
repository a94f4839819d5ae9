// Tolerances of a coverage: the TOL file, one record per tolerance code
// with its verification status (1 verified, 2 not), the defaults that fill
// every code the file does not settle, the copy, the paged listing and a
// process-wide store of values for the host.
//
// Two forms of the TOL file: the new one, a variable-record file (code 40,
// type 40) of fixed 4-word records (code int32, status int32, value 8-byte
// float); the old one, a fixed-record file (code 22) of 12-byte records
// (code, status, value 4-byte float).  A reader takes the new form first.
// A new file is the old form in a single-precision coverage, else the new
// form.  Every read is bounded by the record size: a record of another
// length is skipped, never read past.
//
// State: the kept values (16 slots, codes 1..16, 0.0 at load).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/byteorder.h"
#include "qxbase/dialogue.h"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/vfile.h"
#include "qxfeat/coverage.h"
#include "qxfeat/frame.h"

namespace {

constexpr int32_t kNewCode = 40;        // aname_: the new form
constexpr int32_t kOldCode = 22;        // aname_: the old form
constexpr int32_t kNewType = 40;        // the new form's v-file type
constexpr int32_t kNewWords = 4;        // words of a new-form record
constexpr int32_t kOldLength = 12;      // bytes of an old-form record
constexpr int32_t kVariableKind = 1;    // byte-order kind of a variable-record channel
constexpr int32_t kFixedKind = 2;       // and of a fixed-record channel
constexpr int32_t kVfileConstant = 2;   // what vopen_ and vcreat_ take
constexpr int32_t kRead = 1;
constexpr int32_t kUpdate = 2;
constexpr int32_t kVerified = 1;
constexpr int32_t kNotVerified = 2;
constexpr int32_t kKeptSlots = 16;      // tolkee_: codes 1..16
constexpr std::size_t kPath = 255;

struct Named {
  int32_t code;
  const char *name;
};
// The standard list, in its order.
constexpr std::array<Named, 10> kStandard{{{1, "Fuzzy"}, {4, "Dangle"}, {5, "Tic Match"},
                                           {6, "Edit"}, {7, "Node Snap"}, {8, "Weed"},
                                           {9, "Grain"}, {10, "Snap"}, {11, "Database ID"},
                                           {12, "Transaction ID"}}};

std::array<double, kKeptSlots> &kept() {
  static std::array<double, kKeptSlots> values{};
  return values;
}

std::string path_of(std::string_view cover, int32_t code) {
  char p[kPath];
  aname_(cover.data(), p, &code, cover.size(), sizeof p);
  return std::string(qxb::trim_field(p, sizeof p));
}

struct Record {
  int32_t code = 0;
  int32_t status = 0;
  double value = 0;
};

// An open TOL file of either form.
class TolFile {
 public:
  TolFile(std::string_view cover, int32_t access) {
    const std::string np = path_of(cover, kNewCode);
    int32_t type = 0, second = 0, st = -1;
    if (!np.empty()) vopen_(&unit_, np.data(), &type, &access, &kVfileConstant, &second, &st,
                            np.size());
    if (st == 0) {
      form_ = Form::kNew;
      return;
    }
    unit_ = 0;
    const std::string op = path_of(cover, kOldCode);
    st = -1;
    if (!op.empty()) iopen_(&unit_, op.data(), &kOldLength, &access, &st, op.size());
    if (st == 0) {
      form_ = Form::kOld;
      return;
    }
    unit_ = 0;
  }
  // Creates the form of the precision; the create's status.
  int32_t create(std::string_view cover, int32_t precision) {
    int32_t st = -1;
    if (precision == 1) {
      const std::string op = path_of(cover, kOldCode);
      if (!op.empty()) icreat_(&unit_, op.data(), &kOldLength, &st, op.size());
      if (st == 0) form_ = Form::kOld;
    } else {
      const std::string np = path_of(cover, kNewCode);
      const int32_t keep = 1;
      if (!np.empty())
        vcreat_(&unit_, np.data(), &kNewType, &kVfileConstant, &keep, &kVfileConstant,
                &kNewWords, &st, np.size());
      if (st == 0) form_ = Form::kNew;
    }
    if (st != 0) unit_ = 0;
    return st;
  }
  ~TolFile() { close(); }
  TolFile(const TolFile &) = delete;
  TolFile &operator=(const TolFile &) = delete;

  bool open() const { return form_ != Form::kNone; }
  void close() {
    if (form_ == Form::kNew) vclose_(&unit_);
    if (form_ == Form::kOld) iclose_(&unit_);
    form_ = Form::kNone;
  }

  // Record n; 1 read, 0 past the last record, -1 a record that is not one
  // (another length, unreadable): skipped.
  int read(int32_t n, Record &r) {
    int32_t st = 0;
    if (form_ == Form::kNew) {
      int32_t len = 0;
      vrdr3_(&unit_, &n, &len, &st);
      if (st == -1) return 0;  // past the highest record
      if (st != 0 || len != kNewWords) return st == -2 || st == 0 ? -1 : 0;
      std::array<int32_t, kNewWords> w{};
      const int32_t first = 1;
      vrdr4_(&unit_, &first, &kNewWords, w.data(), &st);
      if (st != 0) return -1;
      const int32_t two = 2, one = 1;
      swi4tn_(w.data(), &two, &kVariableKind, &unit_);
      swd8tn_(w.data() + 2, &one, &kVariableKind, &unit_);
      r.code = w[0];
      r.status = w[1];
      std::memcpy(&r.value, w.data() + 2, sizeof r.value);
      return 1;
    }
    std::array<int32_t, 3> w{};
    iread_(&unit_, w.data(), &kOldLength, &n, &st);
    if (st != 0) return 0;
    const int32_t two = 2, one = 1;
    swi4tn_(w.data(), &two, &kFixedKind, &unit_);
    swr4tn_(w.data() + 2, &one, &kFixedKind, &unit_);
    float v = 0;
    std::memcpy(&v, w.data() + 2, sizeof v);
    r.code = w[0];
    r.status = w[1];
    r.value = v;
    return 1;
  }

  // Writes record n (in place or appended); the write's status.
  int32_t write(int32_t n, const Record &r) {
    const int32_t two = 2, one = 1;
    if (form_ == Form::kNew) {
      std::array<int32_t, kNewWords> w{r.code, r.status, 0, 0};
      std::memcpy(w.data() + 2, &r.value, sizeof r.value);
      swi4fn_(w.data(), &two, &kVariableKind, &unit_);
      swd8fn_(w.data() + 2, &one, &kVariableKind, &unit_);
      vwritr_(&unit_, &n, w.data(), &kNewWords);
      int32_t len = 0, st = 0;
      vrdr3_(&unit_, &n, &len, &st);  // the record is there as written
      return st == 0 && len == kNewWords ? 0 : (st != 0 ? st : -1);
    }
    std::array<int32_t, 3> w{r.code, r.status, 0};
    const float v = static_cast<float>(r.value);
    std::memcpy(w.data() + 2, &v, sizeof v);
    swi4fn_(w.data(), &two, &kFixedKind, &unit_);
    swr4fn_(w.data() + 2, &one, &kFixedKind, &unit_);
    int32_t st = 0;
    iwrite_(&unit_, w.data(), &kOldLength, &n, &st);
    return st;
  }

 private:
  enum class Form { kNone, kNew, kOld };
  Form form_ = Form::kNone;
  int32_t unit_ = 0;
};

// The extent that the defaults are taken from.
double extent(std::string_view cover) {
  double box[4];
  int32_t st = 0;
  bndget_(cover.data(), box, &st, cover.size());
  const double w = box[2] - box[0], h = box[3] - box[1];
  if (w < 0 && h < 0) return 2.0;
  return std::max(std::fabs(w), std::fabs(h));
}

double default_value(int32_t code, double e) {
  if (code == 1) return e > 1 && e < 100 ? 0.002 : e / 10000;
  if (code == 6) return e / 100;
  return e / 1000;  // 7 to 10
}

bool scaled(int32_t code) {
  return code == 1 || (code >= 6 && code <= 10);
}

// The ten standard tolerances of a coverage, stored or default.
struct Standard {
  std::array<int32_t, kStandard.size()> codes{};
  std::array<int32_t, kStandard.size()> statuses{};
  std::array<double, kStandard.size()> values{};
};
Standard read_standard(const char *cover, size_t cover_len);

}  // namespace

void tolget_(const char *cover, const int32_t *n, const int32_t *codes, int32_t *statuses,
             double *values, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    *status = 0;
    if (*n < 1) return;
    const std::string_view c(cover, cover_len);
    const std::size_t count = static_cast<std::size_t>(*n);
    std::fill(statuses, statuses + count, -1);
    {
      TolFile f(c, kRead);
      Record r;
      for (int32_t k = 1; f.open(); ++k) {
        const int got = f.read(k, r);
        if (got == 0) break;
        if (got < 0) continue;
        for (std::size_t i = 0; i < count; ++i)
          if (codes[i] == r.code) {
            statuses[i] = r.status;
            values[i] = r.value;
            break;
          }
      }
    }
    bool have_extent = false;
    double e = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const int32_t code = codes[i];
      const bool found = statuses[i] != -1;
      bool keep = false;
      if (code == 1)
        keep = found && values[i] != 0;
      else if (code >= 6 && code <= 10)
        keep = found && statuses[i] == kVerified;
      else
        keep = found;
      if (keep) continue;
      statuses[i] = kNotVerified;
      if (!scaled(code)) {
        values[i] = 0;
        continue;
      }
      if (!have_extent) {
        e = extent(c);
        have_extent = true;
      }
      values[i] = default_value(code, e);
    }
  });
}

// tolset_: the caller's arrays are not changed (the written marks are kept
// apart); the first failing rewrite or append is the status.
void tolset_(const char *cover, const int32_t *n, const int32_t *codes, const int32_t *statuses,
             const double *values, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    *status = 0;
    if (*n < 1) return;
    const std::string_view c(cover, cover_len);
    const std::size_t count = static_cast<std::size_t>(*n);
    std::vector<bool> written(count, false);
    TolFile f(c, kUpdate);
    bool fresh = false;
    if (!f.open()) {
      int32_t precision = 0;
      ctype_(cover, &precision, cover_len);
      const int32_t st = f.create(c, precision);
      if (st != 0) {
        *status = st;
        return;
      }
      fresh = true;
    }
    int32_t next = 1, result = 0;
    if (!fresh) {
      Record r;
      for (int32_t k = 1;; ++k) {
        const int got = f.read(k, r);
        if (got == 0) break;
        next = k + 1;
        if (got < 0) continue;
        bool changed = false;
        for (std::size_t i = 0; i < count; ++i) {
          if (codes[i] != r.code) continue;
          written[i] = true;
          if (statuses[i] == kVerified)
            r.status = kVerified;
          else if (values[i] > r.value)
            r.status = kNotVerified;
          r.value = values[i];
          changed = true;
        }
        if (changed) {
          const int32_t st = f.write(k, r);
          if (result == 0) result = st;
        }
      }
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (written[i]) continue;
      const int32_t st = f.write(next++, Record{codes[i], statuses[i], values[i]});
      if (result == 0) result = st;
    }
    f.close();
    *status = result;
  });
}

namespace {
Standard read_standard(const char *cover, size_t cover_len) {
  Standard t;
  for (std::size_t i = 0; i < kStandard.size(); ++i) t.codes[i] = kStandard[i].code;
  const int32_t n = kStandard.size();
  int32_t st = 0;
  tolget_(cover, &n, t.codes.data(), t.statuses.data(), t.values.data(), &st, cover_len);
  return t;
}
}  // namespace

void tolcpy_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  qxf::entry([&] {
    const Standard t = read_standard(from, from_len);
    const int32_t n = kStandard.size();
    int32_t st = 0;
    tolset_(to, &n, t.codes.data(), t.statuses.data(), t.values.data(), &st, to_len);
    *status = st != 0 ? -2 : 0;
  });
}

void tollst_(const char *cover, size_t cover_len) {
  qxf::entry([&] {
    const Standard t = read_standard(cover, cover_len);
    const auto &codes = t.codes;
    const auto &statuses = t.statuses;
    const auto &values = t.values;
    p23ini_();
    int32_t stop = 0;
    for (const char *line : {"Tolerance       Value", "--------------- ---------------"}) {
      p23wrt_(line, &stop, std::strlen(line));
    }
    for (std::size_t i = 0; i < kStandard.size() && (stop & 1) == 0; ++i) {
      char name[15];
      qxb::put_field(name, sizeof name, kStandard[i].name);
      const int32_t flag = 1;  // the whole 15-character field
      meschr_(name, &flag, sizeof name);
      const int32_t code = codes[i];
      if (code >= 11 && code <= 13) {
        const int32_t whole = static_cast<int32_t>(values[i]);
        mesint_(&whole);
      } else {
        const int32_t decimals = -1;
        mesdbl_(&values[i], &decimals);
      }
      char verified[8];
      qxb::put_field(verified, sizeof verified, statuses[i] == kVerified ? "Verified" : "");
      meschr_(verified, &flag, sizeof verified);
      const char templ[] = "%1% %2,-15% %3%";
      char line[40];
      messub_(templ, line, sizeof templ - 1, sizeof line);
      p23wrt_(line, &stop, sizeof line);
    }
    p23end_();
  });
}

void tolkee_(double *value, const int32_t *code, const int32_t *action) {
  qxf::entry([&] {
    if (*action != 1 && *action != 2) {
      mesrtn_("TOLKEE", 6);
      mesint_(action);
      const char text[] = "%1% is an illegal KACT code.";
      const int32_t number = -1;
      fatal_(text, &number, sizeof text - 1);
      return;
    }
    if (*code < 1 || *code > kKeptSlots) return;
    double &slot = kept()[static_cast<std::size_t>(*code - 1)];
    if (*action == 1)
      slot = *value;
    else
      *value = slot;
  });
}

int32_t tolgetC(const char *cover, int32_t n, const int32_t *codes, int32_t *statuses,
                double *values) {
  return qxf::twin::result(-1, &tolget_, cover, n, codes, statuses, values, qxf::twin::out);
}

int32_t tolsetC(const char *cover, int32_t n, const int32_t *codes, const int32_t *statuses,
                const double *values) {
  return qxf::twin::result(-1, &tolset_, cover, n, codes, statuses, values, qxf::twin::out);
}

int32_t tolcpyC(const char *from, const char *to) {
  return qxf::twin::result(-1, &tolcpy_, from, to, qxf::twin::out);
}
