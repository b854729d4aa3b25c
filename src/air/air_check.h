#pragma once
// What is worth a warning in an AIR file: nothing here stops it from opening or saving.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AirFile;

struct AirProblem {
    std::size_t line = 0;  // 1-based, as an editor numbers lines
    int action = -1;       // the action's index, -1 outside any
    int element = -1;      // the element's index in it, -1 for none
    std::string message;
};

struct AirCheckOptions {
    // Whether the sprite group, image exists; unset: sprites are not looked at. Group -1
    // draws nothing and is never looked up.
    std::function<bool(int32_t group, int32_t image)> hasSprite;
    // The actions a character is expected to have, and the notes on them.
    bool asCharacter = false;
};

// The problems in line order (the character's missing actions last).
std::vector<AirProblem> CheckAir(const AirFile& file, const AirCheckOptions& options = {});

// "hero.air:12: message" ("hero.air: message" for a problem of no line): how a problem is
// listed, shownName being the file's name as the list shows it.
std::string AirProblemLine(const AirProblem& problem, const std::string& shownName);
