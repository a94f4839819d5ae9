/* The export macro of qxfeat and the argument conventions of its routines.
 *
 * Every exported routine is declared in one of the headers of this folder
 * with QXF_API at the start of the line that names it; the build derives the
 * linker version script from those declarations, so the shared library
 * exports exactly them.
 *
 * Conventions:
 * - int32 is int32_t, an 8-byte float double, a 4-byte float float.
 * - Routines whose names end in "_" take every argument by pointer; each text
 *   argument is a blank-padded char field whose length follows all visible
 *   arguments as a size_t, one per text argument, in order.  A logical is
 *   true when bit 0 is set and is written -1 (true) or 0 (false).
 * - The value-argument twins (names ending in "C") take numbers by value and
 *   NUL-terminated strings and return an int32: the status, the handle or
 *   channel of an open (the status when it is negative), 1 or 0 for an
 *   existence test.
 * - No exception and no fatal error leaves a routine: a fatal error ends the
 *   host's call with the statuses as the routine left them. */
#ifndef QXFEAT_EXPORT_H
#define QXFEAT_EXPORT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define QXF_API extern "C" __attribute__((visibility("default")))
#else
#define QXF_API extern __attribute__((visibility("default")))
#endif

#endif
