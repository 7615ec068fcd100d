#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Renderer;

/// Problems the player must know about (progress that cannot be saved, a map that could not be read). Each line is
/// written once to the log as an error and to stderr, and drawn over every later frame until it is withdrawn.
/// Main thread only.
namespace notice {

/// Shows `line` (one line of plain text); a line already shown is not repeated.
void show(std::string_view line);
/// Takes `line` off the screen again (a problem that has passed); it may be shown again later.
void withdraw(std::string_view line);
/// The lines shown so far, oldest first.
const std::vector<std::string>& lines();
/// Forgets every line, and that it was told (tests).
void clear();
/// Draws the lines in a dark band along the bottom of the current picture.
void draw(Renderer& renderer);

} // namespace notice
} // namespace engine
