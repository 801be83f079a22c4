/*
 * Keeps two flags that are opposite after either call; both are false before the first start.
 */
#include "extensions/HelpSaveBlock.h"

#include "platform/core/Log.h"

void HelpSaveBlock::StartTutorial(ShapeInfo* /*shapeInfo*/) {
    isComplete = false;
    running_ = true;
    Debug::Log("HelpSaveBlock: park the last shape in the hold slot");
}

void HelpSaveBlock::StopTutorial() {
    isComplete = true;
    running_ = false;
}
