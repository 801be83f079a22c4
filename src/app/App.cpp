#include "app/App.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "foundations/Sheduler.h"
#include "platform/audio/Audio.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/device/Paths.h"
#include "platform/render/Display.h"
#include "platform/script/Dump.h"
#include "platform/script/ScriptRunner.h"
#include "platform/store/Autosave.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "puzzle/play/GameController.h"
#include "puzzle/tray/ShapeTable.h"
#include "puzzle/tutorial/TutorialSteps.h"
#include "rewards/leaderboard/LeaderboardServer.h"
#include "scenes/demo/DemoScene.h"
#include "scenes/gallery/GalleryScene.h"
#include "scenes/game/GameScene.h"
#include "ui/LocalizationManager.h"

namespace tl::app {
using namespace tl::script;
namespace {

std::vector<std::string> RegisterScenes() {
    RegisterDemoScene();
    RegisterGalleryScene();
    RegisterGameScene();
    return {"demo", "gallery", "Game"};
}

const char* DefaultScene() {
    return "Game";
}

void Pause(bool paused) {
    Engine* engine = Engine::Current();
    if (!engine) return;
    if (paused) {
        engine->SendApplicationFocus(false);
        engine->SendApplicationPause(true);
        Audio::Current().SetPaused(true);
        PlayerPrefs::Save();
    } else {
        Audio::Current().SetPaused(false);
        engine->SendApplicationPause(false);
        engine->SendApplicationFocus(true);
    }
}

void RegisterAppCommands() {
    ScriptRunner::RegisterCommand("screenshot",
                                  {"s*",
                                   [](const ScriptCall& c) {
                                       Display* d = Display::Current();
                                       std::filesystem::path file = c.Str(0);
                                       std::error_code ec;
                                       if (file.has_parent_path())
                                           std::filesystem::create_directories(file.parent_path(), ec);
                                       if (!d || !d->Screenshot(file.string()))
                                           return CommandResult::Fail("screenshot: cannot write " + c.Str(0));
                                       return CommandResult::Done();
                                   },
                                   {}});
    // The frame as kept (drawn only where it changed) against the same state drawn whole.
    ScriptRunner::RegisterCommand("redrawcheck",
                                  {"",
                                   [](const ScriptCall&) {
                                       Display* d = Display::Current();
                                       int64_t differing = d ? d->CompareWithWholeFrame() : -1;
                                       if (differing < 0)
                                           return CommandResult::Fail("redrawcheck: no frame to read");
                                       if (differing > 0)
                                           return CommandResult::Fail(
                                               "redrawcheck: the kept frame differs from the whole "
                                               "frame in " +
                                               std::to_string(differing) + " pixels");
                                       return CommandResult::Done();
                                   },
                                   {}});
    ScriptRunner::RegisterCommand("dump", {"s*",
                                           [](const ScriptCall& c) {
                                               std::string error;
                                               if (!Dump::Write(c.Str(0), &error))
                                                   return CommandResult::Fail("dump: " + error);
                                               return CommandResult::Done();
                                           },
                                           {}});
    ScriptRunner::RegisterCommand("pref", {"sss",
                                           [](const ScriptCall& c) {
                                               if (c.Str(1) == "int") {
                                                   PlayerPrefs::SetInt(c.Str(0), c.Int(2));
                                               } else {
                                                   PlayerPrefs::SetString(c.Str(0), c.Str(2));
                                               }
                                               return CommandResult::Done();
                                           },
                                           [](const ScriptCall& c) -> std::string {
                                               if (c.Str(1) == "text") return {};
                                               if (c.Str(1) != "int")
                                                   return "pref: the type must be int or text, not '" +
                                                          c.Str(1) + "'";
                                               // The same reading as c.Int() when the line runs.
                                               int v = 0;
                                               if (!ParseInt(c.Str(2), v))
                                                   return "pref: '" + c.Str(2) + "' is not a 32-bit integer";
                                               return {};
                                           }});
    ScriptRunner::RegisterCommand("pause", {"",
                                            [](const ScriptCall&) {
                                                Pause(true);
                                                return CommandResult::Frames(1);
                                            },
                                            {}});
    ScriptRunner::RegisterCommand("resume", {"",
                                             [](const ScriptCall&) {
                                                 Pause(false);
                                                 return CommandResult::Frames(1);
                                             },
                                             {}});
    ScriptRunner::RegisterCommand("quit", {"", [](const ScriptCall&) { return CommandResult::Quit(); }, {}});
    // The window (headless: the offscreen frame) takes a new size, as a player resizing a window
    // or turning a phone; the screen lays itself out again on the next frame.
    ScriptRunner::RegisterCommand("resize", {"ii",
                                             [](const ScriptCall& c) {
                                                 Display* d = Display::Current();
                                                 if (!d) return CommandResult::Fail("resize: no display");
                                                 d->Resize(c.Int(0), c.Int(1));
                                                 return CommandResult::Frames(1);
                                             },
                                             [](const ScriptCall& c) -> std::string {
                                                 for (int i = 0; i < 2; ++i)
                                                     if (c.Int(i) < 1 || c.Int(i) > 8192)
                                                         return "resize: sizes go from 1 to 8192";
                                                 return {};
                                             }});
}

void RegisterAppDumpFields() {
    // Every active, interactable button, by name and centre in layout units.
    Dump::RegisterField("buttons", [] {
        nlohmann::json list = nlohmann::json::array();
        for (Button* b : FindObjectsOfType<Button>()) {
            if (!b->IsInteractable()) continue;
            Vector3 corners[4];
            b->transform()->GetWorldCorners(corners);
            Vector2 centre = PixelToLayout(Camera::WorldToPixel((corners[0].xy() + corners[2].xy()) * 0.5f));
            list.push_back({{"name", b->gameObject()->name}, {"x", centre.x}, {"y", centre.y}});
        }
        return list;
    });
    Dump::RegisterField("scene", [] {
        Scene* s = SceneManager::ActiveScene();
        return s ? s->name() : std::string();
    });
    // Every stored preference with its value.
    Dump::RegisterField("prefs", [] {
        nlohmann::json out = nlohmann::json::object();
        for (const std::string& key : PlayerPrefs::Keys()) {
            if (PlayerPrefs::IsInt(key))
                out[key] = PlayerPrefs::GetInt(key);
            else
                out[key] = PlayerPrefs::GetString(key);
        }
        return out;
    });
}

// A minimised window, or on a phone the app sent to the background, is a pause: the
// event is only noted here (SDL may call from its event pump) and applied between frames.
int WatchBackground(void* userdata, SDL_Event* e) {
    auto* background = static_cast<int*>(userdata);
    if (e->type == SDL_APP_WILLENTERBACKGROUND ||
        (e->type == SDL_WINDOWEVENT &&
         (e->window.event == SDL_WINDOWEVENT_MINIMIZED || e->window.event == SDL_WINDOWEVENT_HIDDEN)))
        *background = 1;
    else if (e->type == SDL_APP_DIDENTERFOREGROUND ||
             (e->type == SDL_WINDOWEVENT &&
              (e->window.event == SDL_WINDOWEVENT_RESTORED || e->window.event == SDL_WINDOWEVENT_SHOWN)))
        *background = 0;
    return 1;
}

// SIGTERM, SIGINT and SIGHUP (the system, the terminal or a closed session asking the program
// to stop) are a normal quit: the handler only notes the signal, which is all a handler may
// safely do, and the loop quits between frames as `quit` does. SDL is told to leave them alone.
volatile std::sig_atomic_t g_quitSignal = 0;
extern "C" void NoteQuitSignal(int) {
    g_quitSignal = 1;
}

class QuitSignals {
  public:
    QuitSignals() {
        g_quitSignal = 0;
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        struct sigaction note {};
        note.sa_handler = NoteQuitSignal;
        sigemptyset(&note.sa_mask);
        note.sa_flags = SA_RESTART;
        for (size_t i = 0; i < kCount; ++i)
            sigaction(kSignals[i], &note, &previous_[i]);
    }
    ~QuitSignals() {
        for (size_t i = 0; i < kCount; ++i)
            sigaction(kSignals[i], &previous_[i], nullptr);
    }
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;
    static bool Raised() { return g_quitSignal != 0; }

  private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
    static constexpr size_t kCount = std::size(kSignals);
    struct sigaction previous_[kCount] = {};
};

// The game's data files are read at start, before the window: a broken one stops the
// program with the file and the faulty field named, never a crash or a game without shapes.
bool DataFilesReadable() {
    using Check = std::string (*)(std::string_view);
    const std::pair<const char*, Check> files[] = {
        {"data/shapes.json",
         [](std::string_view text) {
             std::string why;
             return ShapeTable::Parse(text, &why) ? std::string() : why;
         }},
        {"data/tutorial.json",
         [](std::string_view text) {
             std::string why;
             return TutorialSteps::Parse(text, &why) ? std::string() : why;
         }},
    };
    for (const auto& [file, check] : files) {
        std::optional<std::string> text = Resources::LoadText(file);
        std::string why = text ? check(*text) : "missing or unreadable";
        if (!why.empty()) {
            Debug::LogError("{0}: {1}", Resources::PathOf(file).string(), why);
            return false;
        }
    }
    return true;
}

// Exit code of a run whose progress is not kept: the store did not open, or the last save
// failed (docs/testing.md).
constexpr int kExitUnsaved = 3;

// Tells the player once per spell of failed saves (the autosave keeps trying meanwhile).
// True when they chose to quit.
bool ToldSaveFailing(bool headless, bool& told) {
    const PrefStore& store = PlayerPrefs::Store();
    if (!store.SaveFailing()) {
        told = false;
        return false;
    }
    if (told) return false;
    told = true;
    std::string message = PlayerPrefs::CannotSaveMessage(store.file(), store.problem());
    Debug::LogError("{0}", message);
    return !headless && Display::ShowChoice("Tessaloom", message, "Keep playing", "Quit") == 1;
}

// When the program began running, for the first frame's log line.
const std::chrono::steady_clock::time_point g_programStart = std::chrono::steady_clock::now();

void LogFirstFrame() {
    const auto since = std::chrono::steady_clock::now() - g_programStart;
    Debug::Log("Display: first frame shown {0} ms after start",
               std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

uint64_t ClockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace

int Run(const AppOptions& o) {
    if (!o.dataDir.empty()) Paths::SetDataDir(o.dataDir);
    Random::InitState(o.seed ? *o.seed : ClockSeed());
    if (auto mode = GameModeFromName(o.mode)) GameController::SetModeFromCommandLine(*mode);
    if (!o.server.empty()) Tessaloom::UI::Leaderboard::LeaderboardServer::SetCommandLineAddress(o.server);
    if (!o.language.empty()) LocalizationManager::SetStartLanguage(o.language);
    RegisterAppCommands();
    RegisterAppDumpFields();

    // Scenes first: they register the game's own script commands, which the script check needs.
    std::vector<std::string> scenes = RegisterScenes();
    ScriptRunner script;
    if (!o.script.empty() && !script.LoadFile(o.script)) {
        Debug::LogError("{0}", script.error());
        return 2;
    }
    const std::string sceneName = o.scene.empty() ? DefaultScene() : o.scene;
    if (std::find(scenes.begin(), scenes.end(), sceneName) == scenes.end()) {
        std::string known;
        for (auto& s : scenes)
            known += (known.empty() ? "" : ", ") + s;
        Debug::LogError("unknown scene '{0}' (known: {1})", sceneName, known);
        return 2;
    }

    if (!DataFilesReadable()) return 1;

    // Two copies writing one store would lose progress: the second one stops before it opens
    // a window or the sound device. The store has printed why; a window's player may have
    // no terminal, so a windowed run also shows it in a box.
    const PrefStore::OpenStatus locked = PlayerPrefs::Lock();
    if (locked == PrefStore::OpenStatus::Locked) {
        if (!o.headless)
            Display::ShowError("Tessaloom", PlayerPrefs::LockedMessage(PlayerPrefs::Store().file()));
        return 1;
    }
    // The store's file is read (on a fresh folder: made, which waits on the disk) while the
    // window opens; nothing touches the store until it is.
    std::future<PrefStore::OpenStatus> loading;
    if (locked == PrefStore::OpenStatus::Opened)
        loading = std::async(std::launch::async, [] { return PlayerPrefs::Load(); });

    Screen::width = o.width;
    Screen::height = o.height;
    // Opening a window takes a while: the first frame's largest art is rasterised meanwhile.
    if (!o.headless && sceneName == "Game") PrepareGameScene(o.width, o.height);
    DisplayOptions displayOptions;
    displayOptions.width = o.width;
    displayOptions.height = o.height;
    displayOptions.headless = o.headless;
    // Signals are this program's to handle (QuitSignals, below), not SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A window drawn in software could open while its first frame is drawn offscreen; that stays
    // off for now: about one start in eight hung under the sanitizers, many at once, before the
    // first frame (the scene built on a worker while this thread starts SDL's video).
    displayOptions.openWindowLater = false;
    Display display(displayOptions);
    if (!display.ok()) {
        AbandonGameScene();
        return 1;
    }
    AudioOptions audioOptions;
    audioOptions.headless = o.headless;
    // Looking for a sound device can be slow, and slowest when there is none: the game
    // starts meanwhile, silent until the device is there. SDL starts one subsystem at a time,
    // so a window still opening is waited for.
    audioOptions.openInBackground = true;
    audioOptions.openLater = displayOptions.openWindowLater;
    Audio audio(audioOptions);

    const bool fixedClock = o.headless && !o.realtime;
    std::unique_ptr<Engine> engine;
    int autosave = 0;
    bool built = false;
    // All the first frame needs: the script's leading preferences set, the scene built.
    auto build = [&] {
        built = true;
        if (!script.RunLeadingPrefs()) return;
        engine = std::make_unique<Engine>(fixedClock ? 1.0 / 60.0 : 0.0);
        display.Attach(*engine);
        autosave = AttachAutosave(*engine);
        Core::Sheduler::Init();
        SceneManager::LoadScene(sceneName);
    };
    PrefStore::OpenStatus opened = locked;
    if (displayOptions.openWindowLater) {
        // The scene is built and its first frame drawn on a worker while this thread opens
        // the window; neither touches what the other does until they meet.
        std::thread drawing([&] {
            opened = loading.valid() ? loading.get() : locked;
            if (opened == PrefStore::OpenStatus::Failed) return;  // built once the player chose
            build();
            if (engine) display.DrawAhead();
            SDL_TLSCleanup();  // SDL's per-thread data (its error text) of a thread not its own
        });
        SDL_Window* window = Display::OpenWindowFor(displayOptions);
        drawing.join();
        if (!display.ShowIn(window)) {
            AbandonGameScene();
            return 1;
        }
        audio.OpenLater();
        if (engine) LogFirstFrame();
    } else {
        opened = loading.valid() ? loading.get() : locked;
    }
    // A store that cannot be written (full disk, read-only folder...) is left as it is and the
    // player is told why: they may play without saving or quit. Headless, no one can choose.
    if (opened == PrefStore::OpenStatus::Failed) {
        const PrefStore& store = PlayerPrefs::Store();
        std::string message = PlayerPrefs::CannotOpenMessage(store.file(), store.problem());
        Debug::LogError("{0}", message);
        if (o.headless || Display::ShowChoice("Tessaloom", message, "Play without saving", "Quit") != 0) {
            AbandonGameScene();
            return kExitUnsaved;
        }
    }
    // From here on a signal is a normal quit; before, nothing is open that a quit would save,
    // and the boxes above must not hold a signal back.
    QuitSignals quitSignals;
    if (!built) {
        build();
        // The scene as built (the game's: its loading screen) is shown before its first frame
        // runs, as that frame starts the game and draws all of its art.
        if (engine && !o.headless && display.Render(true)) LogFirstFrame();
    }
    if (!engine) {
        Debug::LogError("{0}", script.error());
        return 2;
    }

    const bool paced = !fixedClock;
    int exitCode = 0;
    {
        int background = 0;
        bool paused = false;
        bool toldSaveFailing = false;
        SDL_AddEventWatch(WatchBackground, &background);

        const int frameCap = o.frames >= 0                      ? o.frames
                             : (o.headless && o.script.empty()) ? kHeadlessFrameCap
                                                                : -1;
        using Clock = std::chrono::steady_clock;
        auto nextFrame = Clock::now();
        auto lastDrawnAt = nextFrame;
        uint64_t drawnSoFar = 0;
        for (int frame = 0; frameCap < 0 || frame < frameCap; ++frame) {
            engine->Step();
            audio.Poll();  // takes the sound device once it has opened
            if ((background != 0) != paused) {
                paused = background != 0;
                Pause(paused);
            }
            if (QuitSignals::Raised()) break;  // before any further script line
            if (!o.script.empty()) {
                script.Tick();
                if (script.failed()) {
                    Debug::LogError("{0}", script.error());
                    exitCode = 2;
                    break;
                }
                if (script.done()) break;  // the last line ran, or quit
            }
            if (ToldSaveFailing(o.headless, toldSaveFailing)) break;
            if (display.quitRequested() || engine->quitRequested()) break;
            if (paced) {
                int fps = Application::targetFrameRate > 0 ? Application::targetFrameRate : 60;
                auto now = Clock::now();
                if (display.stats().framesDrawn != drawnSoFar) {
                    drawnSoFar = display.stats().framesDrawn;
                    lastDrawnAt = now;
                }
                // A window whose screen has not changed for a second steps 20 times a second,
                // and any event (a touch, a key, the window) wakes it at once: an idle screen
                // costs next to nothing, and input is answered as fast as ever.
                const bool quiet = !o.headless && now - lastDrawnAt > std::chrono::seconds(1);
                nextFrame += quiet ? std::chrono::nanoseconds(50'000'000LL)
                                   : std::chrono::nanoseconds(1'000'000'000LL / fps);
                // After a long stall, start again from now instead of racing to catch up.
                if (nextFrame < now - std::chrono::milliseconds(250)) nextFrame = now;
                if (!quiet) {
                    std::this_thread::sleep_until(nextFrame);
                } else if (nextFrame > now) {
                    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextFrame - now);
                    if (SDL_WaitEventTimeout(nullptr, static_cast<int>(wait.count()) + 1) == 1)
                        nextFrame = Clock::now();
                }
            }
        }
        if (exitCode == 0) engine->SendApplicationQuit();
        if (!PlayerPrefs::Save() || !PlayerPrefs::Store().IsPersistent()) {
            const std::string& why = PlayerPrefs::Store().problem();
            Debug::LogError("This run's progress is not saved: {0}", why.empty() ? "no store file" : why);
            if (exitCode == 0) exitCode = kExitUnsaved;
        }
        SDL_DelEventWatch(WatchBackground, &background);
        engine->RemoveHook(autosave);
        display.Detach();
        engine.reset();  // scene objects go before the audio and display they use
    }
    PlayerPrefs::Close();
    return exitCode;
}

int Main(int argc, char** argv) {
    ParsedCommandLine cl = ParseCommandLine(argc, argv);
    if (!cl.error.empty()) {
        std::fprintf(stderr, "tessaloom: %s\n%s", cl.error.c_str(), Usage().c_str());
        return 2;
    }
    if (cl.options.help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    int code = Run(cl.options);
    SDL_Quit();  // hints and subsystems that modules set up along the way
    return code;
}

}  // namespace tl::app
