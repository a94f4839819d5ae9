/* Dates, clock, process, environment and the hand-over stream. */
#ifndef QXBASE_DATES_H
#define QXBASE_DATES_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

QXB_END_DECLS

#endif
