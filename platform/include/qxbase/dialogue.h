/* Paged output, dialogue with the user and interrupts. */
#ifndef QXBASE_DIALOGUE_H
#define QXBASE_DIALOGUE_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

QXB_END_DECLS

#endif
