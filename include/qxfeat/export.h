/* The export macro of qxfeat and the conventions of all its routines,
 * stated once here for every header of this folder.
 *
 * Every exported routine is declared in one of the headers of this folder
 * with QXF_API at the start of the line that names it; the build derives the
 * linker version script from those declarations, so the shared library
 * exports exactly them.  Include "qxfeat/qxfeat.h" for all of them; link
 * with -lqxfeat -lqxbase (pkg-config: qxfeat).
 *
 * Conventions:
 * - int32 is int32_t, an 8-byte float double, a 4-byte float float.
 * - Hidden lengths: routines whose names end in "_" take every argument by
 *   pointer; each text argument is a blank-padded char field (no NUL) whose
 *   length follows all visible arguments as a size_t, one per text
 *   argument, in the order of the text arguments.  Texts compare ignoring
 *   trailing blanks.  Usual widths: paths 255, table names 32, item names
 *   16, character values 320, owner prefixes 3 or 8, relate names 8.
 * - Logicals: in the "_" routines a logical is true when bit 0 is set and is
 *   written -1 (true) or 0 (false).
 * - Twins: the value-argument twins (names ending in "C") take numbers by
 *   value and NUL-terminated strings, copy out strings trimmed and
 *   NUL-terminated into buffers one byte longer than the field, and return
 *   an int32: the status, the handle or channel of an open (the status when
 *   it is negative), 1 or 0 for a logical.  An existence test that answers
 *   a flag of more values hands it over as its routine gives it: tavexfC
 *   and taveatC 1 a table, 0 none, 2 an external table whose real data
 *   file exists (every coverage attribute table with its data file), -1 an
 *   external table whose real data file is missing; tavhfeC, tavhaeC and
 *   tavasqC the flags their headers give.
 *   featinitC and featendC return 1 on success.
 * - Start-up: featinitC (or featinit_) comes before every other routine and
 *   featendC after the last; they are reference-counted.  A table needs
 *   its workspace's tavo directory and directory file first (creift_,
 *   coverage.h).
 * - Handles and channels: a feature-class file is named by a feature
 *   handle 201..260 (one table of 60 per family); a TAVO table by a table
 *   channel 1..30; a dBASE file by a dBASE channel 1..60; a shapefile by a
 *   unit 1..2.  A full table of handles is fatal; a full table of table
 *   channels gives status -10.
 * - Fatal errors: misuse (a bad handle, a bad code, a full table) is a
 *   fatal error.  No exception and no fatal error leaves a routine: the
 *   fatal error ends the host's whole call, with the statuses and out
 *   arguments as the routine had left them, so a status (and a twin's
 *   result, which may be 0) does not show it: after any call
 *   qxb_last_call_fatal() (qxbase/messages.h) tells whether it ended by a
 *   fatal error.
 * - Messages: every message (inform, warning, error, non-fatal error,
 *   fatal error), with its routine tag, goes to standard error, or to the
 *   handler a host installs with qxb_set_message_handler (qxbase/messages.h).
 * - One caller at a time: the library keeps process-wide tables and is not
 *   thread-safe. */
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
