// SPDX-License-Identifier: GPL-3.0-or-later
// The journey's files in its own words, over the programs' one reader and
// writer of whole files.
#include "bounded_file.h"

#include "whole_file.h"

#include <cstring>
#include <stdexcept>

namespace journey {

BoundedRead ReadBoundedFile(const std::filesystem::path& Path, std::size_t Limit) {
    BoundedRead r;
    const pellory::WholeFile file =
        pellory::ReadWholeFile(Path.string(), Limit, pellory::FileKinds::RegularOnly);
    if (!file.Kind.empty()) {
        r.Error = "it is " + file.Kind + ", not a regular file";
    } else if (file.Error != 0) {
        r.Error = std::strerror(file.Error);
    } else if (file.Bytes.size() > Limit) {
        r.Error = "larger than " + std::to_string(Limit) + " bytes";
    } else {
        r.Bytes = file.Bytes;
    }
    return r;
}

void WriteFileAtomically(const std::filesystem::path& Path, std::span<const std::uint8_t> Bytes) {
    const pellory::WriteFailure failure = pellory::WriteWholeFile(Path.string(), Bytes);
    if (failure.Code != 0) {
        throw std::runtime_error(failure.Detail);
    }
}

} // namespace journey
