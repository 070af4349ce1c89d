// Whole runs of the real game killed from outside (SIGKILL) at random moments, on one data folder, the
// way a phone ends an app: while it saves, while it loads a scene, while the monster catches the
// player. Each run plays the same road with values of its own: the menu's colour, language and
// achievement cheats saved one after another, a hard run started from the menu, the pause panel's
// sliders and switches saved one after another in the house, the monster put beside the player, the
// capture, the game over that counts the lost run, the way back to the menu and more saves there.
// After every kill the store is opened with its own reader (as the next start opens it) and must hold
// exactly what the game had saved up to some moment of that run: the store before one save or after
// it, never a default or a missing key where a value had been stored, never a file it cannot use; and
// nothing but the store may be left in the folder once it has been opened. Every few kills the game
// itself starts on the folder and must see the same values.
//
// The store alone, killed in the middle of its own saves, is PreferencesTest's
// SaveKilledAtAnyMomentLeavesTheOldOrTheNewFile; this is the whole program around it.
//
// By hand, many more kills: DESVELO_KILL_ROUNDS=3000 (and DESVELO_KILL_SEED=N for other values and
// moments) with --gtest_filter=KillTest.*.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "platform/core/Preferences.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::Preferences;
using Clock = std::chrono::steady_clock;
using Micros = std::chrono::microseconds;

constexpr const char* kStore = "prefs.json";
constexpr const char* kTemporaryPrefix = "prefs.json.tmp-";
// Every run plays the same seed: the monster's roll and the house are the same, only the values saved
// and the moment of the kill change.
constexpr int kGameSeed = 3;

int FromEnv(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    int value = 0;
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
    return error == std::errc{} && *end == '\0' && value > 0 ? value : fallback;
}

// A store as one text per key (floats by their shortest exact text), so that two compare exactly and
// a failure reads plainly.
using Flat = std::map<std::string, std::string>;

std::string IntText(int value) {
    return "int " + std::to_string(value);
}
std::string FloatText(float value) {
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return "float " + std::string(buffer, written.ptr);
}

Flat Flatten(const Preferences& prefs) {
    Flat flat;
    for (const Preferences::Entry& e : prefs.Entries())
        flat[e.key] = e.isFloat ? FloatText(e.floatValue) : IntText(e.intValue);
    return flat;
}

std::string Describe(const Flat& flat) {
    std::string text;
    for (const auto& [key, value] : flat)
        text += (text.empty() ? "" : ", ") + key + "=" + value;
    return "{" + text + "}";
}

// What `a` holds that `b` does not, and the other way round.
std::string Difference(const Flat& a, const Flat& b) {
    std::string text;
    for (const auto& [key, value] : a) {
        const auto it = b.find(key);
        if (it == b.end())
            text += " " + key + ": " + value + " / absent;";
        else if (it->second != value)
            text += " " + key + ": " + value + " / " + it->second + ";";
    }
    for (const auto& [key, value] : b)
        if (!a.contains(key)) text += " " + key + ": absent / " + value + ";";
    return text;
}

std::vector<std::string> FolderContents(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Where a kill lands: between which two saves of the run. The label of a state is the stretch that
// follows the save that made it, up to the next save.
enum Stretch {
    kStartUp,         // the program starting, up to the first save
    kMenuSaves,       // the menu's colour, language and cheats, one save a frame
    kLoadToGame,      // the difficulty saved, the house read and opened
    kPauseSaves,      // the pause panel's sliders and switches
    kCapture,         // the monster beside the player, the chase, the capture and the day change
    kLoadToMenu,      // the lost run counted, the game over screen, the menu read and opened
    kMenuSavesAgain,  // back in the menu
    kAfterLastSave,
    kStretches
};
constexpr std::array<const char*, kStretches> kStretchNames = {
    "start-up", "menu saves",           "load menu->Juego", "pause-panel saves",
    "capture",  "game over+load->menu", "menu saves again", "after the last save",
};
constexpr int kAimedStretches = kAfterLastSave;  // every stretch but the last is aimed at

// One run's input script and the store after each of its saves, from the store it starts on. The
// game code it drives saves at once after each change, so every call below that
// changes a setting is one save.
class Road {
  public:
    Road(const Flat& start, std::mt19937& rng) : rng_(rng), store_(start) {
        states.push_back(store_);
        labels.push_back(kStartUp);
        Build();
    }

    std::string Script() const {
        std::string text;
        for (const json& line : lines_)
            text += line.dump() + "\n";
        return text;
    }

    int frames = 0;
    std::vector<Flat> states;     // states[k]: the store after k saves
    std::vector<Stretch> labels;  // labels[k]: where a kill after save k (and before k + 1) falls

  private:
    static constexpr const char* kMenu = "Sistemas/Menu:ControladorMenu.";
    static constexpr const char* kColor = "Sistemas/Menu:ManejadorColorMenu.SeleccionarColor";
    static constexpr const char* kIdioma = "Idiomas:ManejadorIdiomas.CambiarIdioma";
    static constexpr const char* kLogros = "Logros:ManejadorDeLogros.";
    static constexpr const char* kPausa = "Pausa:ManejadorPausa.";
    static constexpr const char* kGraficos = "Pausa:OpcionesGraficas.";

    void Build() {
        // 1. The menu, opened by --scene: a burst of saves, the cheats' erase among them.
        frame_ = 2;
        MenuSaves(24, true, kLoadToGame);
        // 2. Hard... extreme: one day, so the first capture ends the run.
        Call(std::string(kMenu) + "SeleccionarDificultad", 3);
        ++frame_;
        Call(std::string(kMenu) + "Jugar");
        SetInt("dificultadJuego", 3);
        Save(kLoadToGame);
        // The load waits half a second, reads the house, then holds for the continue button.
        frame_ += 64;
        Call(std::string(kMenu) + "BotonEntrarAlNivel");
        // 3. The house is up from the next frame: a short wake-up, then the pause panel's saves.
        ++frame_;
        for (const char* field : {"tiempoMirandoTecho", "tiempoTambaleo", "duracionLevantarse"})
            Set(std::string("Sistemas/GameManager:GameManager.") + field, 0);
        Set("Sistemas/GameManager:GameManager.sonidoIntroMisterio", "");
        const int enLaCasa = frame_;
        ++frame_;
        // The pause button is not up yet (the controls come with the wake-up): the panel as it calls.
        Call(std::string(kPausa) + "PausarJuego");
        ++frame_;
        PauseSaves(24);
        // The last drag is left unreleased: leaving the panel saves it.
        const float ultima = NewSensitivity();
        Call(std::string(kPausa) + "MoverSensibilidad", ultima);
        ++frame_;
        Call(std::string(kPausa) + "ReanudarJuego");
        SetFloat("sensibilidadCamara", ultima);
        Save(kCapture);
        // 4. The player has the controls back about 3.5 s after the house opened: the monster beside
        // them. The capture, its 4 s, the day change's black screen, then the game over counts the run.
        frame_ = enLaCasa + 240;
        Set("Monstruo:Transform.position", json::array({1.9, 4.0, 4.0}));
        frame_ = enLaCasa + 600;  // the game over's save comes about here
        const auto muertes = store_.find("TotalMuertesJugador");
        const int antes = muertes == store_.end() ? 0 : std::stoi(muertes->second.substr(4));
        // Past 25 the game over writes achievements too; the menu's erase keeps the count below.
        if (antes + 1 >= 25)
            throw std::logic_error("the lost-run count reached 25: the road does not model it");
        SetInt("TotalMuertesJugador", antes + 1);
        Save(kLoadToMenu);
        // 5. Back in the menu (about 4.5 s after the game over, and its load): more saves.
        frame_ = enLaCasa + 960;
        MenuSaves(12, false, kAfterLastSave);
        frames = frame_ + 5;
    }

    // `count` saves, one a frame; the last one's stretch is `next`.
    void MenuSaves(int count, bool withErase, Stretch next) {
        const int erase = withErase ? std::uniform_int_distribution<int>(0, count - 1)(rng_) : -1;
        for (int i = 0; i < count; ++i) {
            const Stretch after =
                i + 1 == count ? next : (next == kLoadToGame ? kMenuSaves : kMenuSavesAgain);
            if (i == erase) {
                Call(std::string(kLogros) + "TrucoBorrarTodo");
                for (const char* key : {"Logro_Cualquiera", "Logro_Dificil", "Logro_Extremo",
                                        "Logro_Speedrun", "Logro_SinMorir", "Logro_Muertes25",
                                        "Logro_Muertes50", "Logro_Muertes100", "TotalMuertesJugador"})
                    store_.erase(key);
            } else {
                switch (std::uniform_int_distribution<int>(0, 2)(rng_)) {
                    case 0: {
                        const int color = Other("ColorActivo", 3);
                        Call(kColor, color);
                        SetInt("ColorActivo", color);
                        break;
                    }
                    case 1: {
                        const int idioma = Other("idiomaJuego", 3);
                        Call(kIdioma, idioma);
                        SetInt("idiomaJuego", idioma);
                        break;
                    }
                    default: {
                        static constexpr std::array<const char*, 8> kLogrosTodos = {
                            "Cualquiera", "Dificil",   "Extremo",   "Speedrun",
                            "SinMorir",   "Muertes25", "Muertes50", "Muertes100"};
                        const char* logro =
                            kLogrosTodos[std::uniform_int_distribution<std::size_t>(0, 7)(rng_)];
                        Call(std::string(kLogros) + "Truco" + logro);
                        SetInt(std::string("Logro_") + logro, 1);
                        break;
                    }
                }
            }
            Save(after);
            ++frame_;
        }
    }

    void PauseSaves(int count) {
        for (int i = 0; i < count; ++i) {
            switch (std::uniform_int_distribution<int>(0, 6)(rng_)) {
                case 0: {  // the sensitivity slider dragged and released: saved on the release
                    const float valor = NewSensitivity();
                    Call(std::string(kPausa) + "MoverSensibilidad", valor);
                    ++frame_;
                    Call(std::string(kPausa) + "SoltarSensibilidad");
                    SetFloat("sensibilidadCamara", valor);
                    break;
                }
                case 1: {
                    const float valor = NewSensitivity();
                    Call(std::string(kPausa) + "CambiarSensibilidad", valor);
                    SetFloat("sensibilidadCamara", valor);
                    break;
                }
                case 2: {  // the brightness slider, dragged and released
                    const float valor = NewBrightness();
                    Call(std::string(kGraficos) + "MoverBrillo", valor);
                    ++frame_;
                    Call(std::string(kGraficos) + "SoltarBrillo");
                    SetFloat("brilloPantalla", valor);
                    break;
                }
                case 3:
                    Toggle(std::string(kPausa) + "ControlarMusica", "musicaMute");
                    break;
                case 4:
                    Toggle(std::string(kGraficos) + "ReducirEfectosPSX", "efectosReducidos");
                    break;
                case 5:
                    Toggle(std::string(kPausa) + "CambiarSubtitulos", "subtitulos");
                    break;
                default: {
                    const int idioma = Other("idiomaJuego", 3);
                    Call(kIdioma, idioma);
                    SetInt("idiomaJuego", idioma);
                    break;
                }
            }
            Save(kPauseSaves);
            ++frame_;
        }
    }

    void Toggle(const std::string& call, const char* key) {
        const bool on = store_[key] != IntText(1);
        Call(call, on);
        SetInt(key, on ? 1 : 0);
    }

    // A value the key does not hold now, so that every save changes the store.
    int Other(const std::string& key, int count) {
        int value;
        do
            value = std::uniform_int_distribution<int>(0, count - 1)(rng_);
        while (store_[key] == IntText(value));
        return value;
    }
    // Quarter steps within the panel's 30..400, exact in a float and in the script's decimal text.
    float NewSensitivity() {
        float value;
        do
            value = 30.f + 0.25f * static_cast<float>(std::uniform_int_distribution<int>(0, 1480)(rng_));
        while (store_["sensibilidadCamara"] == FloatText(value));
        return value;
    }
    float NewBrightness() {
        float value;
        do
            value = static_cast<float>(std::uniform_int_distribution<int>(0, 64)(rng_)) / 64.f;
        while (store_["brilloPantalla"] == FloatText(value));
        return value;
    }

    void Line(json line) {
        line["frame"] = frame_;
        lines_.push_back(std::move(line));
    }
    void Call(const std::string& call) { Line({{"call", call}}); }
    template <class Arg>
    void Call(const std::string& call, Arg arg) {
        Line({{"call", call}, {"arg", arg}});
    }
    template <class Value>
    void Set(const std::string& field, Value value) {
        Line({{"set", field}, {"value", value}});
    }

    void SetInt(const std::string& key, int value) { store_[key] = IntText(value); }
    void SetFloat(const std::string& key, float value) { store_[key] = FloatText(value); }
    void Save(Stretch after) {
        // std::map's operator[] in the helpers above may add empty texts for keys only looked at.
        std::erase_if(store_, [](const auto& entry) { return entry.second.empty(); });
        states.push_back(store_);
        labels.push_back(after);
    }

    std::mt19937& rng_;
    Flat store_;
    int frame_ = 0;
    std::vector<json> lines_;
};

// A run that a failed assertion leaves behind is killed rather than left to play on.
struct Reaper {
    pid_t pid;
    bool reaped = false;
    ~Reaper() {
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// The store in `folder` as the next start opens it, with the store's own reader. It must open without
// a word: no value it could not use, no file it had to put aside.
Flat Open(const fs::path& folder, std::string& complaint) {
    testsupport::LogCapture log;
    const Preferences prefs(folder / kStore);
    complaint.clear();
    for (const std::string& line : log.lines)
        complaint += line + "\n";
    return Flatten(prefs);
}

// The largest k whose state is `found`, or -1.
int WhichState(const Road& road, const Flat& found) {
    for (int k = static_cast<int>(road.states.size()) - 1; k >= 0; --k)
        if (road.states[static_cast<std::size_t>(k)] == found) return k;
    return -1;
}

// The whole of one file as one open descriptor sees it (one version of it, whatever is renamed over it
// meanwhile).
bool ReadByDescriptor(const fs::path& file, std::string& text) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    text.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return n == 0;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// Follows a running game's saves from outside: each new file is read (from a copy, since the reader
// clears away temporaries and would break a save under way) and placed on the road. Every store seen
// must be one of the road's, never an earlier one than the last seen.
class Follower {
  public:
    Follower(const fs::path& data, const fs::path& copy, const Road& road, Clock::time_point t0)
        : data_(data), copy_(copy), road_(road), t0_(t0), reached_(road.states.size(), Micros::max()) {
        reached_[0] = Micros(0);
        fs::create_directories(copy_);
    }

    // One look; false, with `problem` set, when the store is off the road.
    bool Look(std::string& problem) {
        struct stat now {};
        if (::stat((data_ / kStore).c_str(), &now) != 0 ||
            (now.st_ino == seen_.st_ino && now.st_mtim.tv_nsec == seen_.st_mtim.tv_nsec &&
             now.st_mtim.tv_sec == seen_.st_mtim.tv_sec))
            return true;
        const auto when = std::chrono::duration_cast<Micros>(Clock::now() - t0_);
        seen_ = now;
        // Through one descriptor: std::filesystem::copy_file takes the size from a look by name before
        // it opens the file, so a save renamed in between gave a copy cut short.
        std::string text;
        if (!ReadByDescriptor(data_ / kStore, text)) return true;  // gone for a moment: look again
        std::ofstream(copy_ / kStore, std::ios::binary | std::ios::trunc) << text;
        std::string complaint;
        const Flat found = Open(copy_, complaint);
        if (!complaint.empty()) {
            problem = "a store the game had just written did not open cleanly: " + complaint;
            return false;
        }
        int k = -1;
        for (int i = last_; i < static_cast<int>(road_.states.size()) && k < 0; ++i)
            if (road_.states[static_cast<std::size_t>(i)] == found) k = i;
        if (k < 0) {
            problem = "the running game's store went back or off the road: " + Describe(found) +
                      "\nagainst the last state seen (" + std::to_string(last_) +
                      "):" + Difference(found, road_.states[static_cast<std::size_t>(last_)]);
            return false;
        }
        for (int i = last_ + 1; i <= k; ++i)
            reached_[static_cast<std::size_t>(i)] = when;
        last_ = k;
        return true;
    }

    int Last() const { return last_; }
    // When the store first held state k or a later one (Micros::max() if not yet).
    Micros Reached(int k) const { return reached_[static_cast<std::size_t>(k)]; }

  private:
    fs::path data_, copy_;
    const Road& road_;
    Clock::time_point t0_;
    std::vector<Micros> reached_;
    struct stat seen_ {};
    int last_ = 0;
};

class KillTest : public ::testing::Test {
  protected:
    void SetUp() override {
        data_ = dir_.path / "datos";
        fs::create_directories(data_);
        fs::create_directories(dir_.path / "home");
        fs::create_directories(dir_.path / "xdg");
        // The environment of every run: HOME and XDG_DATA_HOME inside the test's folder.
        for (char** e = environ; *e; ++e) {
            const std::string_view entry = *e;
            if (!entry.starts_with("HOME=") && !entry.starts_with("XDG_DATA_HOME=")) env_.emplace_back(entry);
        }
        env_.push_back("HOME=" + (dir_.path / "home").string());
        env_.push_back("XDG_DATA_HOME=" + (dir_.path / "xdg").string());
    }

    // Starts the game headless on `dataDir` with `args`; its output goes to salida.txt.
    pid_t Start(const fs::path& dataDir, const std::vector<std::string>& args) {
        std::vector<std::string> all = {DESVELO_BINARY, "--headless", "--data-dir", dataDir.string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv, envp;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env_)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string output = (dir_.path / "salida.txt").string();
        const std::string folder = dir_.path.string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0 || ::chdir(folder.c_str()) != 0)
                ::_exit(126);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        return pid;
    }

    // Waits for a run to end; its status.
    static int Wait(pid_t pid) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    }

    std::string Output() const {
        std::ifstream in(dir_.path / "salida.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str().substr(0, 2000);
    }

    void WriteScript(const Road& road) const { std::ofstream(dir_.path / "guion.jsonl") << road.Script(); }
    std::vector<std::string> RoadArgs(const Road& road) const {
        return {"--scene",  "Menu_Principal",
                "--seed",   std::to_string(kGameSeed),
                "--frames", std::to_string(road.frames),
                "--input",  (dir_.path / "guion.jsonl").string()};
    }

    testsupport::TempDir dir_;
    fs::path data_;
    std::vector<std::string> env_;
};

// How often the store is looked at while a run plays.
constexpr Micros kLookEvery(100);

TEST_F(KillTest, AGameKilledAtAnyMomentLeavesTheStoreOfOneOfItsSaves) {
    const int rounds = FromEnv("DESVELO_KILL_ROUNDS", testsupport::kUnderSanitizer ? 14 : 42);
    const int seed = FromEnv("DESVELO_KILL_SEED", 20261225);
    std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));

    // A store with every key the game writes set away from its default, so that a default read back
    // would show.
    {
        Preferences prefs(data_ / kStore);
        prefs.SetInt("dificultadJuego", 2);
        prefs.SetInt("idiomaJuego", 2);
        prefs.SetFloat("sensibilidadCamara", 222.5f);
        prefs.SetInt("musicaMute", 1);
        prefs.SetInt("efectosReducidos", 1);
        prefs.SetFloat("brilloPantalla", 0.5f);
        prefs.SetInt("subtitulos", 1);
        prefs.SetInt("ColorActivo", 1);
        prefs.SetInt("TotalMuertesJugador", 7);
        prefs.SetInt("Logro_Cualquiera", 1);
        prefs.SetInt("Logro_Speedrun", 1);
        ASSERT_TRUE(prefs.Save());
    }

    // Where each stretch of the road begins (the first state labelled with it) and how long it lasts,
    // from the runs followed so far.
    std::array<int, kStretches> begins{};
    std::array<double, kAimedStretches> lasts{};  // microseconds

    // 1. One run to the end, on a copy, followed: it proves the road (every store seen one of its
    // states, in order, the last one at the end) and gives a first measure of each stretch.
    {
        std::string complaint;
        const Flat start = Open(data_, complaint);
        ASSERT_EQ(complaint, "");
        std::mt19937 roadRng(static_cast<std::mt19937::result_type>(seed) ^ 0x9e3779b9u);
        const Road road(start, roadRng);
        for (int s = 0; s < kStretches; ++s) {
            const auto it = std::find(road.labels.begin(), road.labels.end(), static_cast<Stretch>(s));
            ASSERT_NE(it, road.labels.end()) << kStretchNames[s] << " is not on the road";
            begins[s] = static_cast<int>(it - road.labels.begin());
        }
        ASSERT_TRUE(std::is_sorted(road.labels.begin(), road.labels.end()));
        WriteScript(road);
        const fs::path calibration = dir_.path / "calibracion";
        fs::create_directories(calibration);
        fs::copy_file(data_ / kStore, calibration / kStore);

        const auto t0 = Clock::now();
        Follower follower(calibration, dir_.path / "copia", road, t0);
        const pid_t pid = Start(calibration, RoadArgs(road));
        ASSERT_GT(pid, 0);
        Reaper reaper{pid};
        int status = 0;
        for (;;) {
            const bool ended = ::waitpid(pid, &status, WNOHANG) == pid;
            reaper.reaped = ended;
            std::string problem;
            ASSERT_TRUE(follower.Look(problem)) << problem;
            if (ended) break;
            std::this_thread::sleep_for(kLookEvery);
        }
        const auto end = std::chrono::duration_cast<Micros>(Clock::now() - t0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << Output();
        const Flat final = Open(calibration, complaint);
        ASSERT_EQ(final, road.states.back())
            << "the road's model of the saves is wrong:" << Difference(final, road.states.back());
        std::string stretches;
        for (int s = 0; s < kAimedStretches; ++s) {
            lasts[s] =
                static_cast<double>((follower.Reached(begins[s + 1]) - follower.Reached(begins[s])).count());
            stretches += std::string(" ") + kStretchNames[s] + " " +
                         std::to_string(std::lround(lasts[s] / 1000)) + " ms;";
        }
        std::printf("[ KillTest ] one whole run: %zu saves in %lld ms;%s\n", road.states.size() - 1,
                    static_cast<long long>(end.count() / 1000), stretches.c_str());
    }

    // 2. The kills, each at a random moment of one stretch in turn, timed from the moment the run is
    // seen to enter it; each run plays on what the last one left.
    std::array<int, kStretches> aimed{}, landed{};
    int insideSave = 0, finished = 0, checkedByGame = 0;
    std::size_t maxTemporaries = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + " (DESVELO_KILL_SEED=" + std::to_string(seed) + ")");
        std::string complaint;
        const Flat start = Open(data_, complaint);
        ASSERT_EQ(complaint, "");
        const Road road(start, rng);
        WriteScript(road);

        const int stretch = round % kAimedStretches;
        ++aimed[static_cast<std::size_t>(stretch)];
        const Micros into(std::lround(std::uniform_real_distribution<double>(0, 1)(rng) * lasts[stretch]));

        const auto t0 = Clock::now();
        Follower follower(data_, dir_.path / "copia", road, t0);
        const pid_t pid = Start(data_, RoadArgs(road));
        ASSERT_GT(pid, 0);
        Reaper reaper{pid};
        int status = 0;
        for (;;) {
            if (::waitpid(pid, &status, WNOHANG) == pid) break;
            std::string problem;
            ASSERT_TRUE(follower.Look(problem)) << problem;
            const Micros entered = follower.Reached(begins[stretch]);
            if (entered != Micros::max() && Clock::now() - t0 >= entered + into) {
                ::kill(pid, SIGKILL);
                status = Wait(pid);
                break;
            }
            std::this_thread::sleep_for(kLookEvery);
        }
        reaper.reaped = true;
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << Output();
            ++finished;
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        }
        // What this run says of the stretches it went through whole.
        for (int s = 0; s < kAimedStretches; ++s) {
            const Micros a = follower.Reached(begins[s]), b = follower.Reached(begins[s + 1]);
            if (b != Micros::max()) lasts[s] = 0.75 * lasts[s] + 0.25 * static_cast<double>((b - a).count());
        }

        // What the kill left: the store, and at most the one temporary of a save under way.
        std::size_t temporaries = 0;
        for (const std::string& name : FolderContents(data_)) {
            if (name.starts_with(kTemporaryPrefix)) {
                ++temporaries;
            } else {
                ASSERT_EQ(name, kStore) << "left in the data folder";
            }
        }
        maxTemporaries = std::max(maxTemporaries, temporaries);
        if (temporaries > 0) ++insideSave;
        ASSERT_LE(temporaries, 1u);

        // The next start's reading: every key one of this run's states, all of them from the same one.
        const Flat found = Open(data_, complaint);
        ASSERT_EQ(complaint, "") << "the store did not open cleanly after the kill";
        EXPECT_EQ(FolderContents(data_), std::vector<std::string>{kStore})
            << "opening the store must clear away what a killed save left";
        const int k = WhichState(road, found);
        ASSERT_GE(k, follower.Last())
            << "the store after the kill (aimed " << kStretchNames[stretch] << " + " << into.count()
            << " us) is none of the run's, or an older one than seen:\n"
            << Describe(found) << "\nagainst the run's start:" << Difference(found, road.states[0])
            << "\nagainst its end:" << Difference(found, road.states.back());
        if (WIFEXITED(status)) {
            EXPECT_EQ(k, static_cast<int>(road.states.size()) - 1) << "a run that ended kept all its saves";
        }
        ++landed[road.labels[static_cast<std::size_t>(k)]];

        // Every few kills, and after the last, the game itself starts on the folder and sees the same.
        if (round % 6 == 5 || round + 1 == rounds) {
            const fs::path dump = dir_.path / "arranque.json";
            const int code =
                Wait(Start(data_, {"--scene", "Menu_Principal", "--frames", "1", "--dump", dump.string()}));
            ASSERT_TRUE(WIFEXITED(code) && WEXITSTATUS(code) == 0) << Output();
            std::ifstream in(dump);
            const json prefs = json::parse(in).at("prefs");
            Flat seenByGame;
            for (const auto& [key, value] : prefs.items())
                seenByGame[key] =
                    value.is_number_integer() ? IntText(value.get<int>()) : FloatText(value.get<float>());
            EXPECT_EQ(seenByGame, found) << Difference(seenByGame, found);
            EXPECT_EQ(FolderContents(data_), std::vector<std::string>{kStore});
            ++checkedByGame;
        }
    }

    std::string aimedText, landedText;
    for (int s = 0; s < kStretches; ++s) {
        if (s < kAimedStretches)
            aimedText += std::string(" ") + kStretchNames[s] + " " + std::to_string(aimed[s]) + ";";
        landedText += std::string(" ") + kStretchNames[s] + " " + std::to_string(landed[s]) + ";";
    }
    std::printf(
        "[ KillTest ] %d kills (seed %d): every store one of its run's states; %d inside a save (a temporary "
        "left, cleared by the next start), %d runs ended before their kill, at most %zu temporary at once, "
        "%d starts of the game checked\n  aimed at:%s\n  landed in:%s\n",
        rounds, seed, insideSave, finished, maxTemporaries, checkedByGame, aimedText.c_str(),
        landedText.c_str());
    RecordProperty("kills", rounds);
    RecordProperty("killsInsideASave", insideSave);
    for (int s = 0; s < kStretches; ++s)
        RecordProperty(std::string("landed_") + std::to_string(s), landed[s]);
}

}  // namespace
