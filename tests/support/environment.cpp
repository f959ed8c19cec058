/*
 * Passes each change to the C runtime, replacing an existing value; it affects the whole process
 * and outlasts the test that made it.
 */
#include "tests/support/environment.h"

#include <cstdlib>

namespace test_support {

void SetEnv(const std::string& name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name.c_str(), value.c_str());
#else
  ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

void UnsetEnv(const std::string& name) {
#ifdef _WIN32
  _putenv_s(name.c_str(), "");  // an empty value removes the variable
#else
  ::unsetenv(name.c_str());
#endif
}

}  // namespace test_support
