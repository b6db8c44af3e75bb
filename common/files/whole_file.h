// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a file whole with a bound, and writing one whole: the one place
// where the programs' files are opened. The map loader and saver, the replay
// reader, the level text reader, the map tool's pictures, the drawing layer's
// pictures, the gamepad mappings, the sound settings and the journey's files
// all use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pellory {

/// Which files ReadWholeFile reads.
enum class FileKinds {
    RegularOnly, ///< anything else (pipe, device, socket) is refused
    Any, ///< the game's map loader: a pipe reads what it holds now, a device its first bytes
};

/// What ReadWholeFile found.
struct WholeFile {
    std::vector<std::uint8_t> Bytes; ///< at most Limit + 1 bytes: more than Limit means too long
    int Error = 0;                   ///< errno of a failed open, read or close; 0 when read
    bool NotRegular = false;         ///< refused (FileKinds::RegularOnly), with Error EINVAL
    std::string Kind;                ///< what a refused file is: "a named pipe", "a device", ...
};

/// Reads Path to its end but never more than Limit + 1 bytes, so an endless
/// or huge file costs at most that. Opening never blocks (a named pipe
/// without a writer); a directory is EISDIR.
WholeFile ReadWholeFile(const std::string& Path, std::size_t Limit, FileKinds Kinds);

/// "a named pipe", "a directory", "a character device", ... for a file type.
std::string FileKindName(unsigned Mode);

/// The cause of an errno value in words, without a number: "no such file or
/// directory", "no space left on the device".
std::string ErrnoInWords(int Code);

/// Why WriteWholeFile failed: the errno and a sentence naming the file (or
/// its folder) and the cause.
struct WriteFailure {
    int Code = 0;
    std::string Detail;
};

/// Writes Bytes as the whole content of Path, atomically: a temporary file
/// beside it (`NAME.tmp-PID-N`) is written, synced and renamed over it, so
/// Path is always the old content or the new one. A symbolic link is
/// followed; an existing file keeps its mode (and, for a privileged writer,
/// its owner); a write-protected file is refused. A file that is not a
/// regular one is refused. Temporary files that a killed writer of the same
/// name left (their process is gone) are removed. Returns the failure, or a
/// Code of 0.
/// With Existing::Keep an existing Path (or anything in its place) is not
/// replaced but refused with EEXIST, also when it appears during the write.
enum class Existing { Replace, Keep };
WriteFailure WriteWholeFile(const std::string& Path, std::span<const std::uint8_t> Bytes,
                            Existing IfExists = Existing::Replace);

} // namespace pellory
