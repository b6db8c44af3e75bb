// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one of the fuzz entries without libFuzzer over the given inputs (the
// committed seeds, or a finding to replay), for the test build.
//
//   fuzz_seeds ENTRY FILE...     ENTRY: level_text, replay, leveldoc_edits or
//                                gamepad_mappings
#include "fuzz_entries.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    struct Entry {
        const char* Name;
        int (*Run)(const std::uint8_t*, std::size_t);
    };
    const Entry entries[] = {{"level_text", pellory_fuzz::FuzzLevelText},
                             {"replay", pellory_fuzz::FuzzReplay},
                             {"leveldoc_edits", pellory_fuzz::FuzzLeveldocEdits},
                             {"gamepad_mappings", pellory_fuzz::FuzzGamepadMappings}};
    const Entry* entry = nullptr;
    for (const Entry& e : entries) {
        if (argc >= 2 && std::strcmp(argv[1], e.Name) == 0) {
            entry = &e;
        }
    }
    if (entry == nullptr || argc < 3) {
        std::fprintf(
            stderr,
            "usage: fuzz_seeds level_text|replay|leveldoc_edits|gamepad_mappings FILE...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "fuzz_seeds: cannot read %s\n", argv[i]);
            return 1;
        }
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        entry->Run(bytes.data(), bytes.size());
    }
    std::printf("%s: %d inputs\n", entry->Name, argc - 2);
    return 0;
}
