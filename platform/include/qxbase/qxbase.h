/* The base-library layer qxbase: every family. */
#ifndef QXBASE_QXBASE_H
#define QXBASE_QXBASE_H

#include "qxbase/api.h"
#include "qxbase/bits.h"
#include "qxbase/byteorder.h"
#include "qxbase/codepage.h"
#include "qxbase/dates.h"
#include "qxbase/dialogue.h"
#include "qxbase/files.h"
#include "qxbase/ifile.h"
#include "qxbase/memory.h"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/scratch.h"
#include "qxbase/sort.h"
#include "qxbase/startup.h"
#include "qxbase/strings.h"
#include "qxbase/textunit.h"
#include "qxbase/vfile.h"

#endif
