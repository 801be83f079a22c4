// EventQueue: the one queue of events for the server (ad-event records and analytics events).
// Every event is stored in the preference store the moment it is queued (and the store is
// saved at that frame's end), so a restart or a killed process loses none. Events go out in
// order, one request at a time: an ad-event record alone, analytics events in lists of up to
// `batchSize`. They leave the queue when the server takes them (a 2xx answer) or calls them
// malformed (400, 413, 422); after anything else they are tried again a few seconds later.
#pragma once

#include <cstddef>

#include "platform/net/Json.h"

class NetMonobehavior;

class EventQueue {
  public:
    enum class Route { AdLog, Analytics };

    // Adds "eventId" (a number of this install, never reused) to the body.
    static void Enqueue(Route route, tl::Json body);
    static size_t Queued();
    // Events the server has taken in this run.
    static int Sent();
    // Starts the next batch when none is in flight and no failure is cooling down.
    static void Pump(NetMonobehavior& net);

    static inline size_t batchSize = 20;
    static inline double retrySeconds = 5;
    // The oldest events give way beyond this, so the stored queue stays small.
    static inline size_t maxQueued = 500;

    // Forgets the in-memory copy (tests; a new store). A batch in flight is dropped on answer.
    static void Reset();
};
