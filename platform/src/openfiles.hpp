// The registry of every file the layer holds open (path, kind, channel).
// It serves dirbusy_, kmpfnm_, isopenfile_, leak checks in tests and the
// clean-up at baseendC.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qxb::openfiles {

enum class Kind { variable, fixed, plain, memory, directory, text, scratch };

// Called by each family when it opens and closes a channel; `path` is the
// resolved path.  `closer` closes the channel at baseendC.
using Closer = void (*)(int32_t channel);
void note_open(Kind kind, int32_t channel, std::string path, Closer closer);
void note_close(Kind kind, int32_t channel);

// True when an open file lies under directory `dir` (a resolved path).
bool any_under(std::string_view dir);
// True when the resolved path is open as any kind.
bool is_open(std::string_view path);

struct Entry {
  Kind kind;
  int32_t channel;
  std::string path;
  Closer closer;
};
const std::vector<Entry> &entries();

// Closes everything still open (baseendC).
void close_all();

}  // namespace qxb::openfiles
