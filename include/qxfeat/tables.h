/* TAVO tables: channels, table and item definition, the engine's start-up
 * and shut-down, the file names of a channel, item index file names, and
 * the value-argument twins of these routines.
 *
 * A table channel is an int32 1..30 naming an open table.  An item
 * descriptor is five int32: start byte (from 1; 5001..5100 a pseudo-item,
 * 6001..6020 an equation item, below 0 a related item), width, item type
 * code, decimals (-1 none), output width.  Routines ending in "_" take every
 * argument by pointer; text arguments are blank-padded fields whose lengths
 * follow all visible arguments as size_t, in order.  Logicals are -1 true
 * and 0 false (1 and 0 in the twins).  Contracts are given where the
 * routines are defined. */
#ifndef QXFEAT_TABLES_H
#define QXFEAT_TABLES_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- start-up and shut-down -------------------------------------------------- */
QXF_API int32_t tavint2_(void);
QXF_API void tavend_(void);

/* ---- channels ---------------------------------------------------------------- */
QXF_API void tavopn_(const char *name, const char *dir, const char *owner, const int32_t *mode,
                     int32_t *channel, int32_t *count, int32_t *reclen, int32_t *status,
                     size_t name_len, size_t dir_len, size_t owner_len);
/* Has the parameter list of tavopn_. The routine hands back channel, count and reclen by pointer,
   so status has to be tested before they are used. The three lengths come last, in the order name,
   dir, owner, although mode and four outputs stand in between. */
QXF_API void tavopn2_(const char *name, const char *dir, const char *owner, const int32_t *mode,
                      int32_t *channel, int32_t *count, int32_t *reclen, int32_t *status,
                      size_t name_len, size_t dir_len, size_t owner_len);
/* channel is not const here, unlike in tavcls_ or tavinf_, so a caller has to pass a variable and
   not a constant. type stands between the two texts, yet the lengths still follow as cover_len,
   then sub_len. */
QXF_API void tavoat_(int32_t *channel, const char *cover, const int32_t *type, const char *sub,
                     const int32_t *mode, int32_t *status, size_t cover_len, size_t sub_len);
QXF_API void tavoat2_(int32_t *channel, const char *cover, const int32_t *type, const char *sub,
                      const int32_t *mode, int32_t *status, size_t cover_len, size_t sub_len);
/* The index build by name keeps its channel in a guard whose destructor calls this, so each return
   after a good open, early ones included, gives the channel back. The guard is made only once the
   open status is 0, so a failed open does not lead here. The close must come after tvxitm_
   returns, because that build reads its records through the channel. */
QXF_API void tavcls_(const int32_t *channel);
QXF_API void tavcls2_(const int32_t *channel);
/* tvxitm_ asks with kode 6 for the record count and uses it as the last record number to read: 5
   makes it read records 1 to 5. At 0 or below there is nothing to index, so it deletes the file at
   the index path and reports status 0. */
QXF_API int32_t tavinf_(const int32_t *channel, const int32_t *kode);
QXF_API int32_t tvxinf_(const int32_t *channel, const int32_t *kode);
QXF_API int32_t tavinf2_(const int32_t *channel, const int32_t *kode);
QXF_API void tavfti_(const int32_t *channel, char *path, int32_t *dir_record, int32_t *items_unit,
                     int32_t *item_count, int32_t *lengths, int32_t *status, size_t path_len);
QXF_API void tavrec_(const int32_t *channel, int32_t *count);
QXF_API void tavup0_(const int32_t *channel, int32_t *status);
QXF_API int32_t reclft_(const int32_t *channel);
QXF_API void bldswp_(const int32_t *channel);
QXF_API void buildswap_(const int32_t *channel, const int32_t *kind);
QXF_API void tavck0_(void);
QXF_API void tavck1_(void);

/* ---- switches and the TQP environment ------------------------------------------ */
QXF_API void tavscm_(const int32_t *flag);
QXF_API void tavgcm_(int32_t *flag);
QXF_API void tavasm_(const int32_t *iact);
QXF_API void tavasp_(const int32_t *iact);
QXF_API void tavwoo_(const int32_t *first, const int32_t *second);
QXF_API void tqpsnd_(void);
QXF_API void tqprcv_(void);

/* ---- table definition ------------------------------------------------------------ */
QXF_API void tavdef_(const char *name, const char *dir, const char *owner, const int32_t *templ,
                     int32_t *channel, int32_t *status, size_t name_len, size_t dir_len,
                     size_t owner_len);
QXF_API void tavdef2_(const char *name, const char *dir, const char *owner, const int32_t *templ,
                      int32_t *channel, int32_t *status, size_t name_len, size_t dir_len,
                      size_t owner_len);
QXF_API void tavers_(const char *name, const char *dir, const char *owner, const int32_t *flag,
                     int32_t *status, size_t name_len, size_t dir_len, size_t owner_len);
QXF_API void tavers2_(const char *name, const char *dir, const char *owner, const int32_t *flag,
                      int32_t *status, size_t name_len, size_t dir_len, size_t owner_len);
/* All four lengths have the same type, so exchanging two of them still compiles. With an old name
   in a field of 8 characters and a new one in a field of 35, a swap would make 35 characters be
   read from the field of 8. */
QXF_API void tavrnf_(const char *old_name, const char *new_name, const char *dir, const char *owner,
                     int32_t *status, size_t old_len, size_t new_len, size_t dir_len,
                     size_t owner_len);
QXF_API void tavdrw_(const int32_t *channel, int32_t *status);
/* kind comes before path here but after it in tavynm_; keep the two orders apart when adding a
   call. */
QXF_API void tavgf0_(const int32_t *channel, const int32_t *kind, char *path, int32_t *status,
                     size_t path_len);
QXF_API void tavxtn_(const int32_t *channel, const char *path, int32_t *status, size_t path_len);

/* ---- items ------------------------------------------------------------------------ */
QXF_API void tavadi_(const int32_t *channel, const int32_t *mode, const char *name,
                     const char *alternate, const char *follow, const int32_t *type,
                     const int32_t *width, const int32_t *output_width, const int32_t *decimals,
                     const int16_t *carried1, const int16_t *carried2, const int16_t *carried3,
                     const int16_t *carried4, const int16_t *carried5, const int16_t *carried6,
                     const int32_t *start, int32_t *status, size_t name_len, size_t alternate_len,
                     size_t follow_len);
/* The carried values are int16 while type, widths and decimals are int32, so a caller needs
   variables of both sizes. Pass -1 in decimals for an item without decimals; 0 is a different
   value. */
QXF_API void tavadi2_(const int32_t *channel, const int32_t *mode, const char *name,
                      const char *alternate, const char *follow, const int32_t *type,
                      const int32_t *width, const int32_t *output_width, const int32_t *decimals,
                      const int16_t *carried1, const int16_t *carried2, const int16_t *carried3,
                      const int16_t *carried4, const int16_t *carried5, const int16_t *carried6,
                      const int32_t *start, int32_t *status, size_t name_len, size_t alternate_len,
                      size_t follow_len);
QXF_API void tavdci_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
                     size_t name_len);
QXF_API void tavdci2_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
                      size_t name_len);
QXF_API void tavex2_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
                     size_t name_len);
QXF_API void tavex22_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
                      size_t name_len);
/* There is no status, so kind must be tested before the descriptor is used. The index build by
   name accepts kind % 100 equal to 1 or 2: 101 passes, while 0 or 3 ends the build with -2. It
   then cuts keys by the descriptor: start 5 and width 8 take bytes 5 to 12 of each record. */
QXF_API void tavexi_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
                     size_t name_len);
QXF_API void tavrni_(const int32_t *channel, const char *old_name, const char *new_name,
                     int32_t *status, size_t old_len, size_t new_len);
QXF_API void tavdri_(const int32_t *channel, const char *name, int32_t *status, size_t name_len);
/* Links item lookup to index file naming: the build by name takes the descriptor from tavexi_,
   gets the ordinal here and passes that to tavxnm_. */
QXF_API void tavord_(const int32_t *channel, const int32_t *descriptor, int32_t *ordinal);
/* relate and item are separate output fields, each with its own length. The lengths run name,
   relate, item and skip related and status, which are numbers. */
QXF_API void tavinm_(const char *name, char *relate, char *item, int32_t *related, int32_t *status,
                     size_t name_len, size_t relate_len, size_t item_len);
QXF_API void tavech_(const char *name, int32_t *channel, int32_t *status, size_t name_len);
QXF_API void tavxk0_(const char *internal, const char *dir, size_t internal_len, size_t dir_len);

/* ---- XML companions ----------------------------------------------------------------- */
QXF_API void tavxml_nam_(const int32_t *channel, char *path, size_t path_len);
QXF_API void tavxml_cpy_(const int32_t *from, const int32_t *to, int32_t *status);
QXF_API void tavxml_del_(const char *internal, const char *dir, size_t internal_len,
                         size_t dir_len);
QXF_API void tavxml_sav_(const int32_t *channel, const char *dir, char *saved, int32_t *status,
                         size_t dir_len, size_t saved_len);
/* saved is input here, whereas tavxml_sav_ writes it. With neither a status nor a return value,
   the caller is not told of a failure. */
QXF_API void tavxml_rst_(const char *name, const char *dir, const char *owner, const char *saved,
                         size_t name_len, size_t dir_len, size_t owner_len, size_t saved_len);

/* ---- item index files ------------------------------------------------------------------ */
QXF_API void tavynm_(const int32_t *channel, const int32_t *item, char *path, const int32_t *kind,
                     size_t path_len);
/* item is the ordinal from tavord_, not a start byte. The path comes back blank-padded, so the
   index build offers a field of 255 characters and trims it before using it as a file name;
   untrimmed, the blanks would count as part of the path. */
QXF_API void tavxnm_(const int32_t *channel, const int32_t *item, char *path, size_t path_len);
QXF_API void tavcnm_(const int32_t *channel, const int32_t *item, char *path, size_t path_len);
QXF_API void tavxxf_(const int32_t *channel, const char *path, int32_t *current, size_t path_len);
QXF_API void tavxcl_(const int32_t *channel);
/* Takes the item's descriptor where tavxnm_ takes its ordinal. Both are const int32_t pointers, so
   the compiler accepts one in place of the other. */
QXF_API void tavxdl_(const int32_t *channel, const int32_t *descriptor, int32_t *status);

/* ---- value-argument twins ------------------------------------------------------------ */
QXF_API int32_t tavintC(void);
QXF_API int32_t tavendC(void);
QXF_API int32_t tavclsC(int32_t channel);
QXF_API int32_t tavxclC(int32_t channel);
/* The texts come without lengths, so each must carry its own end. The status pointer of tavopn_ is
   gone too, while channel, count and reclen stay pointers because they are outputs. */
QXF_API int32_t tavopnC(const char *name, const char *dir, const char *owner, int32_t mode,
                        int32_t *channel, int32_t *count, int32_t *reclen);
QXF_API int32_t tavdefC(const char *name, const char *dir, const char *owner, int32_t templ,
                        int32_t *channel);
/* tavoat_ has both a channel and a status pointer; here the int32 result is the only output. */
QXF_API int32_t tavoatC(const char *cover, int32_t type, const char *sub, int32_t mode);
/* The carried values are int32 here but int16 in tavadi_, so they must stay within -32768..32767
   to pass through unchanged; 40000 would not fit. */
QXF_API int32_t tavadiC(int32_t channel, int32_t mode, const char *name, const char *alternate,
                        const char *follow, int32_t type, int32_t width, int32_t output_width,
                        int32_t decimals, int32_t carried1, int32_t carried2, int32_t carried3,
                        int32_t carried4, int32_t carried5, int32_t carried6, int32_t start);
QXF_API int32_t tavex2C(int32_t channel, const char *name, int32_t *descriptor);
/* Drops the kind pointer of tavexi_, leaving the descriptor and the int32 result as outputs. */
QXF_API int32_t tavexiC(int32_t channel, const char *name, int32_t *descriptor);
QXF_API int32_t tavrniC(int32_t channel, const char *old_name, const char *new_name);
QXF_API void tavordC(int32_t channel, const int32_t *descriptor, int32_t *ordinal);
QXF_API int32_t tavxtnC(int32_t channel, const char *path);
QXF_API int32_t taversC(const char *name, const char *dir, const char *owner, int32_t flag);
QXF_API int32_t tavrnfC(const char *old_name, const char *new_name, const char *dir,
                        const char *owner);
/* No buffer size is passed for path, so the routine cannot check it; the caller must provide room
   for the longest path it may receive. */
QXF_API int32_t tavgf0C(int32_t channel, int32_t kind, char *path);
QXF_API int32_t tavftiC(int32_t channel, char *path, int32_t *dir_record, int32_t *items_unit,
                        int32_t *item_count, int32_t *lengths);
QXF_API int32_t tavinfC(int32_t channel, int32_t kode);
QXF_API void tavwooC(int32_t first, int32_t second);
QXF_API int32_t tavasmC(int32_t iact);
QXF_API int32_t tavaspC(int32_t iact);
QXF_API void tavxnmC(int32_t channel, int32_t item, char *path);
QXF_API void tavcnmC(int32_t channel, int32_t item, char *path);
/* As in tavynm_, kind follows path, so this is not tavxnmC with an argument put in before the
   buffer. */
QXF_API void tavynmC(int32_t channel, int32_t item, char *path, int32_t kind);
QXF_API int32_t tavxxfC(int32_t channel, const char *path);
QXF_API int32_t tavxdlC(int32_t channel, const int32_t *descriptor);

#ifdef __cplusplus
}
#endif

#endif
