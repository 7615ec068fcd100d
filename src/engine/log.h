#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

/// The diagnostic log: lines go to a file under the data folder and, with --verbose, to stderr. Never on screen.
namespace engine::log {

enum class Level { Debug, Info, Warn, Error };

void debug(std::string_view line);
void info(std::string_view line);
void warn(std::string_view line);
void error(std::string_view line);
/// Writes one line: newlines in it are escaped and a line longer than 4,000 bytes is cut, its length noted.
void write(Level level, std::string_view line);

/// A log file that would grow past this, when it is opened or while a run writes, is moved aside to `<file>.1`
/// (replacing an older one) and started afresh; one that cannot be moved is emptied, told once on stderr.
inline constexpr long kMaxFileBytes = 1 << 20;
/// While the disk that holds the log has less than this free, lines are not written to the file (told once on
/// stderr): the last room is what the save needs to merge its WAL and store progress.
inline constexpr long kKeepFreeBytes = 192 * 1024;
/// Opens (appends to) the log file; before this call lines go only to stderr when verbose, or nowhere. False when
/// `file` cannot be opened, is a symbolic link or is not a regular file (a FIFO there never blocks the caller). A
/// line that cannot be written (a full disk) is told once on stderr.
bool openFile(const std::filesystem::path& file);
void closeFile();
void setVerbose(bool verbose);

/// Test hook: every line is also handed to `sink` (nullptr removes it). Returns the previous sink.
using Sink = std::function<void(Level, std::string_view)>;
Sink setSink(Sink sink);

} // namespace engine::log
