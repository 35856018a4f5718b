// File systems of their own for a test: small tmpfs mounts that no other
// process sees, so a test can fill a file system for real. The test process
// enters a user and mount namespace of its own (as `unshare -rm` does, but
// keeping its user id), which the kernel allows only while the process has a
// single thread: enterPrivateMounts() is called from a static initializer,
// before main starts any thread. The programs the test starts inherit the
// namespace and see the same mounts. Where the system forbids user
// namespaces, nothing is mounted and the test takes another way.
#pragma once

#include <cstdint>
#include <filesystem>

namespace testenv {

// Enters the namespace (once; later calls answer as the first did). False
// when the system does not allow it.
bool enterPrivateMounts();

// Mounts a tmpfs of `bytes` on `folder` (made); false when the process has
// no namespace of its own or the mount fails.
bool mountTmpfs(const std::filesystem::path& folder, std::uint64_t bytes);
// Unmounts what mountTmpfs() put on `folder`.
void unmountTmpfs(const std::filesystem::path& folder);

}  // namespace testenv
