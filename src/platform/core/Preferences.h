#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// The settings the game remembers between launches: text keys to 32-bit int or float values, kept in
// one small JSON file. Losing them is the worst thing we can do to a player, so nothing here throws:
// a value that cannot be used reads as absent (the rest of the file still counts), a file broken as a
// whole is kept aside and the store starts empty, a file that cannot be read (no permission, a
// symbolic link) is left alone and never written over in that run, and a failed save leaves the old
// file. Main thread only.
class Preferences {
  public:
    // Reads `filePath` at once; a missing file is an empty store. An empty path is a store with no
    // file: it works in memory and Save never writes.
    explicit Preferences(std::filesystem::path filePath);

    // The default when absent. A float value is truncated toward zero (saturated at the int range;
    // NaN gives the default).
    int GetInt(std::string_view key, int defaultValue = 0) const;
    // The default when absent; an int value is converted.
    float GetFloat(std::string_view key, float defaultValue = 0.f) const;
    bool HasKey(std::string_view key) const;

    // These change memory only; Save persists. A key that is not valid UTF-8 is refused with a log
    // line, since it could never be written to the file.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void DeleteKey(std::string_view key);

    // Replaces the file with the whole store, atomically; a symbolic link put in its place is replaced,
    // never written through. False (and one log line) when it could not be written, in which case the
    // previous file is untouched. False without a log line for a store with no file, and for one whose
    // file could not be read when it was opened. Never throws.
    bool Save();

    // For the state dump: every key in byte order. The field of the type not held is 0.
    struct Entry {
        std::string key;
        bool isFloat;
        int intValue;
        float floatValue;
    };
    std::vector<Entry> Entries() const;

    const std::filesystem::path& FilePath() const { return filePath_; }

    // The store the game uses. It has no file until the app calls OpenGlobal once at start-up;
    // OpenGlobal replaces its contents (unsaved changes are dropped) but it stays the same object, so
    // references to it stay valid. Tests may open their own file, or pass an empty path to detach.
    static Preferences& Global();
    static void OpenGlobal(std::filesystem::path filePath);

    // $XDG_DATA_HOME/desvelo, else ~/.local/share/desvelo, else ./desvelo-data.
    static std::filesystem::path DefaultDataDir();

  private:
    using Value = std::variant<int, float>;

    void Load();
    bool WriteFile(const std::string& text, std::string& error) const;
    void Set(std::string_view key, Value value);

    std::filesystem::path filePath_;
    std::map<std::string, Value, std::less<>> values_;
    // The file is there but could not be read: whatever it holds must survive this run.
    bool savesBlocked_ = false;
};

}  // namespace platform
