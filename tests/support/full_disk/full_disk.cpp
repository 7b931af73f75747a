// Preloaded into a test process: while PELMORA_FULL_DISK holds a path prefix ("/tmp/x/" for a folder,
// "/tmp/x/.L1.ASC" for the files whose names start so), every write to a file whose path starts with it
// fails as on a full disk (ENOSPC), so that the program's writers can be tried on any machine. With
// PELMORA_FULL_DISK_LATE set the disk fills up later, as with delayed allocation: the writes seem to
// succeed but keep nothing, and fsync says ENOSPC.
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

bool OnFullDisk(int fd) {
    const char *prefix = std::getenv("PELMORA_FULL_DISK");
    if (!prefix || !*prefix)
        return false;
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    return std::strncmp(target, prefix, std::strlen(prefix)) == 0;
}

} // namespace

extern "C" {

// Present when the library is loaded; the tests look for it.
int pelmora_full_disk_loaded() {
    return 1;
}

ssize_t write(int fd, const void *data, size_t count) {
    using Write = ssize_t (*)(int, const void *, size_t);
    static const Write real = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
    if (count > 0 && OnFullDisk(fd)) {
        if (std::getenv("PELMORA_FULL_DISK_LATE"))
            return ssize_t(count);
        errno = ENOSPC;
        return -1;
    }
    return real(fd, data, count);
}

int fsync(int fd) {
    using Sync = int (*)(int);
    static const Sync real = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fsync"));
    if (std::getenv("PELMORA_FULL_DISK_LATE") && OnFullDisk(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd);
}

int fdatasync(int fd) {
    using Sync = int (*)(int);
    static const Sync real = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fdatasync"));
    if (std::getenv("PELMORA_FULL_DISK_LATE") && OnFullDisk(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd);
}
}
