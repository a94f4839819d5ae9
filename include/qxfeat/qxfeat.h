/* qxfeat: every public header. */
#ifndef QXFEAT_QXFEAT_H
#define QXFEAT_QXFEAT_H

#include "qxfeat/export.h"
#include "qxfeat/centerline.h"
#include "qxfeat/coverage.h"
#include "qxfeat/dbi.h"
#include "qxfeat/exchange.h"
#include "qxfeat/expr.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/palrec.h"
#include "qxfeat/frame.h"
#include "qxfeat/geometry.h"
#include "qxfeat/index.h"
#include "qxfeat/relate.h"
#include "qxfeat/tablecmds.h"
#include "qxfeat/tabledb.h"

#endif
