// featendC while the process exits: from the destructor of a static object
// made before the library's own state, and from an atexit handler
// registered before it.  The shut-down must work there (it closes the table
// left open, whose record then is in its data file) or answer 0; it never
// touches freed memory, which the sanitizer build checks as the process
// ends.  A wrong answer ends the process with status 3, after the test has
// passed, so that the test fails.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "qxbase/ifile.h"
#include "qxbase/memory.h"
#include "qxbase/scratch.h"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"
#include "support/fields.hpp"

namespace {

namespace fs = std::filesystem;

std::string g_dir;  // the test's directory, removed at the end

// Ends the process with status 3 when featendC's answer is neither of its
// two, or when it answered 1 and the record of the table left open is not
// in its data file.
void end_library() {
  const int32_t r = featendC();
  bool written = false;
  std::error_code ec;
  for (const auto &e : fs::directory_iterator(g_dir + "/tavo", ec))
    if (e.path().filename().string().ends_with("DAT") && e.file_size() == 4) written = true;
  fs::remove_all(g_dir, ec);
  if (r != 1 && r != 0) ::_exit(3);
  if (r == 1 && !written) ::_exit(3);
}

struct EndsAtExit {
  ~EndsAtExit() { end_library(); }
};

// The library started and used so that its state is made after the caller
// above: a table left open on a channel with one record, a memory list, a
// scratch name, messages.
void start_and_use() {
  std::string pattern = (fs::temp_directory_path() / "qxexit.XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  g_dir = pattern;
  ASSERT_EQ(featinitC(), 1);
  const std::string tavo = g_dir + "/tavo";
  fs::create_directories(tavo);
  const std::string dirfile = tavo + "/vekdr9";
  int32_t unit = 0, st = 0, len = 380;
  icreat_(&unit, dirfile.data(), &len, &st, dirfile.size());
  ASSERT_EQ(st, 0);
  iclose_(&unit);
  const qxtest::Field<32> name("KEPT");
  const qxtest::Field<255> dir(tavo);
  const qxtest::Field<8> owner("vek");
  const int32_t none = 0;
  int32_t ch = 0;
  tavdef_(name.data, dir.data, owner.data, &none, &ch, &st, name.size(), dir.size(), owner.size());
  ASSERT_EQ(st, 0);
  const qxtest::Field<16> item("V"), blank("");
  const int32_t mode = 0, type = 5, width = 4, outw = 8, decimals = -1, start = 0;
  const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
  tavadi_(&ch, &mode, item.data, blank.data, blank.data, &type, &width, &outw, &decimals, &c1, &c2,
          &c3, &c4, &c5, &c6, &start, &st, item.size(), blank.size(), blank.size());
  ASSERT_EQ(st, 0);
  std::array<char, 4> record{1, 2, 3, 4};
  const int32_t first = 1;
  tavput_(&ch, &first, record.data(), &st);
  ASSERT_EQ(st, 0);
  int32_t list = 0;
  const int32_t words = 2;
  memcre_(&list, &words, &st);
  std::array<char, 255> scratch;
  scrnam_(scratch.data(), scratch.size());
}

TEST(ShutDownAtExit, FromAStaticDestructorMadeBeforeTheLibrarysState) {
  static EndsAtExit ender;
  start_and_use();
}

TEST(ShutDownAtExit, FromAnAtexitHandlerRegisteredBeforeTheLibrarysState) {
  ASSERT_EQ(std::atexit(end_library), 0);
  start_and_use();
}

}  // namespace
