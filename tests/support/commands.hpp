// Shell commands for the tests that check files against independent tools:
// run a command and take its output, ask whether a tool is installed, and
// find a python that can import a module.
#pragma once

#include <stdio.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qxtest {

// Runs a shell command; its standard output, and whether it exited with 0.
inline bool run(const std::string &command, std::string &out) {
  out.clear();
  FILE *p = ::popen(command.c_str(), "r");
  if (p == nullptr) return false;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  return ::pclose(p) == 0;
}

// Whether a command of that name is on the PATH.
inline bool have(const std::string &tool) {
  std::string out;
  return run("command -v " + tool + " >/dev/null 2>&1", out);
}

// An interpreter that can import `module`: the system one first (packages
// install there), then whatever python3 the PATH gives; "" when none can.
inline std::string python_with(const std::string &module) {
  for (const char *py : {"/usr/bin/python3", "python3"}) {
    std::string out;
    if (run(std::string(py) + " -c 'import " + module + "' 2>/dev/null", out)) return py;
  }
  return {};
}

// The lines of a command's output, without their line ends.
inline std::vector<std::string> lines_of(const std::string &s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < s.size()) {
    const std::size_t end = s.find('\n', start);
    out.push_back(s.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace qxtest
