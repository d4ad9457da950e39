#include "TransferEstimate.h"

#include <cmath>

void TTransferEstimate::AddSample(qint64 Bytes, qint64 Milliseconds)
{
    FSamples.emplace_back(Bytes, Milliseconds);
    FBytes += Bytes;
    FMilliseconds += Milliseconds;
    // The newest sample stays even when it alone is longer than the window.
    while (FSamples.size() > 1 && FMilliseconds - FSamples.front().second >= RecentMs) {
        FBytes -= FSamples.front().first;
        FMilliseconds -= FSamples.front().second;
        FSamples.pop_front();
    }
}

qint64 TTransferEstimate::SecondsLeft(qint64 Remaining, qint64 RunningMs) const
{
    if (RunningMs < MinimumRunningMs || FBytes <= 0 || FMilliseconds <= 0 || Remaining < 0)
        return -1;
    // In floating point: bytes times milliseconds overflows 64 bits for large jobs.
    return qint64(std::ceil(double(Remaining) * double(FMilliseconds) / double(FBytes) / 1000.0));
}
