// Pellory: the platformer's start. Everything else lives in pellory_game.
#include "games.h"

#include <cstdio>
#include <exception>

int main() {
    try {
        dx::TApplication Application;
        Application.Title = "Pellory";
        Application.CreateForm<Games::TForm1>(&Games::Form1);
        Application.Run();
    } catch (const std::exception& e) {
        // Only the start of the video system can fail outside the error box.
        std::fprintf(stderr, "Pellory: %s\n", e.what());
        return 1;
    }
    return 0;
}
