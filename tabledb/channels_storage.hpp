// The storage layer as the channel, definition and item routines use it:
// the by-reference storage routines and their C++ forms.
#pragma once

#include "qxfeat/tabledb.h"
#include "tabledb/storage.hpp"
