/* Indexes: the index state of the table channels, the MTREE channels and the
 * remembered-key switch of the scratch selection. */
#ifndef QXFEAT_INDEX_H
#define QXFEAT_INDEX_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

QXF_API void tavxin_(void);
QXF_API void tavxtd_(const int32_t *flag);
QXF_API void mtinit_(void);
QXF_API void tavrnq_(const int32_t *iact);

/* ---- item index files ------------------------------------------------------------------ */
QXF_API void tavynm_(const int32_t *channel, const int32_t *item, char *path, const int32_t *kind,
                     size_t path_len);
QXF_API void tavxnm_(const int32_t *channel, const int32_t *item, char *path, size_t path_len);
QXF_API void tavcnm_(const int32_t *channel, const int32_t *item, char *path, size_t path_len);
QXF_API void tavxxf_(const int32_t *channel, const char *path, int32_t *current, size_t path_len);
QXF_API void tavxcl_(const int32_t *channel);
QXF_API void tavxdl_(const int32_t *channel, const int32_t *descriptor, int32_t *status);

#ifdef __cplusplus
}
#endif

#endif
