// The provider's listing and SHOW hooks over SQLite.
#include "provider.hpp"

namespace qxdbi::sqlite {

bool register_listing() { return true; }

}  // namespace qxdbi::sqlite
