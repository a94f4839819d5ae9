/* TAVO records: reading, writing and deleting the records of a table open
 * on a channel, the commit and roll-back of the channel's TQP scratch,
 * copying all records of one channel to another, binary and circular
 * linear search by an item value, record comparison, empty records, the
 * positioning of a channel's relates per record, and the value-argument
 * twins of these routines.
 *
 * A record buffer holds one record (at most 4096 bytes; callers keep 4096)
 * with B and F items in native byte order; tavgns_ and tavpns_ move data
 * file records in the file's byte order instead.  Record numbers count
 * from 1.  Routines ending in "_" take every argument by pointer; text
 * arguments are blank-padded fields whose lengths follow all visible
 * arguments as size_t, in order.  Found flags are -1 (found) and 0 (1 and 0
 * in the twins).  Contracts are given where the routines are defined. */
#ifndef QXFEAT_RECORDS_H
#define QXFEAT_RECORDS_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- reading, writing, deleting (wrappers of slots 72, 73, 79, 86, 87, 136, 137) */
QXF_API void tavget_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavgt2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavget2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavget3_(const int32_t *flag, const int32_t *channel, const int32_t *record,
                      void *buffer, int32_t *status);
QXF_API void tavgns_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavgns2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavput_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavpt2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavput2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavpns_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavpns2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavdel_(const int32_t *channel, const int32_t *record, int32_t *status);
QXF_API void tavdel2_(const int32_t *channel, const int32_t *record, int32_t *status);
QXF_API void tavcpy_(const int32_t *from, const int32_t *to, int32_t *status);

/* ---- the TQP scratch ----------------------------------------------------------- */
QXF_API void tavcmt_(const int32_t *channel, int32_t *count);
QXF_API void tavrbk_(const int32_t *channel, int32_t *count);
QXF_API void tavfsh_(const int32_t *channel);

/* ---- search, comparison, empty records ----------------------------------------- */
QXF_API void tavbin_(const int32_t *channel, const double *key, const char *key_text,
                     const int32_t *descriptor, const int32_t *count, int32_t *found,
                     int32_t *record, void *buffer, size_t key_text_len);
QXF_API void tavlin_(const int32_t *channel, const double *key, const char *key_text,
                     const int32_t *descriptor, const int32_t *count, int32_t *found,
                     int32_t *record, void *buffer, size_t key_text_len);
QXF_API void tavcmp_(const char *key_text, const double *key, const char *value_text,
                     const double *value, const int32_t *descriptor, int32_t *result,
                     size_t key_text_len, size_t value_text_len);
QXF_API void tavibf_(const int32_t *channel, void *buffer, const int32_t *record_len,
                     int32_t *status);
QXF_API void tavnul_(const int32_t *channel, const void *buffer, const int32_t *first,
                     int32_t *flag, int32_t *status);

/* ---- relates per record ---------------------------------------------------------- */
QXF_API void tavrig_(const int32_t *channel, const void *record, const int32_t *record_len,
                     int32_t *status);
QXF_API void tavrip_(const int32_t *channel, const void *record, const int32_t *record_len,
                     int32_t *status);

/* ---- value-argument twins ---------------------------------------------------------- */
QXF_API int32_t tavgetC(int32_t channel, int32_t record, void *buffer);
QXF_API int32_t tavputC(int32_t channel, int32_t record, void *buffer);
QXF_API int32_t tavdelC(int32_t channel, int32_t record);
QXF_API int32_t tavibfC(int32_t channel, void *buffer, int32_t record_len);
QXF_API int32_t tavcpyC(int32_t from, int32_t to);
QXF_API int32_t tavcmtC(int32_t channel);
QXF_API int32_t tavrbkC(int32_t channel);
QXF_API int32_t tavfshC(int32_t channel);
QXF_API void tavbinC(int32_t channel, double key, const char *key_text, const int32_t *descriptor,
                     int32_t count, int32_t *found, int32_t *record, void *buffer);
QXF_API void tavlinC(int32_t channel, double key, const char *key_text, const int32_t *descriptor,
                     int32_t count, int32_t *found, int32_t *record, void *buffer);

#ifdef __cplusplus
}
#endif

#endif
