// The processes of a program that belong to the running test: those started
// with this test's simulated world (its VELMORA_SIM), so a test never touches
// another test's programs. For programs a test did not start itself (a
// robots manager a program started, a guard the robots manager started).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testenv {

// The ids of the running processes whose program file is named `program`
// and whose environment holds this process's VELMORA_SIM.
std::vector<pid_t> processesOfThisWorld(const std::string& program);

}  // namespace testenv
