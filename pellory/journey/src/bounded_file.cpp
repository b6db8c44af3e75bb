// SPDX-License-Identifier: GPL-3.0-or-later
#include "bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace journey {

namespace {

class Fd {
public:
    explicit Fd(int f) : fd_(f) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int Close() {
        const int f = fd_;
        fd_ = -1;
        return ::close(f) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

} // namespace

BoundedRead ReadBoundedFile(const std::filesystem::path& Path, std::size_t Limit) {
    BoundedRead r;
    const auto fail = [&r](const std::string& Why) {
        r.Bytes.clear();
        r.Error = Why;
        return r;
    };
    // Not blocking: a named pipe must not hold the game.
    Fd fd(::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        return fail(std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        return fail(std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode)) {
        return fail(S_ISDIR(st.st_mode) ? "is a directory" : "not a regular file");
    }
    // One byte past the limit, so a file that grows meanwhile is caught too.
    r.Bytes.resize(Limit + 1);
    std::size_t got = 0;
    while (got < r.Bytes.size()) {
        const ssize_t n = ::read(fd.get(), r.Bytes.data() + got, r.Bytes.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return fail(std::strerror(errno));
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got > Limit) {
        return fail("larger than " + std::to_string(Limit) + " bytes");
    }
    r.Bytes.resize(got);
    return r;
}

void WriteFileAtomically(const std::filesystem::path& Path, std::span<const std::uint8_t> Bytes) {
    const auto fail = [&Path](const std::string& Why) {
        throw std::runtime_error(Path.string() + ": " + Why);
    };
    std::string temp = Path.string() + ".XXXXXX";
    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0) {
        fail(std::string("cannot write beside it: ") + std::strerror(errno));
    }
    const auto failAndRemove = [&](int Err) {
        ::unlink(temp.c_str());
        fail(std::strerror(Err));
    };
    std::size_t done = 0;
    while (done < Bytes.size()) {
        const ssize_t n = ::write(fd.get(), Bytes.data() + done, Bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            failAndRemove(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    // mkstemp makes the file 0600; a description or progress file is an
    // ordinary file of its owner's.
    ::fchmod(fd.get(), 0644);
    if (::fsync(fd.get()) != 0) {
        failAndRemove(errno);
    }
    if (const int err = fd.Close(); err != 0) {
        failAndRemove(err);
    }
    if (::rename(temp.c_str(), Path.c_str()) != 0) {
        failAndRemove(errno);
    }
}

} // namespace journey
