// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for what `pellory` reads before its window: the bytes are a
// replay file, read back through the real reader from a file of this
// process's own, and, split at zero bytes, the program's arguments.
#include "fuzz_entries.h"

#include "program_args.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace pellory_fuzz {

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "replay_fuzz: invariant broken: %s\n", what);
        std::abort();
    }
}

const std::string& ReplayPath() {
    // In memory where there is such a folder: a file on a disk costs the
    // fuzzer most of its time in the kernel.
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        const std::string dir = tmp != nullptr && *tmp != '\0'    ? tmp
                                : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                                  : "/tmp";
        std::string p = dir + "/pellory-replay-fuzz-" + std::to_string(::getpid()) + ".keys";
        return p;
    }();
    return path;
}

} // namespace

int FuzzReplay(const std::uint8_t* Data, std::size_t Size) {
    const std::string& path = ReplayPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
        Check(static_cast<bool>(out), "the scratch file is written");
    }
    const Games::TReplayFile replay = Games::ReadReplayFile(path);
    // Gone again at once: a fuzzer may be stopped at any input.
    std::remove(path.c_str());
    if (replay.Error.empty()) {
        Check(replay.Keys.size() == Size, "every byte is a frame");
        for (std::size_t i = 0; i < Size; ++i) {
            Check(replay.Keys[i].Byte() == Data[i] && (Data[i] & ~7) == 0,
                  "a frame holds keys only");
        }
    } else {
        Check(replay.Keys.empty(), "a refused file plays nothing");
        Check(replay.Error.rfind(path + ": ", 0) == 0, "the reason names the file");
        bool bad = Size > Games::MaxReplayBytes;
        for (std::size_t i = 0; i < Size && !bad; ++i) {
            bad = (Data[i] & ~7) != 0;
        }
        Check(bad, "only a file with a byte that is not keys is refused");
    }

    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < Size && args.size() < 16; ++i) {
        if (Data[i] == 0) {
            args.emplace_back();
        } else {
            args.back().push_back(static_cast<char>(Data[i]));
        }
    }
    const Games::TProgramArgs parsed = Games::ParseProgramArgs(args);
    using TAction = Games::TProgramArgs::TAction;
    Check((parsed.Action == TAction::UsageError) == !parsed.Error.empty(),
          "a usage error, and only one, says why");
    if (parsed.Action == TAction::Play && parsed.Replay) {
        Check(!parsed.Replay->empty(), "a replay names a file");
    }
    return 0;
}

} // namespace pellory_fuzz
