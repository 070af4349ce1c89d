#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The diagnostic log: one line per message on stderr, or into a sink a test installs.
enum class LogLevel { Info, Warning, Error };

class Log {
  public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    using Sink = std::function<void(LogLevel, std::string_view)>;
    // Replaces the sink (an empty one restores stderr); returns the previous one.
    static Sink SetSink(Sink sink);
};

}  // namespace platform
