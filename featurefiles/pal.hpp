// What the PAL family's files share inside the library: the family's file
// codes and limits, and the record-by-record copy through PALREC that the
// PAL, PFF and region copies are made of.
#pragma once

#include <cstdint>
#include <string_view>

#include "featurefiles/model.hpp"

namespace qxf::ff::pal {

inline constexpr int32_t kPalCode = 11;     // the coverage's PAL file; stored type +-11
inline constexpr int32_t kPffCode = 29;     // its alternate copy, the PFF file
inline constexpr int32_t kRegionCode = 90;  // the PAL file of a region subclass (fname_)

inline constexpr int32_t kBlockTriples = 10000;  // triples moved by one transfer
inline constexpr int32_t kTripleWords = 3;       // words of one triple

// Status of palcre3_ (and of a region target) in a coverage without a TIC
// file: nothing is created.
inline constexpr int32_t kNoPrecision = -2;

// Copies every record of the open source handle to the open target handle
// through PALREC, the further blocks of long records included, with the
// public routines (palrd_, palrdm_, palwt_, palwtm_).  Returns 0 at the end
// of the source; a read that fails before it is reported through nonftl_
// under tag ("Unable to read the PAL file of %2%; ...") and gives
// kCopyReadFailed, the records before it copied.
int32_t copy_records(int32_t source, int32_t target, const char *tag, std::string_view what,
                     Name from);

// The copy of a coverage's PAL (KFILE 1) or PFF (KFILE 2) file: open the
// source (IOTYPE 1; -1 when it does not open), create the target (KEEP 1,
// the target coverage's precision; -2 when it is not created, the source
// closed), copy_records, close both (the source first).
void copy_coverage_file(int32_t kfile, const char *tag, std::string_view what, Name from, Name to,
                        int32_t *status);

}  // namespace qxf::ff::pal
