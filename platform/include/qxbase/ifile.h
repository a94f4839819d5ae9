/* Fixed-record files: headerless records of one byte length, numbered from 1. */
#ifndef QXBASE_IFILE_H
#define QXBASE_IFILE_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

QXB_END_DECLS

#endif
