// The message popups of the game screen: the busy spinner, the message with OK and the
// no-connection notice; their layout, art and texts.
#pragma once

namespace tl {
class Transform;
}
class GameManager;
class PopupLoading;
class PopupMessage;
class PopupNoInternet;

struct MessagePopups {
    PopupLoading* loading;
    PopupMessage* message;
    PopupNoInternet* noInternet;
};

// Under the popup canvas, above the popups built before them, hidden until shown. The game
// manager gets the no-connection notice to show at each new game while offline.
MessagePopups BuildMessagePopups(tl::Transform* parent, GameManager* gm);
