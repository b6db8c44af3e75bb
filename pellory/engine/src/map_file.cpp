// SPDX-License-Identifier: GPL-3.0-or-later
// The map file: 28-byte little-endian records, one per line, no header.
#include "engine.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int32_t ReadLE32(const std::uint8_t* p) {
    const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(v); // modular since C++20
}

void WriteLE32(std::uint8_t* p, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

/// The record at the start of Data; bytes past its end read as zero, so a
/// trailing partial record reads as the loader has always read it.
MapRecord ReadRecord(std::span<const std::uint8_t> Data) {
    std::uint8_t padded[CLines::RecordSize] = {};
    const std::uint8_t* r = Data.data();
    if (Data.size() < CLines::RecordSize) {
        std::copy_n(Data.data(), Data.size(), padded);
        r = padded;
    }
    return {ReadLE32(r + 0),  ReadLE32(r + 4),  ReadLE32(r + 8), ReadLE32(r + 12),
            ReadLE32(r + 16), ReadLE32(r + 20), ReadLE32(r + 24)};
}

void WriteRecord(std::uint8_t* p, const MapRecord& R) {
    WriteLE32(p + 0, R.X1);
    WriteLE32(p + 4, R.Y1);
    WriteLE32(p + 8, R.X2);
    WriteLE32(p + 12, R.Y2);
    WriteLE32(p + 16, R.TileX);
    WriteLE32(p + 20, R.TileY);
    WriteLE32(p + 24, R.TileIndex);
}

/// Closes a descriptor on every path out of a scope unless released.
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
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

/// Reads until Buffer is full or the end of the file; returns 0 or an errno.
int ReadAll(int fd, std::uint8_t* Buffer, std::size_t Size, std::size_t& Got) {
    Got = 0;
    while (Got < Size) {
        const ssize_t n = ::read(fd, Buffer + Got, Size - Got);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            break;
        }
        Got += static_cast<std::size_t>(n);
    }
    return 0;
}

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

} // namespace

CInOutError::CInOutError(int Code) : std::runtime_error(MessageFor(Code)), ErrorCode(Code) {}

std::string CInOutError::MessageFor(int Code) {
    switch (Code) {
    case ENOENT:
        return "File not found";
    case EACCES:
    case EPERM:
    case EISDIR: // a directory in the map's place cannot be opened as a file
        return "File access denied";
    default: {
        char text[32];
        std::snprintf(text, sizeof text, "I/O error %d", Code);
        return text;
    }
    }
}

CRangeError::CRangeError() : std::runtime_error("Range check error") {}

void CLines::LoadFromBytes(std::span<const std::uint8_t> Data) {
    Clear();
    // The lines are linked once they are all in: each line's links are those
    // AddLine gives it, in one pass instead of a scan of every line before it.
    // Lines read before an error are linked too, as they were added.
    bool tooMany = false;
    std::vector<MapRecord> records;
    records.reserve(
        std::min<std::size_t>(LineCapacity, (Data.size() + RecordSize - 1) / RecordSize));
    try {
        std::size_t pos = 0;
        for (int32_t record = 0; pos < Data.size(); ++record) {
            if (record > LineCapacity - 1) {
                tooMany = true;
                break;
            }
            const MapRecord r = ReadRecord(Data.subspan(pos));
            pos += RecordSize;

            AppendUnlinked(CPoint{r.X1, r.Y1}, CPoint{r.X2, r.Y2});
            CLine* L = GetLine(LineCount - 1);
            L->TileX = r.TileX;
            L->TileY = r.TileY;
            L->TileIndex = r.TileIndex;
            records.push_back(r); // within the room reserved
        }
    } catch (...) {
        LinkAsAdded(records);
        throw;
    }
    LinkAsAdded(records);
    if (tooMany) {
        throw CRangeError();
    }
}

std::vector<std::uint8_t> CLines::SaveToBytes() const {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(LineCount) * RecordSize);
    std::uint8_t* p = out.data();
    for (int32_t i = 0; i < LineCount; ++i, p += RecordSize) {
        WriteRecord(p, RecordOf(*Lines[static_cast<std::size_t>(i)]));
    }
    return out;
}

MapRecord RecordOf(const CLine& L) {
    return {L.X1, L.Y1, L.X2, L.Y2, L.TileX, L.TileY, L.TileIndex};
}

std::vector<std::uint8_t> EncodeMapRecords(std::span<const MapRecord> Records) {
    std::vector<std::uint8_t> out(Records.size() * CLines::RecordSize);
    std::uint8_t* p = out.data();
    for (const MapRecord& r : Records) {
        WriteRecord(p, r);
        p += CLines::RecordSize;
    }
    return out;
}

std::vector<MapRecord> DecodeMapRecords(std::span<const std::uint8_t> Data) {
    std::vector<MapRecord> out;
    out.reserve((Data.size() + CLines::RecordSize - 1) / CLines::RecordSize);
    for (std::size_t pos = 0; pos < Data.size(); pos += CLines::RecordSize) {
        out.push_back(ReadRecord(Data.subspan(pos)));
    }
    return out;
}

void CLines::LoadFromFile(const std::string& FileName) {
    // Cleared before opening: a map that cannot be opened leaves the set empty.
    Clear();
    // Read-only: loading never needs to write, so a write-protected map loads.
    // Not blocking while opening: a named pipe in the map's place would
    // otherwise hold the game until something opened it for writing, before its
    // window ever opened. With no writer it reads as an empty map.
    FdGuard fd(::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        throw CInOutError(errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        throw CInOutError(errno);
    }
    if (S_ISDIR(st.st_mode)) {
        throw CInOutError(EISDIR);
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        throw CInOutError(errno);
    }
    // One byte more than the table holds tells a 2002nd record apart; a huge
    // file (or an endless device) is never read further than that.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(LineCapacity) * RecordSize + 1);
    std::size_t got = 0;
    const int readError = ReadAll(fd.get(), buffer.data(), buffer.size(), got);
    const int closeError = fd.Close();
    if (readError != 0) {
        // The lines read whole before the failure stay in the set.
        LoadFromBytes(std::span(buffer.data(), got - got % RecordSize));
        throw CInOutError(readError);
    }
    LoadFromBytes(std::span(buffer.data(), got));
    if (closeError != 0 && closeError != EINTR) {
        throw CInOutError(closeError);
    }
}

void CLines::SaveToFile(const std::string& FileName) {
    const std::vector<std::uint8_t> bytes = SaveToBytes();

    // Replace the file a symbolic link points to, not the link.
    std::string target = FileName;
    struct stat st {};
    if (::lstat(FileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* resolved = ::realpath(FileName.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }

    bool exists = false;
    if (::stat(target.c_str(), &st) == 0) {
        exists = true;
        if (S_ISDIR(st.st_mode)) {
            throw CInOutError(EISDIR);
        }
        if (!S_ISREG(st.st_mode)) {
            // A device or pipe is written in place, as it cannot be renamed over.
            FdGuard fd(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
            if (fd.get() < 0) {
                throw CInOutError(errno);
            }
            if (const int e = WriteAll(fd.get(), bytes.data(), bytes.size()); e != 0) {
                throw CInOutError(e);
            }
            if (const int e = fd.Close(); e != 0) {
                throw CInOutError(e);
            }
            return;
        }
        // A write-protected map stays protected, as it was when the map was
        // rewritten in place.
        if (::access(target.c_str(), W_OK) != 0) {
            throw CInOutError(errno);
        }
    } else if (errno != ENOENT) {
        throw CInOutError(errno);
    }

    // Write the new map beside the old one and rename it over it: a failure at
    // any point leaves the old map (or no map) in place, never a torn one.
    static unsigned counter = 0;
    std::string temp;
    int tempFd = -1;
    for (int attempt = 0; attempt < 100 && tempFd < 0; ++attempt) {
        temp = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        tempFd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (tempFd < 0 && errno != EEXIST) {
            throw CInOutError(errno);
        }
    }
    if (tempFd < 0) {
        throw CInOutError(EEXIST);
    }
    FdGuard fd(tempFd);
    const auto fail = [&temp](int Code) {
        ::unlink(temp.c_str());
        throw CInOutError(Code);
    };
    if (exists) {
        // The new map takes the old one's owner and mode. Only a privileged
        // process may give a file away; for anyone else the map becomes theirs.
        if (::fchown(fd.get(), st.st_uid, st.st_gid) != 0 && errno != EPERM) {
            fail(errno);
        }
        if (::fchmod(fd.get(), st.st_mode & 07777) != 0) {
            fail(errno);
        }
    }
    if (const int e = WriteAll(fd.get(), bytes.data(), bytes.size()); e != 0) {
        fail(e);
    }
    if (::fsync(fd.get()) != 0) {
        fail(errno);
    }
    if (const int e = fd.Close(); e != 0) {
        fail(e);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        fail(errno);
    }
    // Make the rename itself durable; the map is complete either way.
    const int dirFd = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}
