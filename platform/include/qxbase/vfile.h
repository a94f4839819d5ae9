/* Variable-record files: numbered records of 4-byte words with a stored type code. */
#ifndef QXBASE_VFILE_H
#define QXBASE_VFILE_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

QXB_END_DECLS

#endif
