// The one exported routine of libqxdbi_sqlite: it puts the provider's hooks
// into the FEAT call table.
#include "provider.hpp"
#include "qxdbi/sqlite.h"

extern "C" int32_t qxdbi_sqlite_register(void) {
  using namespace qxdbi::sqlite;
  try {
    bool ok = register_core();
    ok = register_listing() && ok;
    ok = register_transfer() && ok;
    return ok ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
