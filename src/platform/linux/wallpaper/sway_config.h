#pragma once
// The sway configuration read the way sway reads it: the main file, then each
// file it includes at the place of its `include` line, with its variables.
#include <string>
#include <vector>

namespace pictoday::wallpaper::sway {

// What one `output NAME ... bg ...` line gives an output, as sway keeps it.
struct Background {
    std::string output; // "*" or an output's name
    std::string file;   // absolute; empty for a plain colour
    std::string mode;   // "solid_color", or how the file is fitted
    std::string colour; // the plain colour, or the file's fallback; may be empty
};

// Every background that mainText (the main file at mainPath, as sway loaded
// it) and the files it includes set, in the order sway applied them.
// Relative includes and pictures are taken from the including file's folder;
// without a mainPath the main file's relative ones are skipped.
std::vector<Background> ConfiguredBackgrounds(const std::string& mainText,
                                              const std::string& mainPath);

// The main configuration file of the sway behind the IPC socket: the one its
// command line names, else the first of sway's own places that is readable;
// "" when none is.
std::string MainConfigPath(const std::string& socket);

} // namespace pictoday::wallpaper::sway
