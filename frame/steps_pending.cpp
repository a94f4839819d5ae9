// Placeholders of the start-up and shut-down steps of frame/steps.hpp whose
// owners are not part of the library yet.  Each is a weak definition that
// does nothing: the real routine, defined by its family, takes its place at
// link time.  A placeholder that has been replaced everywhere can go.
#include "frame/steps.hpp"

#define QXF_PENDING extern "C" __attribute__((weak, visibility("default")))

