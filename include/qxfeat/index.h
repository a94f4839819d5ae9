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

#ifdef __cplusplus
}
#endif

#endif
