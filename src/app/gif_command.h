#pragma once
// velmora --gif: an action of an AIR file written as an animated GIF.

struct CommandLine;

// 0 written (the file's name, frame count and time printed), 1 a failure with the reason on
// standard error.
int WriteGifOfAction(const CommandLine& line);
