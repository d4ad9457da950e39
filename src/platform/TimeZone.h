#pragma once

// Pins the local time zone to the system's for the process. Without TZ, glibc looks at
// /etc/localtime again for every local-time conversion, and Qt converts three times per listed
// file; with it, listing a huge folder takes a third of the time. The cost: a change of the
// system's zone is seen after a restart. Call first thing in main(), before any thread starts.
void PinLocalTimeZone();
