#pragma once

#include <functional>

class QEvent;
class QObject;

// A call handed to the thread of Receiver (in practice the user-interface thread). The posted
// event owns the call: Qt deletes a posted event where it was delivered, or where its receiver
// is destroyed first, so the call and what it captured are always released on that thread. (A
// queued functor of QMetaObject::invokeMethod is released by whichever thread drops Qt's
// reference last, which may be the sender after the call ran.)
void PostHandOver(QObject *Receiver, std::function<void()> Fn);
// Called first in Receiver's event(): runs a posted call and returns true; false for any other
// event.
bool RunHandOver(QEvent *Event);

// Qt orders a posted event before its delivery, and a thread's end before QThread::wait
// returns, inside QtCore, where ThreadSanitizer does not see it; these mark the same order for
// it (a release on the sending side, an acquire on the receiving side of Address). Nothing in
// other builds.
void SanitizerRelease(void *Address);
void SanitizerAcquire(void *Address);
