// Generate files, the pieces the codes, the writers and the readers share
// (doc/generate_files.md): the fixed limits and codes, the channel record,
// and the declarations of the internal routines that more than one of
// exchange/genfile_codes.cpp, genfile_write.cpp and genfile_read.cpp call.
// Nothing here is exported: the routines stay inside the library.
//
// State (defined in genfile_write.cpp): the channel table (20 entries,
// channels 1..20; a channel number outside that range is never indexed and
// counts as a free channel), the process-wide missing-z value (0.0 until
// gbfini_) and whether bfbox_ runs (its messages stay off); per channel
// created for writing a buffer of at most 1 MiB of records.  Fixed limits:
// records of 80 characters, decoded fields of 30, line pieces of 20,000
// vertices.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qxf::genfile {


constexpr int32_t kChannels = 20;           // channels 1..20
constexpr std::size_t kRecordLen = 80;      // a record as it is examined
constexpr std::size_t kFieldLen = 30;       // characters of a decoded number
constexpr int32_t kPiece = 20'000;          // vertices per line piece
constexpr float kNoZ = -9999.0f;            // z written for a missing one
constexpr int32_t kIdAsCode = 9998;         // each feature's id is its code
constexpr int32_t kCodeTable = 9999;        // codes from a code table
constexpr int32_t kLineFile = 1;
constexpr int32_t kPointFile = 2;
constexpr int32_t kBarrier = 10;
constexpr std::size_t kWordLen = 11;        // code arguments compared in 11 characters
constexpr std::size_t kKeyItemLen = 42;     // the code table's key item name
constexpr std::size_t kPathLen = 255;
constexpr double kInt32Max = 2147483647.0;

constexpr std::array<std::string_view, 11> kWords = {
    "IGNORE",    "MASS",     "SOFTLINE",  "HARDLINE",  "SOFTREPLACE", "HARDREPLACE",
    "SOFTCLIP",  "HARDCLIP", "SOFTERASE", "HARDERASE", "BARRIER"};

struct Vertex {
  double x = 0, y = 0;
  float z = 0;
};

struct Channel {
  int32_t unit = 0;     // UNITBF: 0 free
  int32_t kind = 0;     // KINDBF
  bool read = false;    // READBF
  int32_t code = 0;     // CODEBF
  bool fixed = false;   // FIXBF
  bool table = false;   // TABBF
  int32_t slot = 0;     // SLOTBF
  int32_t mask = 0;     // MASKBF
  bool fresh = false;   // NEWBF: the next line read starts a new feature
  // The line being returned in pieces.
  Vertex carry;
  int32_t saved_code = 0;
  int32_t saved_status = 0;  // -3 when the line's code was not established
  bool saved_keep = true;
  bool missing_z = false;
  bool ended = false;  // the final "END" has been read: the end stays the end
  // A channel created for writing: its name, the work file beside it that
  // gbfclos_ renames over the name, the records gathered and not yet
  // written, and whether a write failed (nothing more is written then).
  std::string target;
  std::string work;
  std::string out;
  bool failed = false;
};

extern std::array<Channel, kChannels> channels;
extern float missing_value;
extern bool scanning;  // bfbox_ runs: messages stay off

// The channel's entry; every number outside 1..20 gives a free channel.
Channel &channel(int32_t ch);

// Messages: the routine's tag, a fatal one, a nonfatal one (left off while
// bfbox_ runs) and a nonfatal one with a number.
void tag(std::string_view t);
void fatal(std::string_view text);
void nonfatal(std::string_view text);
void nonfatal_int(std::string_view text, int32_t v);

// Records and codes (genfile_codes.cpp).
constexpr bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\0'; }
bool is_end(std::string_view r);
bool decode(std::string_view field, double &v);
std::string_view next_field(std::string_view r, std::size_t &at);
bool to_int(double v, int32_t &out);
// upper: the text is upper-cased already (a record as the readers take it).
int32_t decode_xyz(char *text, std::size_t len, double &x, double &y, float &z,
                   bool upper = false);
// A vertex record decoded straight from a line as the text unit holds it
// (not upper-cased, not padded) when each of its fields is a plain number
// that std::from_chars reads whole and there are two or three: what
// decode_xyz gives its record then.  False for any other line, which goes
// to decode_xyz.
bool quick_vertex(const char *line, std::size_t n, double &x, double &y, float &z);
int32_t decode_ixyz(char *text, std::size_t len, int32_t &id, double &x, double &y, float &z);
int32_t file_code(char *text, std::size_t len);
bool closed_type(int32_t code);
bool replace_type(int32_t code);
int32_t surface_type(Channel &c, int32_t &code, bool &keep);

// Channels (genfile_write.cpp).
int32_t free_channel(std::string_view full_message);
void close_channel(int32_t ch);

}  // namespace qxf::genfile
