/* Names and paths: coverage file names from file codes, path parts, styles. */
#ifndef QXBASE_NAMES_H
#define QXBASE_NAMES_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

QXB_END_DECLS

#endif
