// What the relate fuzz target and the seed writer share: a tavo folder with
// the related table ROADS, a second tavo folder holding only the relate
// file RELS that relsav_ wrote for two relates on it, and the folder of
// database definition files.
#pragma once

#include <stdlib.h>

#include <string>

#include "fuzz_tables.hpp"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxfeat/relate.h"

namespace qxfuzz {

inline std::string related_tavo() { return workdir() + "/reltavo"; }
inline std::string relate_tavo() { return workdir() + "/relfile"; }
inline std::string definitions() { return workdir() + "/dbs"; }

// Makes the folders and the relate file once; false when a step fails.
inline bool make_relate_file() {
  static const bool made = [] {
    if (!make_table(related_tavo(), 3)) return false;
    fs::create_directories(definitions());
    ::setenv("VEKDBSDIR", definitions().c_str(), 1);
    const std::string rel = relate_tavo();
    fs::create_directories(rel);
    const std::string dir = rel + "/vekdr9";
    int32_t unit = 0, st = 0, len = 380;
    icreat_(&unit, dir.data(), &len, &st, dir.size());
    iclose_(&unit);
    const std::string table = related_tavo() + "!vek!ROADS";
    if (relputC("R1", table.c_str(), "TAVO", "CODE", "AREA", "LINEAR", "RO") != 0) return false;
    if (relputC("R2", table.c_str(), "TAVO", "NAME", "NAME", "ORDERED", "RW") != 0) return false;
    int32_t count = 0;
    const bool ok = relsavC((rel + "!vek!RELS").c_str(), &count) == 0;
    reliniC();
    return ok;
  }();
  return made;
}

}  // namespace qxfuzz
