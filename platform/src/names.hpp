// Text operations on paths shared by the families of the layer: separators,
// parts, joins and the plain-name test.  They never touch the file system.
#pragma once

#include <string>
#include <string_view>

namespace qxb::names {

// "\" turned into "/" and runs of separators collapsed (a leading "../"
// and a leading "/" are kept).
std::string slashes(std::string_view p);

// The directory part of a path ("" for a bare name, "/" for a file in the
// root) and its last component; trailing separators are ignored.
std::string dir_part(std::string_view p);
std::string last_part(std::string_view p);

// The last component split at its extension's dot: the dot belongs to the
// extension; a leading dot does not start one.
void split_ext(std::string_view last, std::string &stem, std::string &ext);

// Directory and name joined with "/"; an absolute name stands alone, an
// empty directory gives the name.
std::string join(std::string_view dir, std::string_view name);

// A name that may become one component of a path: not empty, no separator,
// no "..", no NUL or other control character.
bool plain_name(std::string_view s);

// The current directory ("" when it cannot be told).
std::string current_dir();

}  // namespace qxb::names
