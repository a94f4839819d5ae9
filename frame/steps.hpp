// The start-up and shut-down steps that featinitC and featendC run and that
// the feature-class families and the engine supply (calls up the ladder that
// doc/architecture.md lists).
//
//   start-up (first featinitC), after qxbase and the call table:
//     annbd_, arcbd_, cntbd_, labbd_, lnkbd_, palbd_, ticbd_
//         each marks the handles 201..260 of its family free
//     tavint_ (slot 65), whose default tavint2_ starts the tabular database
//   shut-down (last featendC), before qxbase ends:
//     tavend_  closes the table channels still open, ends the relational
//              interface
//     tvxend_  the same over the channels of the second access path
#pragma once

#include <cstdint>

#define QXF_STEP extern "C" __attribute__((visibility("default")))

QXF_STEP void annbd_(void);
QXF_STEP void arcbd_(void);
QXF_STEP void cntbd_(void);
QXF_STEP void labbd_(void);
QXF_STEP void lnkbd_(void);
QXF_STEP void palbd_(void);
QXF_STEP void ticbd_(void);
QXF_STEP int32_t tavint2_(void);
QXF_STEP void tavend_(void);
QXF_STEP void tvxend_(void);

#undef QXF_STEP
