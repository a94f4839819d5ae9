// The storage layer's routines (file names and style, directory and items
// records, stored external paths) are exported and declared with their
// contracts in qxfeat/tabledb.h; the engine's files and tests that include
// this header reach them through it.
#pragma once

#include "qxfeat/tabledb.h"
