// The game scene "Game": background, the game manager (which creates "TLM/GamePlay"
// as its child), the end-of-game popups and the loading screen, and the scene-wide
// audio manager and ads facade. RegisterGameScene() registers it and its templates.
#pragma once

void RegisterGameScene();
// Starts rasterising, on a worker thread, the art the scene's first frame draws across a
// window of that many pixels, so it is ready when the window has opened.
void PrepareGameScene(int pixelWidth, int pixelHeight);
// The run stops before the scene is built: releases what PrepareGameScene started.
void AbandonGameScene();
