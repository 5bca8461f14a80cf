#pragma once
// Cyclic polling while connected and idle: the live block (message 1) at
// every call, the ECU status block (message 2) every sixth call and, three
// calls away from it, the OBD block (message 12) while the ECU's OBD function
// is enabled (message 2 field 2 bit 0x4). While OBD is enabled the
// communication process is told to poll message 12 on its own, and told to
// stop when it is disabled. After the live block, a message that a write
// left to be read again (its read-back failed) is read, one per call.
#include <cstdint>

// The call counter; only LeggiMessaggiCiclici changes it. It advances only
// when polling runs, so requests, offline work or a search pause the cadence
// without resetting it.
inline uint8_t ContatorePolling = 0;

// One polling step (the tick calls it in state 2 with an empty slot).
void LeggiMessaggiCiclici();

// Reads message n as polling does: pipe command 6 with the message's read
// request; on a good pipe result the reply becomes its Risposta and is
// decoded. No link-mode command. True on a good pipe result.
bool LeggiMessaggioCiclico(int n);

// The communication process's own polling of message 12 stopped when it
// runs: the bootloader ignores that request, and every unanswered poll
// would make the process report the ECU as silent.
void FermaPollingObd();
