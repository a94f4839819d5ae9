// Translation unit of the entry guard (frame/entry.hpp); the guard itself is
// a template used by every exported routine.
#include "frame/entry.hpp"
