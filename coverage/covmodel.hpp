// The coverage model shared by the coverage routines: the class and
// subclass a file of a coverage directory belongs to, read back from its
// name in either naming style (coverage/covmodel.cpp).
#pragma once

#include <string>
#include <string_view>

namespace qxf::cov {

// The class of a coverage file ("ARC", "RAT", "METADATA") and its subclass
// (empty for a coverage-wide file).
struct FileClass {
  std::string cls;
  std::string sub;
};

// The class and subclass of a directory entry as the base library's listing
// delivers it (upper case), in the 8.3 style (class.VKX, subclass.class)
// or the long style (class, subclass + class).  The log and metadata files
// are classes of their own in both styles.
FileClass file_class(std::string_view entry, bool style83);

}  // namespace qxf::cov
