/* Text units: line input and output on units from lunget_. */
#ifndef QXBASE_TEXTUNIT_H
#define QXBASE_TEXTUNIT_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

QXB_END_DECLS

#endif
