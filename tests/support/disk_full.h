#pragma once
// A pretend full disk: while the object lives, every write past the first `bytes` of a file
// fails part way (the process's file-size limit, its signal ignored so that the write
// returns an error instead of ending the process), as it would on a disk that has run out of
// room. For the tests of what a failed write leaves behind without a file system of their
// own (see small_disk.h for a real small one).
#include <csignal>

#include <sys/resource.h>

namespace zirk::testing {

class DiskFull {
public:
    explicit DiskFull(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~DiskFull() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_handler_);
    }
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

private:
    struct rlimit saved_ {};
    void (*old_handler_)(int) = nullptr;
};

}  // namespace zirk::testing
