// Preloaded into a program a test starts: while the file PELMORA_HOLD_SYNC_ARM exists, a flush to the disk
// (fsync, fdatasync) of the file PELMORA_HOLD_SYNC names never returns. It first writes
// PELMORA_HOLD_SYNC_HELD, so that the test knows the program is held in the middle of that write, with the
// file's journal beside it, and may kill it there.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool Held(int fd) {
    const char *path = std::getenv("PELMORA_HOLD_SYNC");
    const char *arm = std::getenv("PELMORA_HOLD_SYNC_ARM");
    if (!path || !*path || !arm || !*arm || ::access(arm, F_OK) != 0)
        return false;
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    return std::strcmp(target, path) == 0;
}

[[noreturn]] void Hold() {
    if (const char *held = std::getenv("PELMORA_HOLD_SYNC_HELD")) {
        const int fd = ::open(held, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    for (;;)
        ::pause();
}

} // namespace

extern "C" {

int fsync(int fd) {
    using Sync = int (*)(int);
    static const Sync real = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fsync"));
    if (Held(fd))
        Hold();
    return real(fd);
}

int fdatasync(int fd) {
    using Sync = int (*)(int);
    static const Sync real = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fdatasync"));
    if (Held(fd))
        Hold();
    return real(fd);
}
}
