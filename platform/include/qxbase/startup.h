/* Start-up, shut-down and the call registry.
 *
 * baseinitC starts the layer (answers non-zero; 0 only when a test makes it
 * fail); baseendC closes what is still open, removes the scratch files and
 * answers non-zero.  The layer can be started again after baseendC.
 *
 * The call registry keeps, per call table and slot, one routine address set
 * by a registering module (CALL_SetCall) and answers null for an empty slot.
 * A table is named by its address (the one FEAT_Call returns). */
#ifndef QXBASE_STARTUP_H
#define QXBASE_STARTUP_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

/* Starts the layer: 1; a call while it is started changes nothing and also
 * answers 1; 0 only when a test makes it fail. */
QXB_API int32_t baseinitC(void);
/* Closes every channel still open, ends each part of the layer (its
 * scratch files removed) and answers 1; 0 only when a test makes it fail. */
QXB_API int32_t baseendC(void);
/* Non-zero between a successful baseinitC and the next baseendC. */
QXB_API int32_t qxb_started(void);

/* Records the table; registering it again succeeds. 0 = failure. */
QXB_API int32_t CALL_CheckRegister(void *table);
/* The routine registered for the slot, or NULL. */
QXB_API void *CALL_GetCall(void *table, int32_t slot);
/* Sets (routine non-NULL) or empties (NULL) a slot; 0 on success, -1 for a
 * slot below 0. */
QXB_API int32_t CALL_SetCall(void *table, int32_t slot, void *routine);
/* Empties every slot of the table. */
QXB_API void CALL_ClearAll(void *table);

QXB_END_DECLS

#endif
