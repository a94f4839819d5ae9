/* Export macro and common types of the base-library layer qxbase.
 *
 * Every routine of qxbase is a C routine.  Routines whose names end in an
 * underscore take every argument by reference; each text argument is a
 * blank-padded field whose length follows all visible arguments as a size_t,
 * in the order of the text arguments.  Logicals are -1 true and 0 false when
 * written; a logical argument is true when bit 0 is set.  Value forms (names
 * ending in C, mixed-case names) take numbers by value and NUL-terminated
 * strings. */
#ifndef QXBASE_API_H
#define QXBASE_API_H

#include <stddef.h>
#include <stdint.h>

#define QXB_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define QXB_BEGIN_DECLS extern "C" {
#define QXB_END_DECLS }
#else
#define QXB_BEGIN_DECLS
#define QXB_END_DECLS
#endif

#endif
