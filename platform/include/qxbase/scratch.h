/* Scratch names and scratch channels. */
#ifndef QXBASE_SCRATCH_H
#define QXBASE_SCRATCH_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

QXB_END_DECLS

#endif
