// Test controls of qxbase for names, plain files, directories, scratch files
// and text units (see testing.hpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qxbase/api.h"

namespace qxb::testing {}  // namespace qxb::testing
