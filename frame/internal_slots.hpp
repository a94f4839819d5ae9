// The routines of the call table that only the library itself calls and
// that are not exported.  The hooks here (commit all work, the three steps of
// a native selection and the two SHOW listings of the external-database
// interface) forward their values unchanged to a registered provider, and
// without one return 0 and touch nothing (see qxfeat/frame.h for
// qxf_hook_arg).  The wrapper tvxrset_ (slot 151) joins them with its
// default.
#pragma once

#include "qxfeat/frame.h"

extern "C" {
int32_t idbcma_(void);
int32_t idbncl_(const int32_t *);
int32_t idbnfe_(double *, const int32_t *, int32_t *, char *, size_t);
int32_t idbnop_(int32_t *, const char *, const char *, const char *, const int32_t *, const char *,
                int32_t *, size_t, size_t, size_t, size_t);
int32_t idbsh1_(qxf_hook_arg, qxf_hook_arg, size_t);
int32_t idbsh2_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, size_t);
void tvxrset_(const int32_t *channel, int32_t *count);
}
