// Records and growable arrays of the centerline generator.
//
// Lines, trapezoids, nodes and cut-edge end records travel from stage to
// stage in arrays of pointers that grow by fixed steps (200 lines or
// trapezoids, 10 nodes, 20 end records, 2 node pairs, 4 vertices), so that
// appending one item at a time stays cheap.  New line slots are pre-filled
// with zeroed records so that a stage can append vertices to slot `count`
// without allocating the record itself.  wrNxtA and WrNxtV are the host's
// forms of the line-array and vertex growth; the host builds centr_l's input
// with them.
//
// State: none, apart from the failure seam of the heap that the tests use to
// run the generator out of memory.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "centerline/cln.hpp"
#include "frame/entry.hpp"

namespace qxf::cln {

namespace {
long g_fail_after = -1;  // allocations left before one fails; -1: never
bool g_sticky = false;   // once failing, keep failing
long g_allocations = 0;  // successful allocations since the seam was set

bool heap_refuses() {
  if (g_fail_after < 0) return false;
  if (g_fail_after == 0) {
    if (!g_sticky) g_fail_after = -1;
    return true;
  }
  --g_fail_after;
  return false;
}
}  // namespace

void *heap_alloc(std::size_t bytes) {
  if (heap_refuses()) return nullptr;
  void *p = std::malloc(bytes == 0 ? 1 : bytes);
  if (p) ++g_allocations;
  return p;
}

void *heap_resize(void *p, std::size_t bytes) {
  if (heap_refuses()) return nullptr;
  void *q = std::realloc(p, bytes == 0 ? 1 : bytes);
  if (q) ++g_allocations;
  return q;
}

namespace testing {
void fail_heap_after(long ok, bool sticky) {
  g_fail_after = ok;
  g_sticky = sticky;
  g_allocations = 0;
}
long heap_allocations() {
  return g_allocations;
}
}  // namespace testing

// ---- records -----------------------------------------------------------------

ClnLine *new_line() {
  auto *l = static_cast<ClnLine *>(heap_alloc(sizeof(ClnLine)));
  if (l) *l = ClnLine{nullptr, 0, 0, 0, 0};
  return l;
}

void free_line(ClnLine *line) {
  if (!line) return;
  std::free(line->xy);
  std::free(line);
}

void free_lines(ClnLine **lines, int32_t slots) {
  if (!lines) return;
  for (int32_t i = 0; i < slots; ++i) free_line(lines[i]);
  std::free(lines);
}

ClnTrap *new_trap() {
  auto *t = static_cast<ClnTrap *>(heap_alloc(sizeof(ClnTrap)));
  if (!t) return nullptr;
  std::memset(t, 0, sizeof *t);
  t->midline = new_line();
  if (!t->midline) {
    std::free(t);
    return nullptr;
  }
  return t;
}

void free_trap(ClnTrap *trap) {
  if (!trap) return;
  free_line(trap->midline);
  std::free(trap);
}

void free_node(ClnNode *node) {
  if (!node) return;
  std::free(node->pairs);
  std::free(node);
}

int32_t give_storage(ClnLine *line, int32_t vertices) {
  auto *xy = static_cast<double *>(heap_alloc(sizeof(double) * 2 * std::max(vertices, 1)));
  if (!xy) return -1;
  std::free(line->xy);
  line->xy = xy;
  line->capacity = vertices;
  line->n = 0;
  return 0;
}

ClnLine *copy_part(const ClnLine *src, int32_t first, int32_t count) {
  ClnLine *l = new_line();
  if (!l) return nullptr;
  if (count > 0) {
    if (give_storage(l, count) != 0) {
      free_line(l);
      return nullptr;
    }
    std::memcpy(l->xy, src->xy + 2 * first, sizeof(double) * 2 * count);
    l->n = count;
  }
  l->id_a = src->id_a;
  l->id_b = src->id_b;
  return l;
}

// ---- growth routines ------------------------------------------------------------

namespace {

// Grows an array of record pointers from `*capacity` slots by `step` slots
// at a time until slot k exists, each new slot holding a record from
// `make`.  Memory running out keeps the slots filled so far, counted.
template <class Rec, class Make>
int32_t grow_slots(Rec ***array, int32_t *capacity, int32_t k, int32_t step, Make make) {
  if (k < 0 || *capacity < 0) return -1;
  Rec **a = *capacity == 0 ? nullptr : *array;
  int32_t cap = *capacity;
  if (cap > k) return 0;
  const int32_t target = (k / step + 1) * step;
  auto *grown = static_cast<Rec **>(heap_resize(a, sizeof(Rec *) * target));
  if (!grown) return -1;
  a = grown;
  int32_t status = 0;
  for (; cap < target; ++cap) {
    a[cap] = make();
    if (!a[cap]) {
      status = -1;
      break;
    }
  }
  *array = a;
  *capacity = cap;
  return status;
}

ClnNode *new_node() {
  auto *node = static_cast<ClnNode *>(heap_alloc(sizeof(ClnNode)));
  if (node) *node = ClnNode{0, nullptr};
  return node;
}

}  // namespace

int32_t cln_grow_lines(ClnLine ***array, int32_t *capacity, int32_t k) {
  return grow_slots(array, capacity, k, kLineStep, new_line);
}

int32_t cln_grow_traps(ClnTrap ***array, int32_t *capacity, int32_t k) {
  return grow_slots(array, capacity, k, kTrapStep, new_trap);
}

int32_t cln_grow_traps_one(ClnTrap ***array, int32_t *capacity, int32_t k) {
  return grow_slots(array, capacity, k, 1, new_trap);
}

int32_t cln_grow_nodes(ClnNode ***array, int32_t k) {
  int32_t cap = round_up(std::max(k, 0), kNodeStep);
  return grow_slots(array, &cap, k, kNodeStep, new_node);
}

int32_t cln_add_cut_end(ClnCutEnd ***array, const ClnCutEnd *e, int32_t *count) {
  int32_t cap = round_up(*count, kCutEndStep);
  const int32_t status = grow_slots(array, &cap, *count, kCutEndStep, [] {
    return static_cast<ClnCutEnd *>(heap_alloc(sizeof(ClnCutEnd)));
  });
  if (status != 0 && cap <= *count) return -1;
  ClnCutEnd *r = (*array)[*count];
  r->line = e->line;
  r->end = e->end;
  r->xs = r->x = e->xs;
  r->ys = r->y = e->ys;
  ++*count;
  return 0;
}

int32_t cln_add_node_pair(ClnNode *node, const int32_t pair[2]) {
  if (node->count == 0 || (node->count % kPairStep == 0)) {
    const int32_t room = node->count + kPairStep;
    auto *p = static_cast<int32_t *>(
        heap_resize(node->count == 0 ? nullptr : node->pairs, sizeof(int32_t) * 2 * room));
    if (!p) return -1;
    if (node->count == 0) std::free(node->pairs);
    node->pairs = p;
  }
  node->pairs[2 * node->count] = pair[0];
  node->pairs[2 * node->count + 1] = pair[1];
  ++node->count;
  return 0;
}

int32_t cln_add_vertex(ClnLine *line, const double xy[2]) {
  if (!line || line->n < 0 || line->capacity < 0 || line->n > line->capacity ||
      (line->capacity > 0 && !line->xy))
    return -1;
  if (line->capacity == 0 || line->n == line->capacity) {
    const int32_t room = line->capacity + kVertexStep;
    auto *p = static_cast<double *>(
        heap_resize(line->capacity == 0 ? nullptr : line->xy, sizeof(double) * 2 * room));
    if (!p) return -1;
    line->xy = p;
    line->capacity = room;
  }
  line->xy[2 * line->n] = xy[0];
  line->xy[2 * line->n + 1] = xy[1];
  ++line->n;
  return 0;
}

// ---- owners ---------------------------------------------------------------------
//
// The owners grow by the same steps but leave the new slots null and make a
// record only when a slot is used: inside the generator most arrays hold a
// handful of lines, and a step of 200 pre-made records per array would cost
// more than the sweep itself.  Arrays handed to the host never show the
// difference (their spare slots are null either way).

namespace {
template <class Rec>
int32_t grow_empty_slots(Rec **&v, int32_t &cap, int32_t step) {
  auto *grown = static_cast<Rec **>(heap_resize(v, sizeof(Rec *) * (cap + step)));
  if (!grown) return -1;
  std::fill(grown + cap, grown + cap + step, nullptr);
  v = grown;
  cap += step;
  return 0;
}
}  // namespace

LineArray::LineArray(LineArray &&o) noexcept : v(o.v), n(o.n), cap(o.cap) {
  o.v = nullptr, o.n = o.cap = 0;
}
LineArray &LineArray::operator=(LineArray &&o) noexcept {
  if (this != &o) {
    clear();
    v = o.v, n = o.n, cap = o.cap;
    o.v = nullptr, o.n = o.cap = 0;
  }
  return *this;
}

ClnLine *LineArray::append() {
  if (n >= cap && grow_empty_slots(v, cap, kLineStep) != 0) return nullptr;
  if (!v[n] && !(v[n] = new_line())) return nullptr;
  return v[n++];
}

int32_t LineArray::push(ClnLine *rec) {
  if (n >= cap && grow_empty_slots(v, cap, kLineStep) != 0) return -1;
  free_line(v[n]);
  v[n++] = rec;
  return 0;
}

void LineArray::close_up() {
  int32_t m = 0;
  for (int32_t i = 0; i < n; ++i)
    if (v[i]) std::swap(v[m++], v[i]);
  n = m;
}

void LineArray::clear() {
  free_lines(v, cap);
  v = nullptr, n = cap = 0;
}

ClnLine **LineArray::release(int32_t *count) {
  for (int32_t i = n; i < cap; ++i) {
    free_line(v[i]);
    v[i] = nullptr;
  }
  ClnLine **out = v;
  *count = n;
  v = nullptr, n = cap = 0;
  return out;
}

LineArray LineArray::adopt(ClnLine **v, int32_t count, int32_t slots) {
  LineArray a;
  a.v = v, a.n = count, a.cap = slots;
  return a;
}

TrapArray::TrapArray(TrapArray &&o) noexcept : v(o.v), n(o.n), cap(o.cap) {
  o.v = nullptr, o.n = o.cap = 0;
}
TrapArray &TrapArray::operator=(TrapArray &&o) noexcept {
  if (this != &o) {
    clear();
    v = o.v, n = o.n, cap = o.cap;
    o.v = nullptr, o.n = o.cap = 0;
  }
  return *this;
}

ClnTrap *TrapArray::append() {
  if (n >= cap && grow_empty_slots(v, cap, kTrapStep) != 0) return nullptr;
  if (!v[n] && !(v[n] = new_trap())) return nullptr;
  return v[n++];
}

int32_t TrapArray::push(ClnTrap *rec) {
  if (n >= cap && grow_empty_slots(v, cap, kTrapStep) != 0) return -1;
  free_trap(v[n]);
  v[n++] = rec;
  return 0;
}

void TrapArray::close_up() {
  int32_t m = 0;
  for (int32_t i = 0; i < n; ++i)
    if (v[i]) std::swap(v[m++], v[i]);
  n = m;
}

void TrapArray::clear() {
  if (v) {
    for (int32_t i = 0; i < cap; ++i) free_trap(v[i]);
    std::free(v);
  }
  v = nullptr, n = cap = 0;
}

NodeArray::NodeArray(NodeArray &&o) noexcept : v(o.v), n(o.n), cap(o.cap) {
  o.v = nullptr, o.n = o.cap = 0;
}
NodeArray &NodeArray::operator=(NodeArray &&o) noexcept {
  if (this != &o) {
    clear();
    v = o.v, n = o.n, cap = o.cap;
    o.v = nullptr, o.n = o.cap = 0;
  }
  return *this;
}

ClnNode *NodeArray::append() {
  if (n >= cap) {
    ClnNode **a = v;
    int32_t c = cap;
    const int32_t status = grow_slots(&a, &c, n, kNodeStep, new_node);
    v = a, cap = c;
    if (status != 0 && cap <= n) return nullptr;
  }
  if (!v[n] && !(v[n] = new_node())) return nullptr;
  return v[n++];
}

void NodeArray::clear() {
  if (v) {
    for (int32_t i = 0; i < cap; ++i) free_node(v[i]);
    std::free(v);
  }
  v = nullptr, n = cap = 0;
}

}  // namespace qxf::cln

// ---- exported forms ----------------------------------------------------------------

int32_t wrNxtA(ClnLine ***array, int32_t *capacity, int32_t k) {
  return qxf::entry(int32_t{-1}, [&] {
    if (!array || !capacity) return int32_t{-1};
    return qxf::cln::cln_grow_lines(array, capacity, k);
  });
}

int32_t WrNxtV(ClnLine *line, const double xy[2]) {
  return qxf::entry(int32_t{-1}, [&] {
    if (!xy) return int32_t{-1};
    return qxf::cln::cln_add_vertex(line, xy);
  });
}
