// Start-up, shut-down and test-reset hooks of the families of qxbase.
// A family registers its hooks from a static initialiser:
//   static const bool registered = qxb::lifecycle::add("vfile", &start, &end, &reset);
// start runs at baseinitC, end at baseendC (close what is still open, remove
// scratch files), reset at qxb::testing::reset_all (back to the state at load).
#pragma once

namespace qxb::lifecycle {

using Hook = void (*)();

bool add(const char *family, Hook start, Hook end, Hook reset);

void run_start();
void run_end();
void run_reset();

}  // namespace qxb::lifecycle
