/* Byte order of file words and precision moves. */
#ifndef QXBASE_BYTEORDER_H
#define QXBASE_BYTEORDER_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

QXB_END_DECLS

#endif
