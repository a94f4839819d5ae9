/* A second host of qxfeat, a step past first_host.c: a table of parcels,
 * a selection set made by an expression and walked, an index on an item
 * and a search through it, a sort into a second table, a relate to a table
 * of a SQLite database through the SQLite provider (a related item read
 * for every record, then a selection through the relate), and a polygon
 * shapefile with its .dbf written from the table and read back.
 *
 *   second_host <workspace folder>     (made when missing; default
 *                                       "second-host-ws")
 *
 * Every step checks its answer; the program exits 1 at the first wrong one
 * and 0 when every step worked, so that it can serve as a test.  It uses
 * the value-argument twins where the library has them and the "_"
 * routines (every argument by pointer, texts as blank-padded fields whose
 * lengths follow) where it has not. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "qxdbi/sqlite.h"
#include "qxfeat/qxfeat.h" /* with qxbase/qxbase.h: bit arrays, messages */

enum { kRead = 1, kUpdate = 2 };
enum { kDate = 1, kCharacter = 2, kBinary = 5, kFloat = 6 }; /* item type codes */
enum { kPolygon = 5 };                                       /* shapefile shape type */

static int fail(const char *step, long got) {
  fprintf(stderr, "second_host: %s failed (got %ld)%s\n", step, got,
          qxb_last_call_fatal() ? ", after a fatal error" : "");
  return 1;
}
#define CHECK(cond, step, got) \
  do {                         \
    if (!(cond)) return fail(step, (long)(got)); \
  } while (0)

/* A blank-padded field of n characters holding s (the "_" routines' texts). */
static char *pad(char *field, size_t n, const char *s) {
  size_t k = strlen(s);
  if (k > n) k = n;
  memset(field, ' ', n);
  memcpy(field, s, k);
  return field;
}

/* The parcels: id, owner id (the key of the SQLite table), name, area. */
struct parcel {
  int32_t id, owner;
  const char *name;
  double area;
  double x, y; /* the lower left corner of its square */
};
static const struct parcel kParcels[] = {
    {40, 2, "Orchard", 310.0, 20, 0}, {10, 1, "Mill", 120.5, 0, 0},
    {60, 3, "Ridge", 75.0, 0, 10},   {20, 2, "Brook", 410.0, 10, 0},
    {50, 1, "Heath", 95.25, 10, 10}, {30, 3, "Marsh", 260.0, 20, 10},
};
enum { kCount = sizeof kParcels / sizeof kParcels[0] };

struct items {
  int32_t id[5], owner[5], name[5], area[5];
  int32_t reclen;
};

static int define_parcels(const char *tavo, int32_t *channel, struct items *it) {
  int32_t ch = 0, st = tavdefC("PARCELS", tavo, "vek", 0, &ch);
  CHECK(st == 0, "tavdefC PARCELS", st);
  /* Items: channel, mode 0, name, alternate name, item to follow, type,
   * width, output width, decimals, six carried values (stored, never read:
   * the library's own choice here), start. */
  CHECK(tavadiC(ch, 0, "ID", "", "", kBinary, 4, 5, -1, 4, 0, -1, -1, -1, -1, 0) == 0, "ID", 0);
  CHECK(tavadiC(ch, 0, "OWNER", "", "", kBinary, 4, 5, -1, 4, 0, -1, -1, -1, -1, 0) == 0,
        "OWNER", 0);
  CHECK(tavadiC(ch, 0, "NAME", "", "", kCharacter, 10, 10, -1, 4, 0, -1, -1, -1, -1, 0) == 0,
        "NAME", 0);
  CHECK(tavadiC(ch, 0, "AREA", "", "", kFloat, 8, 10, 2, 4, 0, -1, -1, -1, -1, 0) == 0, "AREA",
        0);
  CHECK(tavex2C(ch, "ID", it->id) > 0 && tavex2C(ch, "OWNER", it->owner) > 0 &&
            tavex2C(ch, "NAME", it->name) > 0 && tavex2C(ch, "AREA", it->area) > 0,
        "tavex2C", 0);
  it->reclen = tavinfC(ch, 2);
  char record[64];
  for (int32_t n = 1; n <= kCount; ++n) {
    const struct parcel *p = &kParcels[n - 1];
    memset(record, ' ', sizeof record);
    CHECK(tavencC(it->id, p->id, "", it->reclen, record) == 0, "tavencC ID", n);
    CHECK(tavencC(it->owner, p->owner, "", it->reclen, record) == 0, "tavencC OWNER", n);
    CHECK(tavencC(it->name, 0, p->name, it->reclen, record) == 0, "tavencC NAME", n);
    CHECK(tavencC(it->area, p->area, "", it->reclen, record) == 0, "tavencC AREA", n);
    CHECK((st = tavputC(ch, n, record)) == 0, "tavputC", st);
  }
  *channel = ch;
  return 0;
}

/* The record numbers of a selection set, walked with bitnxt_, as a text
 * ("1 4 6"). */
static void walk(int32_t set, int32_t count, char *out, size_t room) {
  out[0] = '\0';
  for (int32_t r = 0; (r = bitnxt_(&r, &set)) != 0 && r <= count;)
    snprintf(out + strlen(out), room - strlen(out), "%s%d", out[0] ? " " : "", (int)r);
}

/* A selection set: a bit array made empty with bitcre_, filled by
 * tavresC (mode 1, select), walked and freed. */
static int select_records(int32_t ch) {
  int32_t set = 0, selected = 0;
  bitcre_(&set);
  /* Tokens stand between blanks; AND and OR share one level, so the OR
   * needs its parentheses. */
  const char *expr = "AREA GT 100 AND ( NAME CN 'r' OR ID LT 20 )";
  int32_t st = tavresC(ch, expr, 1, kCount, &set, &selected);
  CHECK(st == 0, "tavresC", st);
  char seen[64];
  walk(set, kCount, seen, sizeof seen);
  printf("selected by %s: records %s (%d)\n", expr, seen, (int)selected);
  CHECK(strcmp(seen, "1 2 4 6") == 0 && selected == 4, "the selection", selected);
  /* Mode 2 (reselect) keeps the records of the set that also hold. */
  st = tavresC(ch, "OWNER EQ 2", 2, kCount, &set, &selected);
  walk(set, kCount, seen, sizeof seen);
  printf("reselected by OWNER EQ 2: records %s\n", seen);
  CHECK(st == 0 && strcmp(seen, "1 4") == 0, "the reselection", st);
  bitcls_(&set);
  return 0;
}

/* An index on ID and a search through it. */
static int index_and_search(int32_t *ch, const char *tavo, const struct items *it) {
  tavclsC(*ch);
  int32_t st = tvxit2C("PARCELS", tavo, "vek", "ID");
  CHECK(st == 0, "tvxit2C ID", st);
  int32_t count = 0, len = 0;
  CHECK((st = tavopnC("PARCELS", tavo, "vek", kRead, ch, &count, &len)) == 0, "tavopnC", st);
  int32_t d[4];
  const int32_t kind = tavexiC(*ch, "ID", d);
  CHECK(kind >= 100, "the index of ID (kind 100 and above)", kind);
  char record[64], name[321];
  int32_t found = 0, recno = 0;
  double number = 0;
  tavsixC(*ch, 50.0, "", d, count, &found, &recno, record);
  CHECK(found == 1, "tavsixC ID 50", found);
  tavdecC(record, len, it->name, &number, name);
  printf("ID 50 through the index: record %d, %s\n", (int)recno, name);
  CHECK(recno == 5 && strcmp(name, "Heath") == 0, "the record of ID 50", recno);
  /* The first key not below 35 is 40, not equal: found 0, that record. */
  tavsixC(*ch, 35.0, "", d, count, &found, &recno, record);
  CHECK(found == 0 && recno == 1, "tavsixC ID 35", recno);
  return 0;
}

/* A sort by AREA, descending, into SORTED (defined from PARCELS). */
static int sort_records(int32_t ch, const char *tavo, const struct items *it) {
  int32_t out = 0, st = tavdefC("SORTED", tavo, "vek", ch, &out);
  CHECK(st == 0, "tavdefC SORTED", st);
  const char *keys[] = {"AREA"};
  int32_t descending[] = {1};
  st = tavsrtC(ch, out, it->reclen, keys, descending, 1, 0);
  CHECK(st == 0, "tavsrtC", st);
  tavclsC(out);
  int32_t count = 0, len = 0;
  CHECK((st = tavopnC("SORTED", tavo, "vek", kRead, &out, &count, &len)) == 0, "SORTED", st);
  char record[64], name[321];
  double area = 0, before = 1e30;
  printf("sorted by AREA, descending:");
  for (int32_t n = 1; n <= count; ++n) {
    CHECK(tavgetC(out, n, record) == 0, "tavgetC SORTED", n);
    tavdecC(record, len, it->name, &area, name);
    tavdecC(record, len, it->area, &area, NULL);
    printf(" %s %.2f", name, area);
    CHECK(area <= before, "the order", n);
    before = area;
  }
  printf("\n");
  CHECK(count == kCount && area == 75.0, "the sorted records", count);
  tavclsC(out);
  return 0;
}

/* The SQLite database OWNERS: its definition file in the workspace (which
 * VEKDBSDIR names), a connection, and a table made and filled through the
 * interface, one statement a call. */
static int owners_database(const char *ws) {
  char path[600], db_file[600];
  snprintf(path, sizeof path, "%s/OWNERS.DBS", ws);
  snprintf(db_file, sizeof db_file, "%s/owners.sqlite", ws);
  remove(db_file);
  FILE *f = fopen(path, "w");
  CHECK(f != NULL, "writing OWNERS.DBS", 0);
  fprintf(f, "The owners of the parcels\nSQLITE\n%s\nCREATE\n", db_file);
  fclose(f);
  setenv("VEKDBSDIR", ws, 1);

  char db[32], text[128], statement[256];
  int32_t st = 0;
  rdbcon_(pad(db, sizeof db, "OWNERS"), pad(text, sizeof text, ""), &st, sizeof db, sizeof text);
  CHECK(st == 0, "rdbcon_ OWNERS", st);
  const char *sql[] = {
      "CREATE TABLE holders (owner INTEGER PRIMARY KEY, holder TEXT, since INTEGER)",
      "INSERT INTO holders VALUES (1, 'Ames', 1990), (2, 'Birch', 2004), (3, 'Carr', 2011)",
  };
  for (int k = 0; k < 2; ++k) {
    st = 0;
    rdbdex_(db, pad(statement, sizeof statement, sql[k]), &st, sizeof db, sizeof statement);
    CHECK(st == 0, sql[k], st);
  }
  return 0;
}

/* A relate from PARCELS to the SQLite table: a related item read for every
 * record, then a selection through the relate (which needs the index of
 * its item: OWNER). */
static int relate(int32_t *ch, const char *tavo) {
  int32_t st = relputC("OWN", "holders", "OWNERS", "OWNER", "owner", "LINEAR", "RO");
  CHECK(st == 0, "relputC OWN", st);
  tavclsC(*ch);
  CHECK((st = tvxit2C("PARCELS", tavo, "vek", "OWNER")) == 0, "tvxit2C OWNER", st);
  int32_t count = 0, len = 0;
  CHECK((st = tavopnC("PARCELS", tavo, "vek", kRead, ch, &count, &len)) == 0, "tavopnC", st);
  int32_t holder[5], name[5];
  CHECK(tavex2C(*ch, "OWN//HOLDER", holder) > 0, "the related item OWN//HOLDER", 0);
  CHECK(tavex2C(*ch, "NAME", name) > 0, "NAME", 0);
  char record[64], text[321], who[321];
  double number = 0;
  static const char *const kHolder[] = {"Birch", "Ames", "Carr", "Birch", "Ames", "Carr"};
  for (int32_t n = 1; n <= count; ++n) {
    CHECK(tavgetC(*ch, n, record) == 0, "tavgetC", n);
    tavdecC(record, len, name, &number, text);
    CHECK((st = tavdecC(record, len, holder, &number, who)) == 0, "tavdecC OWN//HOLDER", st);
    printf("%s is held by %s\n", text, who);
    CHECK(strcmp(who, kHolder[n - 1]) == 0, "the related holder", n);
  }
  int32_t set = 0, selected = 0;
  bitcre_(&set);
  st = tavresC(*ch, "^OWN WHERE since < 2010", 1, count, &set, &selected);
  CHECK(st == 0, "tavresC through the relate", st);
  char seen[64];
  walk(set, count, seen, sizeof seen);
  printf("held since before 2010: records %s\n", seen);
  CHECK(strcmp(seen, "1 2 4 5") == 0, "the relate selection", selected);
  bitcls_(&set);
  return 0;
}

/* A closed ring of the parcel's square, clockwise (outer rings of a
 * shapefile run clockwise: orienting them is the host's job), as an ARC
 * record: six int32 words, then the vertices. */
struct ring {
  int32_t id, from_node, to_node, left, right, n;
  double xy[2 * 5];
};
static void square(const struct parcel *p, struct ring *r) {
  const double x = p->x, y = p->y, s = 10;
  const double xy[] = {x, y, x, y + s, x + s, y + s, x + s, y, x, y};
  memset(r, 0, sizeof *r);
  r->id = p->id;
  r->n = 5;
  memcpy(r->xy, xy, sizeof xy);
}

/* The shapefile parcels.shp with its .dbf from the PARCELS table. */
static int shapefile(const char *ws, const char *tavo, int32_t ch) {
  char shp[600], source[600], sub[1] = {' '}, items[42];
  snprintf(shp, sizeof shp, "%s/parcels.shp", ws);
  remove(shp);
  char base[600];
  snprintf(base, sizeof base, "%s/parcels.shx", ws);
  remove(base);
  snprintf(base, sizeof base, "%s/parcels.dbf", ws);
  remove(base);
  snprintf(source, sizeof source, "%s!vek!PARCELS", tavo);
  tavclsC(ch);
  /* The .dbf: every item of the table (type 0: the source is a table
   * path), one record per shape. */
  int32_t type = 0, n = 0, records = 0, st = 0;
  shpdbs2_(source, &type, sub, shp, &n, pad(items, sizeof items, ""), &records, &st,
           strlen(source), sizeof sub, strlen(shp), sizeof items);
  CHECK(st == 0, "shpdbs2_", st);
  int32_t unit = 0, shape = kPolygon;
  shpcre_(&unit, shp, &shape, NULL, NULL, NULL, &st, strlen(shp));
  CHECK(st == 0, "shpcre_", st);
  for (int32_t r = 1; r <= kCount; ++r) {
    struct ring g;
    square(&kParcels[r - 1], &g);
    int32_t part = 1;
    shpputgeo_(&unit, &shape, &part, &g, &st);
    CHECK(st == 0, "shpputgeo_", st);
    shpwrtgeo_(&unit, &st);
    CHECK(st == 0, "shpwrtgeo_", st);
    shpdbsrec_(&r, &st);
    CHECK(st == 0, "shpdbsrec_", st);
  }
  shpcls_(&unit);
  shpdbsend_();

  /* Read back: the shapes' boxes and the .dbf's names. */
  static char names[255 * 16];
  static int32_t fields[255 * 5];
  int32_t mode = kRead, count = 0, nfields = 0;
  double extent[4];
  shpopn_(&unit, shp, &mode, &shape, extent, &nfields, names, fields, &st, strlen(shp), 16);
  CHECK(st == 0 && shape == kPolygon && nfields == 4, "shpopn_", st);
  shpcnt_(&unit, &count);
  CHECK(count == kCount, "shpcnt_", count);
  printf("parcels.shp: %d polygons, extent %g %g %g %g\n", (int)count, extent[0], extent[1],
         extent[2], extent[3]);
  CHECK(extent[0] == 0 && extent[1] == 0 && extent[2] == 30 && extent[3] == 20, "the extent", 0);
  /* The attribute record: the fields one after the other from byte 1. */
  int32_t reclen = 0;
  for (int32_t k = 0; k < nfields; ++k) {
    fields[5 * k] = 1 + reclen;
    reclen += fields[5 * k + 1];
  }
  char record[256];
  for (int32_t r = 1; r <= count; ++r) {
    double box[4];
    int32_t pieces = 0, recno = r;
    shpseek_(&unit, &recno, box, &pieces, &st);
    CHECK(st == 0 && pieces == 1, "shpseek_", st);
    shpgetatt_(&unit, &shape, fields, &reclen, record, &st);
    CHECK(st == 0, "shpgetatt_", st);
    double id = 0;
    char name[321];
    double number = 0;
    tavdecC(record, reclen, &fields[10], &number, name);
    tavdecC(record, reclen, &fields[0], &id, NULL);
    const struct parcel *p = &kParcels[r - 1];
    CHECK(id == p->id && strcmp(name, p->name) == 0 && box[0] == p->x && box[1] == p->y,
          "a shape and its attributes", r);
  }
  printf("parcels.dbf: fields %.16s %.16s %.16s %.16s, values as written\n", names, names + 16,
         names + 32, names + 48);
  shpcls_(&unit);
  return 0;
}

int main(int argc, char **argv) {
  const char *ws = argc > 1 ? argv[1] : "second-host-ws";
  char cover[512], tavo[512];
  snprintf(cover, sizeof cover, "%s/land", ws);
  snprintf(tavo, sizeof tavo, "%s/tavo", ws);
  mkdir(ws, 0777);
  mkdir(cover, 0777);

  if (featinitC() != 1) return fail("featinitC", 0);
  if (qxdbi_sqlite_register() != 1) return fail("qxdbi_sqlite_register", 0);
  int32_t st = 0;
  creift_(cover, &st, strlen(cover));
  if (st != 0) return fail("creift_", st);
  /* A workspace left by an earlier run: its tables go first. */
  taversC("PARCELS", tavo, "vek", 0);
  taversC("SORTED", tavo, "vek", 0);

  struct items it;
  int32_t ch = 0;
  int rc = define_parcels(tavo, &ch, &it);
  if (rc == 0) rc = select_records(ch);
  if (rc == 0) rc = index_and_search(&ch, tavo, &it);
  if (rc == 0) rc = sort_records(ch, tavo, &it);
  if (rc == 0) rc = owners_database(ws);
  if (rc == 0) rc = relate(&ch, tavo);
  if (rc == 0) rc = shapefile(ws, tavo, ch);
  featendC();
  if (rc == 0) printf("second_host: every step worked\n");
  return rc;
}
