/* qxfeat: every public header, and the base library's (qxbase/qxbase.h),
 * whose routines a host needs beside them: bit arrays (the selection sets
 * of tavres_, tavsrt_ and disslv_: bitcre_, bitnxt_, bitcls_ in
 * qxbase/bits.h), memory lists (the point lists of the generalisation and
 * the boxes of disslv_: qxbase/memory.h), variable-record files (disslv_'s
 * output channels: qxbase/vfile.h) and the message handler with
 * qxb_last_call_fatal() (qxbase/messages.h). */
#ifndef QXFEAT_QXFEAT_H
#define QXFEAT_QXFEAT_H

#include "qxbase/qxbase.h"
#include "qxfeat/export.h"
#include "qxfeat/centerline.h"
#include "qxfeat/coverage.h"
#include "qxfeat/dbi.h"
#include "qxfeat/exchange.h"
#include "qxfeat/expr.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/palrec.h"
#include "qxfeat/frame.h"
#include "qxfeat/generalize.h"
#include "qxfeat/geometry.h"
#include "qxfeat/index.h"
#include "qxfeat/relate.h"
#include "qxfeat/tablecmds.h"
#include "qxfeat/tabledb.h"

#endif
