// Shared test support: a fresh temporary directory per test and a fixture
// that puts qxbase back into its state at load.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "qxbase/testing.hpp"

namespace qxtest {

// A directory made with mkdtemp, removed with its contents at the end.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qxtest.XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Base fixture: qxbase reset, messages logged but not echoed, a temp dir.
class Test : public ::testing::Test {
 protected:
  void SetUp() override {
    qxb::testing::reset_all();
    qxb::testing::echo_messages(false);
  }
  void TearDown() override { qxb::testing::reset_all(); }
  TempDir tmp;
};

}  // namespace qxtest
