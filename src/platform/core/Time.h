// Frame time, as the game reads it. Set by the Engine at the start of every frame.
#pragma once

namespace tl {

struct Time {
    static inline float time = 0;               // game time of this frame, seconds (scaled)
    static inline float deltaTime = 0;          // scaled, clamped to maximumDeltaTime
    static inline float unscaledTime = 0;       // real time of this frame
    static inline float unscaledDeltaTime = 0;  // real seconds since the previous frame
    static inline float timeScale = 1;          // 0 stops game time; waits and tweens on it stand still
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    static inline double timeAsDouble = 0;
    static inline double unscaledTimeAsDouble = 0;
    static inline int frameCount = 0;  // frames begun so far; the first frame is 1
    // Real seconds since start, read now (not frozen at the frame start).
    static float realtimeSinceStartup();
};

struct Application {
    static inline int targetFrameRate = 60;
    static inline bool isFocused = true;
    static inline bool isPaused = false;
};

}  // namespace tl
