#include "storage/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gainwise {
namespace {

std::string sizeText(std::size_t bytes) {
    constexpr std::size_t kMiB = std::size_t{1} << 20, kKiB = std::size_t{1} << 10;
    if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    if (bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::string readWholeFile(const std::string& path, std::size_t maxBytes) {
    const auto cannot = [&](int err) { return Error("Cannot read " + path + ": " + std::strerror(err)); };
    const auto tooLarge = [&] { return Error(path + " is larger than " + sizeText(maxBytes) + "; it was not read"); };
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) throw cannot(errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) throw cannot(errno);
    if (S_ISDIR(status.st_mode)) throw cannot(EISDIR);
    if (S_ISREG(status.st_mode) && static_cast<unsigned long long>(status.st_size) > maxBytes) throw tooLarge();
    // Opened without blocking, so that a pipe with no writer yet does not hang the open; reads block.
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0) ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);

    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw cannot(errno);
        if (got == 0) return text;
        if (static_cast<std::size_t>(got) > maxBytes - text.size()) throw tooLarge();
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace gainwise
