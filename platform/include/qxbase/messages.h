/* Messages: a routine tag, up to nine parameters and a severity routine make
 * one message.
 *
 *   mesrtn_ names the routine (the tag, upper case); meschr_, mesint_,
 *   mesdbl_ and mesrl_ supply the parameters "%1%", "%2%", ... in order; one
 *   severity routine then takes the template and a message number, fills it
 *   and issues it.  "%n,w%" fills parameter n in w columns (left-justified
 *   when w is negative).  A severity call consumes the tag and the
 *   parameters; mesclr_ drops a tag that no message used.
 *
 * fatal_ ends the operation: after recording and reporting the message it
 * throws qxb::Fatal (see fatal.hpp), which the outermost guard of the
 * exported routine turns into a normal return.
 *
 * By default each message is written to standard error on one line; a
 * handler installed with qxb_set_message_handler receives them instead.
 * Severities: 1 inform, 2 warn, 3 error, 4 nonftl, 5 fatal. */
#ifndef QXBASE_MESSAGES_H
#define QXBASE_MESSAGES_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

enum { QXB_INFORM = 1, QXB_WARN = 2, QXB_ERROR = 3, QXB_NONFTL = 4, QXB_FATAL = 5 };

typedef void (*qxb_message_handler)(int severity, const char *tag, const char *text, void *ctx);
/* Installs fn as the receiver of every message; NULL restores standard error. */
QXB_API void qxb_set_message_handler(qxb_message_handler fn, void *ctx);

/* mesrtn_(tag): the tag of the next message, blanks around it dropped,
 * upper-cased. */
QXB_API void mesrtn_(const char *tag, size_t tag_len);
/* flag 0: the text without trailing blanks; bit 0 set: the whole field. */
QXB_API void meschr_(const char *text, const int32_t *flag, size_t text_len);
QXB_API void meschrC(const char *text);
QXB_API void mesint_(const int32_t *value);
/* decimals >= 0: fixed decimals; negative: the shortest exact general form. */
QXB_API void mesdbl_(const double *value, const int32_t *decimals);
QXB_API void mesrl_(const float *value, const int32_t *decimals);
QXB_API void mesclr_(void);

/* Severity routines (text, number): fill the template with the pending
 * parameters, log the message with the pending tag, report it (handler or
 * standard error, unless output is switched off; fatal messages are always
 * reported), and consume tag and parameters.  fatal_ then throws qxb::Fatal. */
QXB_API void fatal_(const char *text, const int32_t *number, size_t text_len);
QXB_API void nonftl_(const char *text, const int32_t *number, size_t text_len);
QXB_API void error_(const char *text, const int32_t *number, size_t text_len);
QXB_API void warn_(const char *text, const int32_t *number, size_t text_len);
QXB_API void inform_(const char *text, const int32_t *number, size_t text_len);
QXB_API void fatalC(const char *text, int32_t number);
QXB_API void nonftlC(const char *text, int32_t number);
QXB_API void informC(const char *text, int32_t number);
QXB_API void warnC(const char *text, int32_t number);

/* Fills the pending parameters into a template without issuing a message;
 * the result is blank-padded to its field (cut at the field's end). */
QXB_API void mesful_(const char *templ, char *result, size_t templ_len, size_t result_len);
QXB_API void messub_(const char *templ, char *result, size_t templ_len, size_t result_len);

/* mesoff_(1) suppresses the output of messages (fatal ones excepted; all are
 * still logged); meson_ ends the suppression; messet_(0) drops the pending
 * tag and parameters. */
QXB_API void mesoff_(const int32_t *flag);
QXB_API void meson_(void);
QXB_API void messet_(const int32_t *flag);

/* The guard state of exported routines (see fatal.hpp): the call depth and
 * whether the last outermost call ended fatally.  The library has no threads
 * (the host serialises its calls), so one process-wide state serves; it is
 * reached inline from every exported routine, which keeps the guard to a
 * few instructions. */
typedef struct qxb_guard_state_t {
  int32_t depth;
  int32_t last_fatal;
} qxb_guard_state_t;
QXB_API extern qxb_guard_state_t qxb_guard_state;

static inline int32_t qxb_guard_enter_inline(void) {
  if (qxb_guard_state.depth == 0) qxb_guard_state.last_fatal = 0;
  return ++qxb_guard_state.depth;
}
static inline void qxb_guard_leave_inline(void) {
  if (qxb_guard_state.depth > 0) --qxb_guard_state.depth;
}

QXB_API int32_t qxb_guard_enter(void);
QXB_API void qxb_guard_leave(void);
QXB_API void qxb_guard_note_fatal(void);
/* Non-zero when the last outermost call ended through a fatal error. */
QXB_API int32_t qxb_last_call_fatal(void);

QXB_END_DECLS

#endif
