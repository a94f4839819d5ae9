// Path resolution the way the host's file system sees names: "\" and "/"
// both separate, and names compare case-insensitively, component by
// component (the exact name first, then the one entry that differs only in
// ASCII case; two such entries and no exact one is an ambiguity, never a
// guess).  Every routine of the layer that touches the file system goes
// through here.
#pragma once

#include <string>
#include <string_view>

namespace qxb::paths {

// Textual form: separators turned into "/", repeated ones collapsed, "." and
// ".." resolved, made absolute against the current directory; case kept.
// An empty path stays empty.
std::string normalize(std::string_view p);

// Statuses of the resolvers.
constexpr int kResolved = 0;
constexpr int kMissing = 1;     // some component does not exist
constexpr int kAmbiguous = -1;  // two entries differ only in case, none exact

// The real path of an existing entry.  On kMissing, out holds the resolved
// prefix followed by the rest as given (useful in messages and for creates).
int resolve_existing(std::string_view p, std::string &out);

// The path at which to create an entry: the parent is resolved as an
// existing directory (kMissing when it is not there), and an existing entry
// that matches the last component ignoring case is reused; otherwise the
// last component keeps the case it was given.
int resolve_for_create(std::string_view p, std::string &out);

// Splits a normalised path into its directory (without trailing "/", "/" for
// the root) and last component.
void split(std::string_view normalized, std::string &dir, std::string &name);

}  // namespace qxb::paths
