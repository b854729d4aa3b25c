/*
 * Turns one action of an AIR file into a GIF: it reads the file, finds the action by number, opens
 * the sprites from an SFF file or a project, and passes both to WriteActionGif. Each step runs
 * only after the one before it succeeded; a failure prints a message on standard error and returns
 * 1. Names are escaped for messages only, and the raw names open the files.
 */
#include "app/gif_command.h"

#include <cstdio>
#include <string>

#include "air/air_file.h"
#include "air/air_io.h"
#include "app/command_line.h"
#include "export/animation_gif.h"
#include "export/gif_sprites.h"
#include "platform/escaped_text.h"

int WriteGifOfAction(const CommandLine& line) {
    AirFile file;
    std::string reason;
    const std::string air = EscapeControls(line.airFile);
    if (!ReadAirFile(line.airFile, &file, &reason)) {
        std::fprintf(stderr, "velmora: %s: %s\n", air.c_str(), reason.c_str());
        return 1;
    }
    const int index = file.FindAction(line.gifAction);
    if (index < 0) {
        std::fprintf(stderr, "velmora: %s has no action %d\n", air.c_str(),
                     static_cast<int>(line.gifAction));
        return 1;
    }
    GifSpriteFiles sprites;
    const bool opened = line.spritesFromSff ? sprites.OpenSff(line.sprites, &reason)
                                            : sprites.OpenProject(line.sprites, &reason);
    if (!opened) {
        std::fprintf(stderr, "velmora: %s: %s\n", EscapeControls(line.sprites).c_str(),
                     reason.c_str());
        return 1;
    }
    GifOptions options;
    options.zoom = line.gifZoom;
    options.boxes = line.gifBoxes;
    const AirAction& action = file.Action(static_cast<std::size_t>(index));
    if (!WriteActionGif(action, sprites.Source(), options, line.gifFile, &reason)) {
        std::fprintf(stderr, "velmora: %s: %s\n", EscapeControls(line.gifFile).c_str(),
                     reason.c_str());
        return 1;
    }
    const int64_t looptime = AirLooptime(action);
    // The ticks text is a temporary that lives until printf returns, so its c_str() stays valid. A
    // looptime of 0 prints "0 ticks".
    std::printf("%s: action %d, %s\n", EscapeControls(line.gifFile).c_str(),
                static_cast<int>(action.number),
                looptime < 0 ? "no loop" : (std::to_string(looptime) + " ticks").c_str());
    return 0;
}
