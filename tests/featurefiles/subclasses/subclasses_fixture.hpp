// Shared fixture of the region cross-reference and GRP subclass file tests:
// coverages in a workspace with a tavo directory (for the region attribute
// tables) and the paths of subclass files; the "*" forms go through the
// coverage enumeration, which lists the subclass files the tests plant.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "featurefiles/families/families.hpp"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxbase/names.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"
#include "support/enumeration.hpp"
#include "support/fields.hpp"

namespace subtest {

using namespace famtest;
using qxtest::pad;

inline constexpr int32_t kRxpCode = 89;
inline constexpr int32_t kRxlCode = 96;
inline constexpr int32_t kLxpCode = 97;
inline constexpr int32_t kGrpCode = 94;

class SubclassTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
  }

  // The path fname_ gives a subclass file.
  static std::string sub_path(const std::string &cover, const std::string &sub, int32_t code) {
    char path[256];
    fname_(cover.data(), sub.data(), path, &code, cover.size(), sub.size(), sizeof path);
    return std::string(qxb::trim_field(path, sizeof path));
  }

  // The files directly in a directory, by name (what a refused call must
  // leave as it was).
  static std::vector<std::string> files_in(const std::string &dir) {
    std::vector<std::string> out;
    for (const auto &e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  static int32_t last_severity() {
    const auto &m = qxb::testing::messages();
    return m.empty() ? 0 : m.back().severity;
  }
  static std::string last_template() {
    const auto &m = qxb::testing::messages();
    return m.empty() ? std::string() : m.back().templ;
  }
};

}  // namespace subtest
