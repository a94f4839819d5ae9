// The AZ and LZ word-record files: coverage files of plain int32 words whose
// meaning belongs to the host.  The two families are one shape; a family
// description of the feature-class file model (featurefiles/model.hpp)
// supplies what differs, its base file code and its name in messages, and
// the model supplies the file codes, paths, delete, rename and existence.
//
// Unlike the other families they keep no feature handles: an open or create
// hands the caller the qxbase channel itself, every other routine takes that
// channel, and as many files may be open as qxbase allows.  Records are
// int32 words with no precision; words are converted from the file's byte
// order after each read and to it before each write.  IOTYPE, KEEP and
// KFILE must be 1 or 2 and KOPT 1 or 2: any other value is fatal, with a
// message that names its routine inside the text ("Bad KFILE parameter %1%
// (AZDEL)") and no routine tag.
//
// State: none.  The channels belong to the caller.
#pragma once

#include <cstdint>

#include "featurefiles/model.hpp"

namespace qxf::azlz {

// Base code K (AZ 65, LZ 66; the alternate copy K + 10000) and the name
// that messages build their routine names from ("AZOPN", "AZCPY", ...).
extern const ff::Family kAz;
extern const ff::Family kLz;

// The arguments below are the by-reference arguments of the exported
// routines, passed on unchanged; each exported routine's contract is given
// with its definition in azlz.cpp.

void open(const ff::Family &family, int32_t *channel, ff::Name cover, const int32_t *iotype,
          const int32_t *kfile, int32_t *status);
void create(const ff::Family &family, int32_t *channel, ff::Name cover, const int32_t *keep,
            const int32_t *kfile, int32_t *status);
void read_next(const int32_t *channel, int32_t *record, int32_t *words, int32_t *count,
               int32_t *status);
void read_number(const int32_t *channel, const int32_t *record, int32_t *words, int32_t *count,
                 int32_t *status);
void append(const int32_t *channel, int32_t *record, int32_t *words, const int32_t *count);
void rewrite(const int32_t *channel, const int32_t *record, int32_t *words, const int32_t *count);
void delete_file(const ff::Family &family, ff::Name cover, const int32_t *kfile, int32_t *status);
void rename_file(const ff::Family &family, ff::Name cover, const int32_t *kopt, int32_t *status);
void copy_file(const ff::Family &family, ff::Name from, ff::Name to, int32_t *status);

}  // namespace qxf::azlz
