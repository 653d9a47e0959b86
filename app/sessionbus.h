#pragma once

// The session bus as a start finds it, before any connection is made: the
// toolkit's connection waits for the bus's greeting and first reply for many
// seconds, and the toolkit itself connects while it starts up.
namespace SessionBus {
// Whether the bus answers the first line of a connection's greeting within
// timeoutMs; true, too, for an address this cannot try (another transport),
// which the toolkit is left to reach.
bool answers(int timeoutMs);
// Makes every later connection of this process, the toolkit's included,
// fail at once instead of waiting on a bus that does not answer.
void disable();
} // namespace SessionBus
