#pragma once
// The fault records of the simulated ECU (see SimEcu::addFault).
#include "sim/SimEcu.h"

namespace sim {

struct SimEcu::Fault {
    // Triggers (combined).
    int cmd = -1;
    int nth = 0;
    int after = -1;
    double atMs = -1;
    // Effect.
    QString effect;
    int limit = -1;      // frames it may still affect (-1: unlimited)
    int matched = 0;     // frames of its command seen
    bool fired = false;  // state effects: happened
    bool frameTriggered() const { return cmd >= 0 || nth > 0 || after >= 0; }
};

struct SimEcu::FaultHit {
    bool lost = false;        // no reply, command not executed
    bool unplug = false;
    bool badXor = false, badData = false;
    int lenDelta = 0;
    int truncate = -1;
    int echo = -1, status = -1;
    double delayMs = 0;
    int splitAfter = -1;
    double splitMs = 0;
};

} // namespace sim
