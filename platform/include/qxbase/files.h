/* Plain and block files, files of any kind, directories. */
#ifndef QXBASE_FILES_H
#define QXBASE_FILES_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

QXB_END_DECLS

#endif
