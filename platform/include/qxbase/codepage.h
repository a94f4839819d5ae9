/* Code pages and text conversion between them. */
#ifndef QXBASE_CODEPAGE_H
#define QXBASE_CODEPAGE_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

QXB_END_DECLS

#endif
