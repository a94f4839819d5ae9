/* Bit arrays, bit maps and hash tables. */
#ifndef QXBASE_BITS_H
#define QXBASE_BITS_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

QXB_END_DECLS

#endif
