// Value-argument entries of the MTREE routines: numbers by value, texts
// NUL-terminated, results as the twin conventions of frame/twin.hpp say.
// The twins whose results are not the status as it is, and those without
// their own entry guard (their routines' guards are the outermost), call
// through twin::call and keep their own lines.
//
// Fixed limits: an added value's text is carried in a field of 320
// characters (the widest key); mtnextC's key text comes back in 319
// characters and the NUL.
#include <algorithm>
#include <array>
#include <cstdint>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "index/mtnode.hpp"
#include "qxbase/field.hpp"
#include "qxfeat/index.h"

namespace {

constexpr std::size_t kValueField = 320;  // text field of an added value
constexpr std::size_t kNextText = 319;    // mtnextC's key text without its NUL

namespace twin = qxf::twin;

// mtaddC and mtadd2C: the text blank-padded into 320 characters (by hand:
// the field has the widest key's width, not the text's own length).
int32_t add(int32_t channel, double value, const char *text, int32_t record) {
  std::array<char, kValueField> field;
  qxb::put_field(field.data(), field.size(), qxb::cstr(text));
  const int32_t fatal = 0;
  int32_t status = -1;
  mtadd2_(&channel, &value, field.data(), &record, &fatal, &status, field.size());
  return status;
}

}  // namespace

int32_t mtcreC(const int32_t *descriptor, const char *path) {
  return twin::opened(-1, &mtcre_, descriptor, path, twin::handle, twin::Out{-1});
}

int32_t mtopenC(const int32_t *descriptor, const char *path, int32_t mode) {
  return twin::opened(-1, &mtopen_, descriptor, path, mode, twin::handle, twin::Out{-1});
}

void mtclsC(int32_t channel) {
  mtcls_(&channel);
}

void mttopC(int32_t channel) {
  mttop_(&channel);
}

int32_t mtseekC(int32_t channel, double value, const char *text, int32_t first) {
  int32_t status = -1;
  twin::call(&mtseek_, channel, value, text, first, &status);
  return status == 0 ? 1 : 0;
}

// By hand: the number goes both ways, and the key text is given only with
// an entry: a C key as its first 319 characters without trailing blanks,
// an empty text for the other kinds (mtnext_ leaves their text field
// blank).
int32_t mtnextC(int32_t channel, double *value, char *text, int32_t *record) {
  return qxf::entry(int32_t{0}, [&] {
    namespace mt = qxf::mt;
    double number = value != nullptr ? *value : 0.0;
    int32_t rec = 0, status = -2;
    mt::Channel *c = mt::open_channel(channel);
    mt::Entry e;
    if (c != nullptr) {
      status = mt::deliver(*c, e, number);
      rec = e.pointer;
    }
    if (value != nullptr) *value = number;
    if (record != nullptr) *record = rec;
    if (status != -2 && text != nullptr) {
      const std::size_t w =
          c->key_kind == mt::kKindText ? std::min<std::size_t>(mt::width(*c), kNextText) : 0;
      qxb::put_cstr(text, kNextText + 1,
                    qxb::trim_field(reinterpret_cast<const char *>(e.key.data()), w));
    }
    if (status == 0) return int32_t{1};
    return status == -1 ? int32_t{-1} : int32_t{0};
  });
}

int32_t mtaddC(int32_t channel, double value, const char *text, int32_t record) {
  add(channel, value, text, record);
  return 1;
}

int32_t mtadd2C(int32_t channel, double value, const char *text, int32_t record) {
  return add(channel, value, text, record) == 0 ? 1 : 0;
}

int32_t mtdelC(int32_t channel, double value, const char *text, int32_t record) {
  int32_t status = -1;
  twin::call(&mtdel_, channel, value, text, record, &status);
  return status == 0 ? 1 : 0;
}

void mtremC(int32_t channel) {
  mtrem_(&channel);
}

int32_t mtmapC(int32_t channel, double value, const char *text, int32_t op, int32_t array) {
  int32_t status = -1;
  twin::call(&mtmap_, channel, value, text, op, array, &status);
  return status;
}

int32_t mtcompressC(const char *path) {
  int32_t status = -1;
  twin::call(&mtcompress_, path, &status);
  return status;
}
