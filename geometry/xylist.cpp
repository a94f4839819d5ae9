// The fixed-capacity point list XY_List: list operations, signed area,
// point-in-polygon test and clipping to a rectangle, all in 4-byte floats.
//
// State: none; the list is the caller's record.  Limit: 500 points
// (XY_LIST_CAPACITY), fixed by the record itself.  A request that would take
// the list past it is ignored without report (XY_Insert, XY_Insert_After,
// XY_Append).  The routines read the count through used(), which keeps it
// within 0 .. 500, so a count the routines never write (negative, or above
// the capacity) cannot make them index outside the record.
#include <algorithm>
#include <cmath>
#include <utility>

#include "frame/entry.hpp"
#include "geometry/clip_polygon.hpp"
#include "geometry/ops_internal.hpp"
#include "qxfeat/geometry.h"

namespace {

constexpr int32_t kCapacity = XY_LIST_CAPACITY;  // points per list
// XY_Insert drops a point this close to the last one in both coordinates.
constexpr double kRepeatedPoint = 1e-6;
// XY_ClipBox's stand-in for infinity in the edge parameters.
constexpr float kClipInfinity = 2147483648.0f;

int32_t used(const XY_List &list) {
  return std::clamp(list.count, int32_t{0}, kCapacity);
}

void insert(XY_List &list, float x, float y) {
  const int32_t n = used(list);
  if (n > 0) {
    if (n >= kCapacity) return;
    const float ex = x - list.x[n - 1], ey = y - list.y[n - 1];
    if (std::fabs(ex) < kRepeatedPoint && std::fabs(ey) < kRepeatedPoint) return;
  }
  list.x[n] = x;
  list.y[n] = y;
  list.count = n + 1;
}

}  // namespace

void XY_Init(XY_List *list) {
  qxf::entry([&] { list->count = 0; });
}

void XY_Insert(XY_List *list, float x, float y) {
  qxf::entry([&] { insert(*list, x, y); });
}

void XY_Insert_After(XY_List *list, int32_t index, float x, float y) {
  qxf::entry([&] {
    const int32_t n = used(*list);
    if (n >= kCapacity || index >= n || index < -1) return;
    std::copy_backward(list->x + index + 1, list->x + n, list->x + n + 1);
    std::copy_backward(list->y + index + 1, list->y + n, list->y + n + 1);
    list->x[index + 1] = x;
    list->y[index + 1] = y;
    list->count = n + 1;
  });
}

void XY_Append(XY_List *dst, const XY_List *src) {
  qxf::entry([&] {
    const int32_t nd = used(*dst), ns = used(*src);
    if (nd + ns >= kCapacity) return;
    std::copy_n(src->x, ns, dst->x + nd);
    std::copy_n(src->y, ns, dst->y + nd);
    dst->count = nd + ns;
  });
}

void XY_Reverse(XY_List *list) {
  qxf::entry([&] {
    const int32_t n = used(*list);
    std::reverse(list->x, list->x + n);
    std::reverse(list->y, list->y + n);
  });
}

void XY_Pop(XY_List *list, float *x, float *y) {
  qxf::entry([&] {
    const int32_t n = used(*list);
    if (n < 1) return;
    *x = list->x[n - 1];
    *y = list->y[n - 1];
    list->count = n - 1;
  });
}

void XY_Copy(const XY_List *src, XY_List *dst) {
  qxf::entry([&] {
    const int32_t n = used(*src);
    if (src == dst) {
      dst->count = n;
      return;
    }
    std::copy_n(src->x, n, dst->x);
    std::copy_n(src->y, n, dst->y);
    dst->count = n;
  });
}

void XY_Translate(XY_List *list, float dx, float dy) {
  qxf::entry([&] {
    const int32_t n = used(*list);
    for (int32_t i = 0; i < n; ++i) {
      list->x[i] += dx;
      list->y[i] += dy;
    }
  });
}

int32_t XY_PtInside(const XY_List *list, float x, float y) {
  return qxf::entry(int32_t{0}, [&] {
    const int32_t n = used(*list);
    bool inside = false;
    for (int32_t i = 1; i < n; ++i) {
      if (qxf::ops::ray_crosses(list->x[i - 1], list->y[i - 1], list->x[i], list->y[i], x, y)) {
        inside = !inside;
      }
    }
    return inside ? int32_t{1} : int32_t{0};
  });
}

void XY_Area(const XY_List *list, float *area) {
  qxf::entry([&] {
    const int32_t n = used(*list);
    float sum = 0.0f;
    for (int32_t i = 1; i < n; ++i) {
      sum += (list->x[i - 1] - list->x[i]) * (list->y[i - 1] + list->y[i]);
    }
    *area = sum / 2.0f;
  });
}

void XY_ClipBox(const XY_List *src, const float *box, XY_List *dst) {
  qxf::entry([&] {
    XY_List copy;
    if (src == dst) {
      copy = *src;
      src = &copy;
    }
    dst->count = 0;
    const std::size_t n = static_cast<std::size_t>(used(*src));
    const qxf::ops::ClipBox<float> b{box[0], box[1], box[0] + box[2], box[1] + box[3]};
    qxf::ops::liang_barsky<float>({src->x, n}, {src->y, n}, b, kClipInfinity,
                                  [&](float px, float py) { insert(*dst, px, py); });
  });
}
