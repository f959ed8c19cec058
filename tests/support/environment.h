#pragma once
// Setting and clearing environment variables of the test process, on either platform.

#include <string>

namespace test_support {

void SetEnv(const std::string& name, const std::string& value);
void UnsetEnv(const std::string& name);

}  // namespace test_support
