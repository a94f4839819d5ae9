// Test controls of qxbase for the io families: paged output, dialogue,
// breaks, the hand-over stream, the clock and the process settings of
// dates and code pages.  Everything here is put back by reset_all().
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "qxbase/api.h"

namespace qxb::testing {

// ---- paged output --------------------------------------------------------
// While capturing, lines of paged output are kept (and not written to
// standard output; an installed output handler still receives them).
// A host starts with capturing off (no memory spent on long listings);
// reset_all() switches it on, so every test sees its listings.
QXB_API void capture_pages(bool on);
QXB_API const std::vector<std::string> &page_lines();
QXB_API void clear_page_lines();
// The listing is told to stop after k lines: the k-th p23wrt_ of a listing
// writes its line and comes back with the stop flag; later ones write
// nothing.  k <= 0: never (the default).
QXB_API void stop_pages_after(int k);
// Lines per page (p23pos_ comes back to 0 after each page); 0 = unlimited,
// the default.
QXB_API void set_page_length(int lines);

// ---- dialogue ------------------------------------------------------------
// Lines for rdline_ (and for yesno_ when no answers are scripted); end of
// input after the last.  After reset_all() the input is scripted and empty
// (end of input), so a test never waits on standard input.
QXB_API void set_input_lines(const std::vector<std::string> &lines);
// Answers for yesno_, taken before any input line; once they are used up
// yesno_ reads input lines (and after their end answers yes, no, yes...).
QXB_API void set_yesno_answers(const std::vector<bool> &answers);
// The latest prompts shown, oldest first: the prompt of each rdline_ (as
// set by amlprm_, empty when none) and each yesno_ question; the last 256
// to 512 are kept.
QXB_API const std::vector<std::string> &prompts();
QXB_API void set_break(bool on);

// ---- hand-over stream ----------------------------------------------------
using StreamRecord = std::vector<int32_t>;
// The records written so far, in order.
QXB_API const std::vector<StreamRecord> &stream_records();
// The next sread_ reads the first record again.
QXB_API void rewind_stream();
// Takes the stream out (it is empty afterwards), e.g. to hand it to a fresh
// reader after reset_all() with load_stream().
QXB_API std::vector<StreamRecord> take_stream();
QXB_API void load_stream(std::vector<StreamRecord> records);

// ---- clock and dates -----------------------------------------------------
// Shifts the layer's clock (chrday_, ostime_, file times) by seconds.
QXB_API void set_clock_offset(int64_t seconds);
// Fixes the layer's clock at a local time (month 1-12); the offset still
// applies.  clear_fixed_time() lets it run again.
QXB_API void set_fixed_time(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0);
QXB_API void clear_fixed_time();
// The current date format (six characters, e.g. "YMD-- ").
QXB_API void set_date_format(std::string_view format);
// The answer of valmes_(1).
QXB_API void set_valmes(int32_t decimals);

// ---- code pages ------------------------------------------------------------
// The process code page (default "UTF-8"); false when the name is unknown.
QXB_API bool set_process_code_page(std::string_view name);
// The two conversion slots of dBASE files (empty: same as the process).
QXB_API std::string source_code_page(bool reading);
// (LoadDBSMAT and dbsmatload_ answer 0 when fail_call arms them.)

}  // namespace qxb::testing
