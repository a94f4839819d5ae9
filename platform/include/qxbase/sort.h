/* The external sort srtfil_. */
#ifndef QXBASE_SORT_H
#define QXBASE_SORT_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

QXB_END_DECLS

#endif
