/*
 * Draws a run's progress on one line of standard error, turning the count of steps into bytes
 * through bytesAfter and rewriting the line in place after a carriage return. Once the line is up,
 * SetPosition redraws it at most every 100 ms. Clear blanks the line, Finish ends it with a
 * newline, and the destructor adds that newline when neither did. Line builds the text from plain
 * numbers, with no clock or console.
 */
#include "cli/TerminalBar.h"

#include <algorithm>
#include <cstdio>

#include "cli/System.h"

namespace kolvi::cli {
namespace {

std::string Bytes(std::int64_t bytes) {
    const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes);
    // 1536 bytes gives 1.5 KiB. Plain bytes show no decimals, and TiB is the largest unit.
    int unit = 0;
    while (value >= 1024 && unit < 4) value /= 1024, ++unit;
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, units[unit]);
    return text;
}

std::string Duration(double seconds) {
    // Rounds to whole seconds: 3725.4 gives 1:02:05, and 65 gives 1:05.
    const auto whole = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

}  // namespace

TerminalBar::TerminalBar(bool shown, std::int64_t total,
                         std::function<std::int64_t(std::int64_t)> bytesAfter)
    : shown_(shown), total_(total), bytesAfter_(std::move(bytesAfter)) {}

TerminalBar::~TerminalBar() {
    if (onScreen_) WriteError("\n");
}

void TerminalBar::SetPosition(int position) {
    position_ = position;
    ++steps_;
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    // The first draw, and the first draw after Clear, is never held back.
    if (onScreen_ && now - drawn_ < std::chrono::milliseconds(100)) return;
    drawn_ = now;
    // Bytes follow the number of calls, not the position, and are kept between 0 and total.
    Draw(std::clamp<std::int64_t>(bytesAfter_(steps_), 0, total_));
}

void TerminalBar::Clear() {
    if (!onScreen_) return;
    // Blanks rather than an erase sequence: every console takes them.
    WriteError("\r" + std::string(static_cast<std::size_t>(ErrorColumns() - 1), ' ') + "\r");
    onScreen_ = false;
}

void TerminalBar::Finish(bool done) {
    // A bar that was never drawn is drawn here only for a finished run.
    if (!shown_ || (!onScreen_ && !done)) return;
    Draw(done ? total_ : std::clamp<std::int64_t>(bytesAfter_(steps_), 0, total_));
    WriteError("\n");
    onScreen_ = false;
}

void TerminalBar::Draw(std::int64_t bytes) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const int columns = ErrorColumns();
    std::string line = Line(bytes, total_, seconds, columns);
    // Pads the line to one column short of the width, so a shorter line covers the end of the
    // longer one before it without filling the last column.
    line.resize(std::max(line.size(), static_cast<std::size_t>(std::max(columns - 1, 0))), ' ');
    WriteError("\r" + line);
    onScreen_ = true;
}

std::string TerminalBar::Line(std::int64_t bytes, std::int64_t total, double seconds, int columns) {
    // A total of 0 counts as all done.
    const double part = total > 0 ? static_cast<double>(bytes) / static_cast<double>(total) : 1.0;
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(part * 100));
    std::string figures = std::string(percent) + "  " + Bytes(bytes) + " / " + Bytes(total);
    if (seconds > 0 && bytes > 0) {
        const double speed = static_cast<double>(bytes) / seconds;
        figures += "  " + Bytes(static_cast<std::int64_t>(speed)) + "/s";
        figures += "  " + Duration(static_cast<double>(total - bytes) / speed) + " left";
    }
    // The bar itself takes what the figures leave of the line, up to 30 columns.
    const int width = std::min(30, columns - 1 - static_cast<int>(figures.size()) - 3);
    // With less than 5 columns for the bar, only the figures are shown, cut to fit.
    if (width < 5) return figures.substr(0, static_cast<std::size_t>(std::max(columns - 1, 0)));
    // At half done and width 30, 15 columns are filled.
    const int filled = static_cast<int>(part * width);
    return "[" + std::string(filled, '#') + std::string(width - filled, '.') + "] " + figures;
}

}  // namespace kolvi::cli
