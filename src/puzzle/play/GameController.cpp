/*
 * Translates game modes to and from their names, gives access to the shared controller, and offers
 * a delayed quit and a connection check.
 */
#include "puzzle/play/GameController.h"

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Singleton.h"
#include "platform/device/Device.h"

const char* GameModeName(GameMode mode) {
    switch (mode) {
        case GameMode::CLASSIC:
            return "CLASSIC";
        case GameMode::TIMED:
            return "TIMED";
        case GameMode::BLAST:
            return "BLAST";
        case GameMode::ADVANCE:
            return "ADVANCE";
        case GameMode::CHALLENGE:
            return "CHALLENGE";
    }
    // Reached just for a value outside the enumeration, which then counts as CLASSIC.
    return "CLASSIC";
}

std::optional<GameMode> GameModeFromName(std::string_view name) {
    // Compares against GameModeName, so both directions share one spelling; the match is exact and
    // case-sensitive. A new mode must be added to this list too.
    for (GameMode m :
         {GameMode::CLASSIC, GameMode::TIMED, GameMode::BLAST, GameMode::ADVANCE, GameMode::CHALLENGE})
        if (name == GameModeName(m)) return m;
    return std::nullopt;
}

GameController* GameController::Instance() {
    return tl::Singleton<GameController>::Instance();
}

void GameController::Awake() {
    // Height over width, so 1080 by 1920 gives about 1.78. With no width yet, the default stays.
    if (tl::Screen::width > 0) screenAspect = float(tl::Screen::height) / float(tl::Screen::width);
}

void GameController::QuitGame() {
    Invoke("QuitGameWithDelay", 0.5f, [] {
        // The engine is looked up when the delay ends, not when the quit is asked for.
        if (auto* e = tl::Engine::Current()) e->RequestQuit();
    });
}

bool GameController::isInternetAvailable() const {
    auto r = tl::Device::InternetReachability();
    return r == tl::NetworkReachability::ReachableViaCarrierDataNetwork ||
           r == tl::NetworkReachability::ReachableViaLocalAreaNetwork;
}
