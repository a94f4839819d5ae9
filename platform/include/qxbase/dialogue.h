/* Paged output, dialogue with the user and breaks.
 *
 * Paged output: p23ini_ starts a listing, p23wrt_ writes one line of it and
 * reports through its stop flag (bit 0 set) that the listing was told to stop,
 * after which the caller stops at once; p23end_ ends it.  Lines go to
 * standard output unless a handler is installed with qxb_set_output_handler.
 * p23pos_(0) answers the line position on the current page, 0 at the top of
 * a page (callers write their header then).  The page length is unlimited
 * unless set, so a listing has one page.
 *
 * Dialogue: amlprm_ sets the prompt for the next line read, rdline_ reads one
 * line (1024 characters) and reports the end of input, yesno_ asks a yes/no
 * question.  Lines come from standard input unless qxb_set_input_lines
 * scripts them (end of input after the last scripted line).
 *
 * Breaks: qbreak_ answers whether the user asked for a break (a flag the host
 * sets with qxb_set_break); brkend_ switches the flag's effect off and
 * brkini_ back on. */
#ifndef QXBASE_DIALOGUE_H
#define QXBASE_DIALOGUE_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

/* Receives every line of paged output (without a line end); NULL restores
 * standard output. */
typedef void (*qxb_output_handler)(const char *line, void *ctx);
QXB_API void qxb_set_output_handler(qxb_output_handler fn, void *ctx);

/* Scripts the next n input lines (copied); after them the input has ended.
 * n <= 0 (or lines NULL) scripts an input that has already ended.  Replaces
 * any lines still queued. */
QXB_API void qxb_set_input_lines(const char *const *lines, int n);
/* Returns to reading standard input. */
QXB_API void qxb_clear_input_lines(void);

/* Sets (non-zero) or clears the break flag that qbreak_ answers. */
QXB_API void qxb_set_break(int on);

/* p23ini_: starts a listing: no lines written, position 0, not stopped. */
QXB_API void p23ini_(void);
/* p23wrt_(line, stop): writes the line without its trailing blanks.
 * stop: -1 (bit 0 set) when the listing was told to stop, with this line
 * (the last one shown) or before it (then nothing is written); else 0.
 * An injected failure reports a stop without writing. */
QXB_API void p23wrt_(const char *line, int32_t *stop, size_t line_len);
/* p23end_: ends the listing (flushes standard output). */
QXB_API void p23end_(void);
/* p23pos_(which): the line position on the current page, 0 at the top of a
 * page (before the first line, and after each full page when a page length
 * is set).  The argument is not used (callers pass 0). */
QXB_API int32_t p23pos_(const int32_t *which);
/* p23iniC / p23endC: p23ini_ and p23end_. */
QXB_API void p23iniC(void);
/* p23wrtC(line): as p23wrt_ for a NUL-terminated line; 1 when the listing
 * is to stop, else 0. */
QXB_API int32_t p23wrtC(const char *line);
QXB_API void p23endC(void);

/* qbreak_: -1 when the break flag is set and breaks are switched on, else 0.
 * The flag stays set until the host clears it. */
QXB_API int32_t qbreak_(void);
/* brkend_ / brkini_: switch the effect of the break flag off and on. */
QXB_API void brkend_(void);
QXB_API void brkini_(void);

/* amlprm_(prompt): the prompt shown by the next rdline_ (trailing blanks
 * kept up to the last non-blank; "> " keeps its blank). */
QXB_API void amlprm_(const char *prompt, size_t prompt_len);
/* rdline_(line, eof): reads one line into the field, blank-padded and cut
 * at the field's length.  eof: -1 at the end of input (the line is then
 * blank), else 0.  The prompt set by amlprm_ is shown first and used once.
 * An injected failure is an end of input. */
QXB_API void rdline_(char *line, int32_t *eof, size_t line_len);
/* Answers -1 for yes and 0 for no, also through answer when it is not NULL.
 * After the end of input the answers are yes and no in turn, starting with
 * yes ("done?" yes, "use these?" no), so that a dialogue whose input ended
 * finishes without using anything unconfirmed and never loops. */
QXB_API int32_t yesno_(const char *question, int32_t *answer, size_t question_len);

QXB_END_DECLS

#endif
