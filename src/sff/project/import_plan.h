#pragma once
// What an import of a sprite file decides before it writes a byte: the file of each palette
// and sprite, the colours of each palette, the project's options; and why a file cannot be
// a project.

#include <cstddef>
#include <string>
#include <vector>

#include "model/project_layout.h"
#include "sff/format/sff_reader.h"

struct ImportPlan {
    std::string folder;  // absolute, with a final "/": what the project names
    // Where the files are written and removed, with a final "/": the folder as the import
    // opened it (/proc/self/fd/N/), so that the folder's path swapped for a link meanwhile
    // leads nowhere else; the folder itself where the system offers no such path.
    std::string ioFolder;
    std::vector<std::string> paletteFiles, spriteFiles;
    std::vector<int> paletteColours;  // colours of each palette (of its target when linked)
    // For each sprite, the earlier one whose data it shares (the same bytes of the file, the
    // same size and palette), whose file it names and which alone is written; -1 for none.
    std::vector<int> sharesDataOf;
    ProjectHeader options{};
    // What the project will hold that a check reports: sprites or palettes of the same
    // numbers, one line each.
    std::vector<std::string> warnings;
};

// Names the files (pal-g-n.act, g-n.png, g-n_2.png for a second of the same numbers; a
// link names its target's, and so does a sprite that points at an earlier one's data),
// counts each palette's colours and takes the project's options from the formats most
// sprites use. false with *reason for what a project cannot hold: more sprites or palettes
// than its lists, a palette of no or more than 256 colours, a true-colour sprite, a sprite
// whose palette a build would not give it, a sprite of no or too many pixels a side.
bool PlanImport(const SffFile& f, ImportPlan* plan, std::string* reason);

// "g,n" (or with another mark between).
std::string Numbers(int group, int number, char between = ',');

// "sprite 3 (0,2)": how an import's messages name a sprite.
std::string SpriteName(const SffFile& f, std::size_t i);

// The node a linked sprite stands for; the node itself otherwise.
const SffSpriteNode& Stored(const SffFile& f, std::size_t i);
