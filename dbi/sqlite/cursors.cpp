// The provider's cursors: the related rows of a key in a SQLite table.
#include "provider.hpp"

namespace qxdbi::sqlite {

bool register_cursors() { return true; }

}  // namespace qxdbi::sqlite
