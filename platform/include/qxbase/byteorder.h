/* Byte order of file words, table-record conversions and precision moves.
 *
 * Files hold their numbers in a file byte order; the file routines move
 * words unconverted, and callers convert explicitly after every read ("tn",
 * file to native) and before every write ("fn", native to file).
 *
 * The file order of fixed-record, plain and memory-channel files is one
 * process-wide setting, read once before the first file is opened:
 * little-endian, or big-endian when the environment variable
 * QXBASE_FILE_ORDER is "big".  A variable-record file records the order of
 * its words in its header and keeps it whatever the setting.
 *
 * Channel kinds of the file-order conversions (buffer, count, kind,
 * channel):
 *   0  a plain or memory channel (the process file order);
 *   1  a variable-record channel (the order recorded in that file);
 *   2  a fixed-record channel (the process file order);
 *   3  a table channel: the order of the state registered with setswpchn_
 *      (0 or none: the process file order; 1 little-endian; 2 big-endian).
 * Counts below 1 convert nothing.
 *
 * Byte-order states (getswpchn_, setswpchn_): 0 the standard file order,
 * 1 little-endian, 2 big-endian (a file that records an order of its own),
 * -1 unregistered. */
#ifndef QXBASE_BYTEORDER_H
#define QXBASE_BYTEORDER_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

/* Start-up of the byte-order tables; the argument is not used.  Harmless
 * when repeated. */
QXB_API void swpini_(const int32_t *n);

/* ---- file order <-> native, by channel ------------------------------------ */
QXB_API void swi2tn_(void *buffer, const int32_t *count, const int32_t *kind, const int32_t *channel);
QXB_API void swi2fn_(void *buffer, const int32_t *count, const int32_t *kind, const int32_t *channel);
QXB_API void swi4tn_(void *buffer, const int32_t *count, const int32_t *kind, const int32_t *channel);
QXB_API void swi4fn_(void *buffer, const int32_t *count, const int32_t *kind, const int32_t *channel);
QXB_API void swr4tn_(void *buffer, const int32_t *count, const int32_t *kind, const int32_t *channel);
QXB_API void swr4fn_(void *buffer, const int32_t *count, const int32_t *kind, const int32_t *channel);
QXB_API void swd8tn_(void *buffer, const int32_t *count, const int32_t *kind, const int32_t *channel);
QXB_API void swd8fn_(void *buffer, const int32_t *count, const int32_t *kind, const int32_t *channel);

/* ---- little-endian <-> native, whatever the host ("ln" from, "nl" to) ---- */
QXB_API void swi2ln_(void *buffer, const int32_t *count);
QXB_API void swi4ln_(void *buffer, const int32_t *count);
QXB_API void swr4ln_(void *buffer, const int32_t *count);
QXB_API void swd8ln_(void *buffer, const int32_t *count);
QXB_API void swi2nl_(void *buffer, const int32_t *count);
QXB_API void swi4nl_(void *buffer, const int32_t *count);
QXB_API void swr4nl_(void *buffer, const int32_t *count);
QXB_API void swd8nl_(void *buffer, const int32_t *count);

/* ---- table records -------------------------------------------------------- */
/* aloswp_(channel, item count): a fresh, empty conversion table for a table
 * channel (replacing one it had).  setswp_(channel, start byte from 1, item
 * type code, width): registers one item; types 5 (widths 2, 4) and 6
 * (widths 4, 8) are converted, type 2 and everything else is carried
 * unchanged.  freswp_(channel): releases the table. */
QXB_API void aloswp_(const int32_t *channel, const int32_t *items);
QXB_API void setswp_(const int32_t *channel, const int32_t *start, const int32_t *type,
                     const int32_t *width);
QXB_API void freswp_(const int32_t *channel);
/* Converts the registered items of a record in place, in the order of the
 * channel's state; kind must be 3 (any other kind converts nothing).  An
 * item that would end beyond byte 4096 is left alone. */
QXB_API void swptbltn_(void *record, const int32_t *kind, const int32_t *channel);
QXB_API void swptblfn_(void *record, const int32_t *kind, const int32_t *channel);

/* getswpchn_(kind, channel, state out): 0 for a fixed-record, plain or
 * memory channel; 1 or 2 for a variable-record channel (its recorded
 * order); for a table channel the registered state, -1 when none. */
QXB_API void getswpchn_(const int32_t *kind, const int32_t *channel, int32_t *state);
/* setswpchn_(kind, channel, state): registers the state of a table channel
 * (kind 3); -1 unregisters.  Other kinds keep their files' own orders. */
QXB_API void setswpchn_(const int32_t *kind, const int32_t *channel, const int32_t *state);

/* The 380-byte directory record: int16 at offsets 40, 42, 60, 62, 68, 70,
 * 72, 74, 76 and int32 at 64, 328, 332, 336, 340, 344, converted in place
 * between the file order of fixed-record files and native ("bn" file to
 * native, "nb" native to file). */
QXB_API void swpdirbn_(void *record);
QXB_API void swpdirnb_(void *record);
/* The 144-byte item record: int16 at 16, 18, ..., 40, at 74, 76 and at
 * 110, 112, 114, 116. */
QXB_API void swpitmbn_(void *record);
QXB_API void swpitmnb_(void *record);

/* ---- moves ---------------------------------------------------------------- */
/* movei_(source, destination, count): count 4-byte words; overlapping
 * areas are allowed. */
QXB_API void movei_(const void *source, void *destination, const int32_t *count);
/* mover_(8-byte floats, 4-byte floats out, count): narrows. */
QXB_API void mover_(const double *source, float *destination, const int32_t *count);
/* moved_(4-byte floats, 8-byte floats out, count): widens.  Both precision
 * moves allow the destination to overlap the source. */
QXB_API void moved_(const float *source, double *destination, const int32_t *count);
/* bytmov_(source, source start, destination, destination start, count):
 * count bytes, positions from 1; overlapping areas are allowed. */
QXB_API void bytmov_(const void *source, const int32_t *source_start, void *destination,
                     const int32_t *destination_start, const int32_t *count);
/* bytchr_(record, record length, start, width, text out): bytes start ..
 * start + width - 1 of a record of `record length` bytes into a text field,
 * blank-padded; bytes beyond the record (or the field) are not taken.
 * chrbyt_(text, record, record length, start, width): the text into those
 * bytes, blank-padded to the width; nothing is written beyond the record. */
QXB_API void bytchr_(const void *record, const int32_t *record_length, const int32_t *start,
                     const int32_t *width, char *text, size_t text_len);
QXB_API void chrbyt_(const char *text, void *record, const int32_t *record_length,
                     const int32_t *start, const int32_t *width, size_t text_len);
/* ints_(value, destination): stores the value as a native 16-bit integer
 * (its low 16 bits) at the destination, which need not be aligned. */
QXB_API void ints_(const int32_t *value, void *destination);
/* byteint_(byte, value out): the byte as an unsigned value 0..255.
 * intbyte_(value, byte out): the low 8 bits of the value. */
QXB_API void byteint_(const void *byte, int32_t *value);
QXB_API void intbyte_(const int32_t *value, void *byte);

QXB_END_DECLS

#endif
