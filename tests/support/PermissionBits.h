#pragma once
// Root passes permission bits: a file no one may read, a folder no one may write to, stop every
// other user but not root. The tests that need such a file or folder to stop the program hold
// root to the bits instead of running it as another user, which would need its own way to the
// program and to the test's folder: root keeps its identity and loses only the two capabilities
// that pass the bits (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH). A user who is not root is held to
// them already.

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace velto::testing {

namespace permission_bits {

inline constexpr uint32_t kPassing = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

struct Capabilities {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
};

// The calling thread's capabilities (both capabilities sit in the first word).
inline bool Get(Capabilities& caps) { return ::syscall(SYS_capget, &caps.header, caps.data) == 0; }
inline bool Set(Capabilities& caps) { return ::syscall(SYS_capset, &caps.header, caps.data) == 0; }

}  // namespace permission_bits

// Whether the calling thread passes permission bits now.
inline bool PassesPermissionBits() {
  permission_bits::Capabilities caps;
  return permission_bits::Get(caps) && (caps.data[0].effective & permission_bits::kPassing) != 0;
}

// Whether a program this process starts passes the bits: root's capabilities are recomputed at
// exec from the bounding set; a user who is not root gets none.
inline bool ProgramsPassPermissionBits() {
  if (::geteuid() != 0) return false;
  for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
    if (::prctl(PR_CAPBSET_READ, capability, 0, 0, 0) == 1) return true;
  return false;
}

// For a child between fork and exec (system calls only): the program it runs is held to the
// bits, both capabilities gone from the bounding set. False when they cannot go (no CAP_SETPCAP).
inline bool DropPermissionPassingAfterExec() {
  if (::geteuid() != 0) return true;
  for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
    if (::prctl(PR_CAPBSET_READ, capability, 0, 0, 0) == 1 && ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0)
      return false;
  return true;
}

// Whether a program started from here can be held to the bits: always when this process is
// already held, else when a child can give them up (tried in a child, once).
inline bool CanHoldProgramsToPermissionBits() {
  static const bool can = [] {
    if (!ProgramsPassPermissionBits()) return true;
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(DropPermissionPassingAfterExec() ? 0 : 1);
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }();
  return can;
}

// The words that start a shell command's program held to the bits; empty where nothing is to
// be dropped or it cannot be (then CanHoldProgramsToPermissionBits() says which).
inline std::string HeldToPermissionBits() {
  return ProgramsPassPermissionBits() && CanHoldProgramsToPermissionBits()
             ? "setpriv --bounding-set=-dac_override,-dac_read_search "
             : "";
}

// While it lives, the calling thread (only it: capabilities belong to each thread) is held to the
// bits; what it held comes back after.
class PermissionBitsHeld {
 public:
  PermissionBitsHeld() {
    if (!permission_bits::Get(saved_) || !(saved_.data[0].effective & permission_bits::kPassing)) return;
    permission_bits::Capabilities held = saved_;
    held.data[0].effective &= ~permission_bits::kPassing;
    dropped_ = permission_bits::Set(held);
  }
  ~PermissionBitsHeld() {
    if (dropped_) permission_bits::Set(saved_);
  }
  PermissionBitsHeld(const PermissionBitsHeld&) = delete;
  PermissionBitsHeld& operator=(const PermissionBitsHeld&) = delete;

  // False when the thread still passes the bits (they could not be dropped).
  bool Held() const { return dropped_ || !(saved_.data[0].effective & permission_bits::kPassing); }

 private:
  permission_bits::Capabilities saved_;
  bool dropped_ = false;
};

}  // namespace velto::testing
