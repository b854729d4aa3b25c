/*
 * Turns a BuildProblem, which holds a kind and its figures, into English. The functions nest:
 * BuildProblemLine puts path, line and warning mark before what BuildProblemAbout returns, and
 * that one puts the sprite or palette before the words of BuildProblemText. They share no state
 * and leave the problem unchanged, so one problem can be worded in a long or a short form.
 */
#include "sff/maker/build_problem.h"

namespace {

std::string Pair(int64_t group, int64_t number) {
    return std::to_string(group) + "," + std::to_string(number);
}

}  // namespace

std::string ColourCount(int64_t count) {
    return std::to_string(count) + (count == 1 ? " colour" : " colours");
}

std::string BuildProblemText(const BuildProblem& p) {
    // What a slot means depends on the kind, so the code that fills the numbers and the case that
    // reads them must keep the same order.
    const int64_t* n = p.numbers;
    switch (p.kind) {
        case BuildProblemKind::DefinitionLine:
        case BuildProblemKind::DefinitionFile:
        case BuildProblemKind::NotOpened:
        case BuildProblemKind::ImageUnreadable:
            return p.text;
        case BuildProblemKind::TooManySprites:
            return "more than 65535 sprites: an SFF file holds no more";
        case BuildProblemKind::TooManyPalettes:
            return "more than 65535 palettes: an SFF file holds no more";
        case BuildProblemKind::NotAPaletteFile:
            return "not an ACT, PCX or PNG file";
        case BuildProblemKind::PaletteUnreadable:
            return "cannot be read as a palette";
        case BuildProblemKind::NoPalette:
            return "holds no palette";
        case BuildProblemKind::FileUnreadable:
            return "cannot be read";
        case BuildProblemKind::PaletteNotGiven:
            return "palette " + Pair(n[0], n[1]) + " is not given before this line";
        case BuildProblemKind::CropOutside:
            return "crop " + Pair(n[0], n[1]) + " lies outside the image (" + std::to_string(n[2]) +
                   " x " + std::to_string(n[3]) + ")";
        case BuildProblemKind::RemovedColours:
            return "pixels of the removed colours " + std::to_string(n[0]) + ".." +
                   std::to_string(n[1]) + " become colour 0";
        case BuildProblemKind::AxisOutOfRange:
            return "the axis is out of range";
        case BuildProblemKind::AxisAfterCutting:
            return p.numbered ? "the axis " + Pair(n[0], n[1]) + " after cutting is out of range"
                              : "the axis after cutting is out of range";
        case BuildProblemKind::PixelBeyondPalette:
            // n[2] and n[3] are read only when ownPalette is false, so they may stay zero for a
            // sprite's own palette.
            return "pixel index " + std::to_string(n[0]) + " is beyond the " + ColourCount(n[1]) +
                   " of " +
                   (p.ownPalette ? std::string("its own palette") : "palette " + Pair(n[2], n[3]));
        case BuildProblemKind::OwnPaletteShadowed: {
            // The shared pair comes from the subject's group and number, since n[0] holds a line
            // here.
            const std::string pair = Pair(p.group, p.number);
            return "its own palette has the numbers of palette " + pair + " given at line " +
                   std::to_string(n[0]) + "; sprites that use palette " + pair + " get that one";
        }
        case BuildProblemKind::FileTooLarge:
            return "the sprite file would be larger than 4 GiB with it";
        case BuildProblemKind::NoMemory:
            return "not enough memory";
    }
    // The switch names every kind and has no default, so a compiler can warn about a new kind
    // without a case; only a value outside the enum gets here.
    return p.text;
}

std::string BuildProblemAbout(const BuildProblem& p) {
    if (p.subject == BuildSubject::None) return BuildProblemText(p);
    std::string about = p.subject == BuildSubject::Sprite ? "sprite " : "palette ";
    about += Pair(p.group, p.number);
    if (!p.file.empty()) about += " " + p.file;
    return about + ": " + BuildProblemText(p);
}

std::string BuildProblemLine(const BuildProblem& p, const std::string& definitionPath) {
    std::string line = definitionPath + ":";
    if (p.line > 0) line += std::to_string(p.line) + ":";
    line += " ";
    if (p.warning) line += "warning: ";
    return line + BuildProblemAbout(p);
}
