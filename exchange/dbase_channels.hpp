// The fixed tables of the dBASE channel routines (dbase_channels.cpp), for
// the routines' own use and for tests that check them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qxf::dbase {

constexpr int kChannels = 60;    // dBASE channels 1..60
constexpr int kEntries = 60;     // shared file entries 1..60
constexpr int kItemWords = 18;   // int16 words of a dBASE item record
constexpr int kPathChars = 255;  // paths compare over 255 characters

// One channel: its file entry (0: free), access, item cursor and whether
// its writes have changed the header.
struct Channel {
  int32_t entry = 0;
  bool read_only = false;
  int32_t last_item = 0;  // last item number read
  int32_t position = 1;   // the next field's offset in the record (flag at 0)
  bool header_changed = false;
};

// One open file, shared by every channel on its path.
struct Entry {
  std::string path;           // the full path, empty when free
  int32_t unit = 0;           // the base library's plain-file channel
  int32_t open_count = 0;     // channels on the entry; 0 = free
  bool read_only = false;     // the file is open for reading only
  int32_t record_length = 0;  // with the deletion flag
  int32_t fields = 0;
  int32_t records = 0;
  int32_t extra = 0;  // bytes the header length exceeds 32 x fields + 33
};

struct Tables {
  bool initialised = false;
  std::array<Channel, kChannels + 1> channel;  // 1..60; [0] unused
  std::array<Entry, kEntries + 1> entry;       // 1..60; [0] unused
  int32_t high_water = 0;                      // entries above it are free
};

Tables &tables();

}  // namespace qxf::dbase
