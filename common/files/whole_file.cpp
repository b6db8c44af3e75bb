// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a file whole with a bound, and writing one whole and atomically.
#include "whole_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellory {

namespace {

/// Closes a descriptor on every path out of a scope unless closed before.
class FdGuard {
public:
    explicit FdGuard(int fd) : fd_(fd) {}
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    ~FdGuard() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    /// Close now; returns 0 or the errno of a failed close.
    int Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
    }

private:
    int fd_;
};

int WriteAll(int fd, const std::uint8_t* Data, std::size_t Size) {
    std::size_t done = 0;
    while (done < Size) {
        const ssize_t n = ::write(fd, Data + done, Size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

std::string DirectoryOf(const std::string& Path) {
    const auto slash = Path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : Path.substr(0, slash);
}

std::string BaseName(const std::string& Path) {
    const auto slash = Path.find_last_of('/');
    return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

/// The process id in a temporary file's name "BASE.tmp-PID-N", or 0.
pid_t TempOwner(const std::string& Entry, const std::string& Base) {
    const std::string prefix = Base + ".tmp-";
    if (Entry.size() <= prefix.size() || Entry.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    const char* p = Entry.c_str() + prefix.size();
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(p, &end, 10);
    if (errno != 0 || end == p || *end != '-' || pid <= 0 || static_cast<pid_t>(pid) != pid) {
        return 0;
    }
    const char* n = end + 1;
    if (*n == '\0') {
        return 0;
    }
    for (; *n != '\0'; ++n) {
        if (*n < '0' || *n > '9') {
            return 0;
        }
    }
    return static_cast<pid_t>(pid);
}

/// Removes the temporary files of Target that writers now gone left behind
/// (killed in the middle of a save). A live writer's file stays.
void RemoveStaleTemporaries(const std::string& Target) {
    const std::string dirName = DirectoryOf(Target);
    const std::string base = BaseName(Target);
    DIR* dir = ::opendir(dirName.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = TempOwner(entry->d_name, base);
        if (owner == 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) {
            continue;
        }
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode)) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

} // namespace

std::string FileKindName(unsigned Mode) {
    switch (Mode & S_IFMT) {
    case S_IFREG:
        return "a regular file";
    case S_IFDIR:
        return "a folder";
    case S_IFIFO:
        return "a named pipe";
    case S_IFCHR:
        return "a character device";
    case S_IFBLK:
        return "a block device";
    case S_IFSOCK:
        return "a socket";
    case S_IFLNK:
        return "a symbolic link";
    default:
        return "not a regular file";
    }
}

std::string ErrnoInWords(int Code) {
    switch (Code) {
    case ENOENT:
        return "no such file or folder";
    case ENOTDIR:
        return "a part of the path is not a folder";
    case EISDIR:
        return "it is a folder";
    case ENOSPC:
        return "no space left on the device";
    case ELOOP:
        return "too many levels of symbolic links (a link that points to itself?)";
    case EROFS:
        return "the file system is read-only";
    case EACCES:
    case EPERM:
        return "permission denied";
    default:
        break;
    }
    std::string text = std::strerror(Code);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' &&
        (text.size() < 2 || text[1] < 'A' || text[1] > 'Z')) {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

WholeFile ReadWholeFile(const std::string& Path, std::size_t Limit, FileKinds Kinds) {
    WholeFile r;
    // Not blocking while opening: a named pipe would otherwise hold the
    // program until something opened it for writing.
    FdGuard fd(::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        r.Error = errno;
        return r;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        r.Error = errno;
        return r;
    }
    if (S_ISDIR(st.st_mode)) {
        r.Error = EISDIR;
        r.Kind = FileKindName(st.st_mode);
        return r;
    }
    if (!S_ISREG(st.st_mode) && Kinds == FileKinds::RegularOnly) {
        r.Error = EINVAL;
        r.NotRegular = true;
        r.Kind = FileKindName(st.st_mode);
        return r;
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        r.Error = errno;
        return r;
    }
    // One byte past the limit tells a file that is too long apart, even one
    // that grows meanwhile or never ends.
    const std::size_t want = Limit + 1;
    if (S_ISREG(st.st_mode) && st.st_size >= 0) {
        r.Bytes.reserve(std::min(want, static_cast<std::size_t>(st.st_size) + 1));
    }
    std::uint8_t chunk[65536];
    while (r.Bytes.size() < want) {
        const std::size_t ask = std::min(sizeof chunk, want - r.Bytes.size());
        const ssize_t n = ::read(fd.get(), chunk, ask);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            r.Error = errno; // what was read before stays in Bytes
            return r;
        }
        if (n == 0) {
            break;
        }
        r.Bytes.insert(r.Bytes.end(), chunk, chunk + n);
    }
    r.Error = fd.Close();
    return r;
}

WriteFailure WriteWholeFile(const std::string& Path, std::span<const std::uint8_t> Bytes,
                            Existing IfExists) {
    const auto failure = [&Path](int Code, const std::string& Why = "") {
        return WriteFailure{Code, "cannot write " + Path + ": " +
                                      (Why.empty() ? ErrnoInWords(Code) : Why)};
    };

    // Replace the file a symbolic link points to, not the link.
    std::string target = Path;
    struct stat st {};
    if (::lstat(Path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* resolved = ::realpath(Path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }

    if (IfExists == Existing::Keep && ::lstat(Path.c_str(), &st) == 0) {
        return failure(EEXIST, "it exists already");
    }
    bool exists = false;
    if (::stat(target.c_str(), &st) == 0) {
        exists = true;
        if (S_ISDIR(st.st_mode)) {
            return failure(EISDIR, "it is a folder");
        }
        if (!S_ISREG(st.st_mode)) {
            // A pipe or a device cannot take a whole file atomically (and a
            // pipe with no reader would hold the writer for good).
            return failure(EINVAL, "it is " + FileKindName(st.st_mode) + ", not a regular file");
        }
        // A write-protected file stays protected.
        if (::access(target.c_str(), W_OK) != 0) {
            const int e = errno;
            return failure(e, e == EACCES ? "the file is write-protected" : "");
        }
    } else if (errno != ENOENT) {
        return failure(errno);
    }

    const std::string folder = DirectoryOf(target);
    RemoveStaleTemporaries(target);

    // Write the new content beside the old one and rename it over it: a
    // failure at any point leaves the old file (or none) in place, never a
    // torn one.
    static unsigned counter = 0;
    std::string temp;
    int tempFd = -1;
    for (int attempt = 0; attempt < 100 && tempFd < 0; ++attempt) {
        temp = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        tempFd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (tempFd < 0 && errno != EEXIST) {
            const int e = errno;
            struct stat dirSt {};
            if (e == ENOENT && ::stat(folder.c_str(), &dirSt) != 0) {
                return failure(e, "the folder " + folder + " does not exist");
            }
            if (e == EACCES) {
                return failure(e, "no permission to create files in the folder " + folder);
            }
            return failure(e);
        }
    }
    if (tempFd < 0) {
        return failure(EEXIST, "no free name for a temporary file in " + folder);
    }
    FdGuard fd(tempFd);
    const auto fail = [&](int Code) {
        ::unlink(temp.c_str());
        return failure(Code);
    };
    if (exists) {
        // The new file takes the old one's owner and mode. Only a privileged
        // process may give a file away; for anyone else it becomes theirs.
        if (::fchown(fd.get(), st.st_uid, st.st_gid) != 0 && errno != EPERM) {
            return fail(errno);
        }
        if (::fchmod(fd.get(), st.st_mode & 07777) != 0) {
            return fail(errno);
        }
    }
    if (const int e = WriteAll(fd.get(), Bytes.data(), Bytes.size()); e != 0) {
        return fail(e);
    }
    if (::fsync(fd.get()) != 0) {
        return fail(errno);
    }
    if (const int e = fd.Close(); e != 0) {
        return fail(e);
    }
    if (IfExists == Existing::Keep) {
        // A link is made only where nothing is: a file that appeared
        // meanwhile is kept.
        if (::link(temp.c_str(), target.c_str()) != 0) {
            const int e = errno;
            ::unlink(temp.c_str());
            return failure(e, e == EEXIST ? "it exists already" : "");
        }
        ::unlink(temp.c_str());
    } else if (::rename(temp.c_str(), target.c_str()) != 0) {
        return fail(errno);
    }
    // Make the rename itself durable; the file is complete either way.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

} // namespace pellory
