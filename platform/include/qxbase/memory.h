/* Memory lists, memory channels, heap memory and growable arrays. */
#ifndef QXBASE_MEMORY_H
#define QXBASE_MEMORY_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

QXB_END_DECLS

#endif
