#pragma once
// Checking that an action fails with a given exception class and the program's exact text.

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace velto::test {

template <class E>
void ExpectFailure(const std::function<void()>& action, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no exception, expected " << message;
  } catch (const E& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

}  // namespace velto::test
