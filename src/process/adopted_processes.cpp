#include "process/adopted_processes.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

namespace tov {
namespace {

// The adoption in force, for a signal handler to read.
std::atomic<const Adoption*> in_force{nullptr};

// "/proc/self/task/<task>/children" into `path`, with no allocation.
void children_path(const char* task, char (&path)[64]) noexcept {
  constexpr std::string_view start = "/proc/self/task/";
  constexpr std::string_view end = "/children";
  const std::size_t length = ::strnlen(task, sizeof path - start.size() - end.size() - 1);
  char* at = std::copy(start.begin(), start.end(), path);
  at = std::copy(task, task + length, at);
  at = std::copy(end.begin(), end.end(), at);
  *at = '\0';
}

// Calls `each` with every child of the process, as its threads' children
// lists give them (CONFIG_PROC_CHILDREN); nothing when /proc cannot say. A
// child made or reaped meanwhile may be missed. Safe in a signal handler:
// system calls and a frame of fixed size alone.
template <typename Each>
void for_each_child(Each&& each) noexcept {
  const int tasks = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (tasks < 0) return;
  alignas(8) char entries[1024];
  for (;;) {
    const long got = ::syscall(SYS_getdents64, tasks, entries, sizeof entries);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      const auto* const entry = reinterpret_cast<const struct dirent64*>(entries + at);
      at += entry->d_reclen;
      if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
      char path[64];
      children_path(entry->d_name, path);
      const int list = ::open(path, O_RDONLY | O_CLOEXEC);
      if (list < 0) continue;
      pid_t pid = 0;
      char text[512];
      for (ssize_t read = 0; (read = ::read(list, text, sizeof text)) > 0;) {
        for (const char digit : std::string_view(text, static_cast<std::size_t>(read))) {
          if (digit >= '0' && digit <= '9') {
            pid = pid * 10 + (digit - '0');
          } else if (pid > 0) {
            each(std::exchange(pid, 0));
          }
        }
      }
      if (pid > 0) each(pid);
      ::close(list);
    }
  }
  ::close(tasks);
}

}  // namespace

Adoption::Adoption() {
  ::prctl(PR_GET_CHILD_SUBREAPER, &was_subreaper_, 0, 0, 0);
  ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
  for_each_child([this](pid_t pid) { own_.push_back(pid); });
  std::sort(own_.begin(), own_.end());
  in_force.store(this);
}

Adoption::~Adoption() {
  end_adopted_processes();
  in_force.store(nullptr);
  ::prctl(PR_SET_CHILD_SUBREAPER, was_subreaper_, 0, 0, 0);
}

bool Adoption::owns(pid_t pid) const noexcept {
  return std::binary_search(own_.begin(), own_.end(), pid);
}

void Adoption::reap_ended(const std::function<bool(pid_t)>& keep) const {
  for_each_child([&](pid_t pid) {
    if (owns(pid) || keep(pid)) return;
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG);
  });
}

void end_adopted_processes() noexcept {
  const Adoption* const adoption = in_force.load();
  if (adoption == nullptr) return;
  // Each round kills the children found and reaps them, by which time what
  // they left has come back to be found in the next.
  for (bool found = true; found;) {
    found = false;
    for_each_child([&](pid_t pid) {
      if (adoption->owns(pid)) return;
      // A group numbered as a child of ours that is not yet reaped can only
      // be the one it made.
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      pid_t reaped = 0;
      while ((reaped = ::waitpid(pid, nullptr, 0)) < 0 && errno == EINTR) {
      }
      found = found || reaped == pid;
    });
  }
}

}  // namespace tov
