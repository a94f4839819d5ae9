// The provider's table-transfer hooks over SQLite.
#include "provider.hpp"

namespace qxdbi::sqlite {

bool register_transfer() { return true; }

}  // namespace qxdbi::sqlite
