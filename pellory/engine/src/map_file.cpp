// SPDX-License-Identifier: GPL-3.0-or-later
// The map file: 28-byte little-endian records, one per line, no header.
#include "engine.h"
#include "whole_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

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

} // namespace

CInOutError::CInOutError(int Code)
    : std::runtime_error(MessageFor(Code)), ErrorCode(Code), Detail(pellory::ErrnoInWords(Code)) {}

CInOutError::CInOutError(int Code, std::string InWords)
    : std::runtime_error(MessageFor(Code)), ErrorCode(Code), Detail(std::move(InWords)) {}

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
    // Opening does not block: a named pipe in the map's place would otherwise
    // hold the game until something opened it for writing, before its window
    // ever opened; with no writer it reads as an empty map. One byte more than
    // the table holds tells a 2002nd record apart; a huge file (or an endless
    // device) is never read further than that.
    const pellory::WholeFile file = pellory::ReadWholeFile(
        FileName, static_cast<std::size_t>(LineCapacity) * RecordSize, pellory::FileKinds::Any);
    if (file.Error == EISDIR) {
        throw CInOutError(EISDIR, "cannot read " + FileName + ": it is a folder, not a map");
    }
    if (file.Error != 0 && file.Bytes.empty()) {
        throw CInOutError(file.Error,
                          "cannot read " + FileName + ": " + pellory::ErrnoInWords(file.Error));
    }
    if (file.Error != 0) {
        // The lines read whole before the failure stay in the set.
        LoadFromBytes(
            std::span(file.Bytes.data(), file.Bytes.size() - file.Bytes.size() % RecordSize));
        throw CInOutError(file.Error,
                          "cannot read " + FileName + ": " + pellory::ErrnoInWords(file.Error));
    }
    LoadFromBytes(file.Bytes);
}

void CLines::SaveToFile(const std::string& FileName) {
    const std::vector<std::uint8_t> bytes = SaveToBytes();
    if (const pellory::WriteFailure f = pellory::WriteWholeFile(FileName, bytes); f.Code != 0) {
        throw CInOutError(f.Code, f.Detail);
    }
}
