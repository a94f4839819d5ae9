// Heap blocks handed to callers: QX_ReAlloc, QX_StrDup, QX_Free (see
// memory.h).
//
// State: none; the blocks are the C library's.  QX_ReAlloc never answers
// null for a size of 0 (it asks for one byte instead), so null always means
// exhausted memory and the caller's old block is then still valid.
#include <cstdlib>
#include <cstring>

#include "fault.hpp"
#include "qxbase/memory.h"

extern "C" {

// QX_ReAlloc(block or null, size): the resized block or null; on null the
// old block is unchanged.  An injected failure answers null.
void *QX_ReAlloc(void *ptr, size_t size) {
  if (qxb::fault::check("QX_ReAlloc")) return nullptr;
  return std::realloc(ptr, size == 0 ? 1 : size);
}

// QX_StrDup(text): an owned copy, null for a null text, exhausted memory or
// an injected failure.
char *QX_StrDup(const char *text) {
  if (qxb::fault::check("QX_StrDup")) return nullptr;
  if (text == nullptr) return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  auto *copy = static_cast<char *>(std::malloc(n));
  if (copy != nullptr) std::memcpy(copy, text, n);
  return copy;
}

// QX_Free(block or null).
void QX_Free(void *ptr) { std::free(ptr); }

}  // extern "C"
