// Test controls of qxbase for the io families (see testing.hpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qxbase/api.h"

namespace qxb::testing {}  // namespace qxb::testing
