// The game scene "Game": background, the game manager (which creates "TLM/GamePlay"
// as its child), the end-of-game popups and the loading screen, and the scene-wide
// audio manager and ads facade. RegisterGameScene() registers it and its templates.
#pragma once

void RegisterGameScene();
