/* Strings and text conversions. */
#ifndef QXBASE_STRINGS_H
#define QXBASE_STRINGS_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

QXB_END_DECLS

#endif
