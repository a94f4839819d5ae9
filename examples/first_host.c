/* A first host of qxfeat, in C: it starts the library, makes a coverage
 * with an ARC file and a LAB file, writes a few features and reads them
 * back, defines a TAVO table in the workspace's tavo directory, writes and
 * reads its records, evaluates an expression on each record, and shuts the
 * library down.  It uses the value-argument twins (numbers by value,
 * NUL-terminated strings) wherever the library has them.
 *
 *   first_host <workspace folder>      (made when missing; default
 *                                       "first-host-ws")
 *
 * Every step checks its status; the program exits 1 at the first failure
 * and 0 when every step worked, so that it can serve as a test. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "qxbase/messages.h"
#include "qxfeat/coverage.h"
#include "qxfeat/expr.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"

enum {
  kRead = 1,          /* IOTYPE: read only */
  kKeep = 1,          /* KEEP: the file stays after the close */
  kCoverageFile = 1,  /* KFILE: the coverage's own file */
  kCodeWords = 160,   /* a postfix code: 80 (kind, value) pairs */
  kText = 321         /* a character value: 320 characters and the NUL */
};

/* Item type codes of TAVO items. */
enum { kCharacter = 2, kFloat = 6 };

static int fail(const char *step, int32_t status) {
  fprintf(stderr, "first_host: %s failed (status %d)%s\n", step, (int)status,
          qxb_last_call_fatal() ? ", after a fatal error" : "");
  return 1;
}

/* An ARC record: user id, from and to node, left and right polygon, the
 * vertex count n, then n pairs of 8-byte floats (at most 500). */
struct arc_record {
  int32_t id, from_node, to_node, left, right, n;
  double xy[2 * 3];
};

/* A LAB record: user id, a second value, x, y and a box (1, 0, 0, 0 when
 * there is none). */
struct lab_record {
  int32_t id, value;
  double x, y, box[4];
};

static int features(const char *cover) {
  int32_t h = arccreC(cover, kKeep, kCoverageFile);
  if (h < 0) return fail("arccreC", h);
  for (int32_t i = 1; i <= 3; ++i) {
    struct arc_record a = {i, i, i + 1, 0, 0, 3, {0, 0, 10.0 * i, 5, 20.0 * i, 0}};
    int32_t recno = 0;
    int32_t st = arcwtC(h, &recno, &a);
    if (st != 0) return fail("arcwtC", st);
  }
  arcclsC(h);

  h = labcreC(cover, kKeep, kCoverageFile);
  if (h < 0) return fail("labcreC", h);
  for (int32_t i = 1; i <= 2; ++i) {
    struct lab_record l = {i, 0, 5.0 * i, 2.5, {1, 0, 0, 0}};
    int32_t recno = 0;
    int32_t st = labwtC(h, &recno, &l);
    if (st != 0) return fail("labwtC", st);
  }
  labclsC(h);

  h = arcopnC(cover, kRead, kCoverageFile);
  if (h < 0) return fail("arcopnC", h);
  struct arc_record a;
  int32_t recno = 0, arcs = 0;
  while (arcrdC(h, &recno, &a) == 0) {
    printf("arc %d: id %d, %d vertices, ends at (%g, %g)\n", (int)recno, (int)a.id, (int)a.n,
           a.xy[2 * a.n - 2], a.xy[2 * a.n - 1]);
    ++arcs;
  }
  arcclsC(h);

  h = labopnC(cover, kRead, kCoverageFile);
  if (h < 0) return fail("labopnC", h);
  struct lab_record l;
  int32_t labels = 0;
  while (labrdC(h, &recno, &l) == 0) {
    printf("label %d: id %d at (%g, %g)\n", (int)recno, (int)l.id, l.x, l.y);
    ++labels;
  }
  labclsC(h);
  if (arcs != 3 || labels != 2) return fail("reading the features back", -1);
  return 0;
}

static int table(const char *tavo) {
  int32_t ch = 0;
  int32_t st = tavdefC("ROADS", tavo, "vek", 0, &ch);
  if (st != 0) return fail("tavdefC", st);
  /* Items: channel, mode 0 (append), name, alternate name, item to follow,
   * type, width, output width, decimals, six carried values, start 0 (next
   * free byte). */
  st = tavadiC(ch, 0, "NAME", "", "", kCharacter, 12, 12, -1, 4, 0, -1, -1, -1, -1, 0);
  if (st != 0) return fail("tavadiC NAME", st);
  st = tavadiC(ch, 0, "LENGTH", "", "", kFloat, 8, 12, 3, 4, 0, -1, -1, -1, -1, 0);
  if (st != 0) return fail("tavadiC LENGTH", st);

  int32_t name[5], length[5];
  if (tavex2C(ch, "NAME", name) == 0 || tavex2C(ch, "LENGTH", length) == 0)
    return fail("tavex2C", -1);
  const int32_t reclen = tavinfC(ch, 2);
  char record[64];
  const char *names[] = {"High Street", "Mill Lane", "Ring Road"};
  const double lengths[] = {12.5, 3.0, 40.25};
  for (int32_t n = 1; n <= 3; ++n) {
    memset(record, ' ', sizeof record);
    if ((st = tavencC(name, 0.0, names[n - 1], reclen, record)) != 0) return fail("tavencC", st);
    if ((st = tavencC(length, lengths[n - 1], "", reclen, record)) != 0)
      return fail("tavencC", st);
    if ((st = tavputC(ch, n, record)) != 0) return fail("tavputC", st);
  }
  tavclsC(ch);

  int32_t count = 0, len = 0;
  st = tavopnC("ROADS", tavo, "vek", 1, &ch, &count, &len);
  if (st != 0) return fail("tavopnC", st);
  int32_t code[kCodeWords], type = 0;
  st = tavtrnC(ch, "LENGTH GT 10 AND NAME CN 'R'", code, &type);
  if (st != 0) return fail("tavtrnC", st);
  int32_t holding = 0;
  for (int32_t n = 1; n <= count; ++n) {
    if ((st = tavgetC(ch, n, record)) != 0) return fail("tavgetC", st);
    char text[kText];
    double number = 0.0;
    tavdecC(record, len, name, &number, text);
    tavdecC(record, len, length, &number, NULL);
    double value = 0.0;
    tavevl_(code, record, &len, &value, &st);
    if (st != 0) return fail("tavevl_", st);
    printf("record %d: %-12s %7.2f  LENGTH GT 10 AND NAME CN 'R': %s\n", (int)n, text, number,
           value == 1.0 ? "yes" : "no");
    holding += value == 1.0;
  }
  tavcle_(code);
  tavclsC(ch);
  if (count != 3 || holding != 1) return fail("reading the records back", -1);
  return 0;
}

int main(int argc, char **argv) {
  const char *ws = argc > 1 ? argv[1] : "first-host-ws";
  char cover[512], tavo[512];
  snprintf(cover, sizeof cover, "%s/roads", ws);
  snprintf(tavo, sizeof tavo, "%s/tavo", ws);
  mkdir(ws, 0777);
  mkdir(cover, 0777);

  if (featinitC() != 1) return fail("featinitC", 0);
  int32_t st = 0;
  creift_(cover, &st, strlen(cover)); /* the workspace's tavo directory */
  if (st != 0) return fail("creift_", st);
  int rc = features(cover);
  if (rc == 0) rc = table(tavo);
  featendC();
  if (rc == 0) printf("first_host: every step worked\n");
  return rc;
}
