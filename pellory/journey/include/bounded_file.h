// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a small file whole, with a bound, and writing one atomically: the
// journey's descriptions and its progress file go through these, which say
// in the journey's words what the programs' one reader and writer
// (whole_file.h) found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace journey {

struct BoundedRead {
    std::vector<std::uint8_t> Bytes;
    std::string Error; ///< empty when Bytes is the whole file
};

/// Reads a regular file of at most Limit bytes. A missing file, a directory,
/// a pipe or device (opened without blocking), a read error or a longer file
/// gives a reason in words instead.
BoundedRead ReadBoundedFile(const std::filesystem::path& Path, std::size_t Limit);

/// Writes Bytes to a temporary file beside Path, flushes it to the disk and
/// renames it over Path, so Path holds the old bytes or the new, never a part.
/// Throws std::runtime_error naming the file and the reason.
void WriteFileAtomically(const std::filesystem::path& Path, std::span<const std::uint8_t> Bytes);

} // namespace journey
