/* The polygon (PAL) record of the PAL routines.
 *
 * A PAL record in memory is always double precision:
 *
 *   bytes  0..31   xmin, ymin, xmax, ymax   (8-byte floats: the polygon's box)
 *   bytes 32..35   count                    (int32: the record's full number
 *                                             of triples on disk)
 *   bytes 36..     triples                  (int32 x 3 each: signed arc
 *                                             number, 0 a ring separator;
 *                                             two words carried unchanged)
 *
 * A read or write moves at most QXF_PAL_BLOCK_TRIPLES triples at a time.
 * After palrd_ or palrdr_ slots 1 .. min(10,000, count) hold triples
 * 1 .. 10,000; after palrdm_ with first index b they hold triples b onward.
 * Triple k of a longer record is therefore in slot ((k - 1) mod 10,000) + 1
 * (index [(k - 1) % 10000] here) once the block that holds it has been read.
 *
 * The library keeps one such record of its own for its PAL copies and
 * polygon routines; it is not exported.  A host passes a record of its own
 * of this layout (9 words plus 3 per triple of the largest block) to the
 * PAL routines. */
#ifndef QXFEAT_PALREC_H
#define QXFEAT_PALREC_H

#include <stdint.h>

/* Triples moved by one read or write of a PAL record. */
#define QXF_PAL_BLOCK_TRIPLES 10000

typedef struct qxf_pal_record {
  double box[4];                             /* xmin, ymin, xmax, ymax */
  int32_t count;                             /* triples of the whole record */
  int32_t triples[QXF_PAL_BLOCK_TRIPLES][3]; /* the block last read or to write */
} qxf_pal_record;

#endif
