// Value-argument entries of the MTREE routines: numbers by value, texts
// NUL-terminated, results as the twin conventions of frame/twin.hpp say.
//
// Fixed limits: an added value's text is carried in a field of 320
// characters (the widest key); mtnextC's key text comes back in 319
// characters and the NUL.
#include <array>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/field.hpp"
#include "qxfeat/index.h"

namespace {

constexpr std::size_t kValueField = 320;    // text field of an added value
constexpr std::size_t kNextText = 319;      // mtnextC's key text without its NUL

using qxf::twin::Text;

// mtaddC and mtadd2C: the text blank-padded into 320 characters.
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
  return qxf::entry(int32_t{-1}, [&] {
    const Text p(path);
    int32_t channel = 0, status = -1;
    mtcre_(descriptor, p.data, &channel, &status, p.size);
    return qxf::twin::handle_or_status(channel, status);
  });
}

int32_t mtopenC(const int32_t *descriptor, const char *path, int32_t mode) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text p(path);
    int32_t channel = 0, status = -1;
    mtopen_(descriptor, p.data, &mode, &channel, &status, p.size);
    return qxf::twin::handle_or_status(channel, status);
  });
}

void mtclsC(int32_t channel) { mtcls_(&channel); }

void mttopC(int32_t channel) { mttop_(&channel); }

int32_t mtseekC(int32_t channel, double value, const char *text, int32_t first) {
  const Text t(text);
  int32_t status = -1;
  mtseek_(&channel, &value, t.data, &first, &status, t.size);
  return status == 0 ? 1 : 0;
}

int32_t mtnextC(int32_t channel, double *value, char *text, int32_t *record) {
  return qxf::entry(int32_t{0}, [&] {
    qxf::twin::OutText<kNextText> out;
    double number = value != nullptr ? *value : 0.0;
    int32_t rec = 0, status = -2;
    mtnext_(&channel, &number, out.data(), &rec, &status, out.size());
    if (value != nullptr) *value = number;
    if (record != nullptr) *record = rec;
    if (status != -2) out.copy_to(text);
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
  const Text t(text);
  int32_t status = -1;
  mtdel_(&channel, &value, t.data, &record, &status, t.size);
  return status == 0 ? 1 : 0;
}

void mtremC(int32_t channel) { mtrem_(&channel); }

int32_t mtmapC(int32_t channel, double value, const char *text, int32_t op, int32_t array) {
  const Text t(text);
  int32_t status = -1;
  mtmap_(&channel, &value, t.data, &op, &array, &status, t.size);
  return status;
}

int32_t mtcompressC(const char *path) {
  const Text p(path);
  int32_t status = -1;
  mtcompress_(p.data, &status, p.size);
  return status;
}
