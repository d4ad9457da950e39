#pragma once

#include <QtGlobal>
#include <deque>
#include <utility>

// The time a job still needs, from its recent speed: the bytes of the samples of the last few
// seconds over their time, so that a slow start or a pause long ago does not skew it. Fed by the
// progress window's timer with each sample's bytes and length.
class TTransferEstimate
{
  public:
    void AddSample(qint64 Bytes, qint64 Milliseconds);
    // Seconds left for Remaining bytes, rounded up; -1 while no estimate can be given: the job has
    // run less than MinimumRunningMs, or nothing moved in the recent samples.
    qint64 SecondsLeft(qint64 Remaining, qint64 RunningMs) const;

    static constexpr qint64 RecentMs = 5000;
    static constexpr qint64 MinimumRunningMs = 3000;

  private:
    std::deque<std::pair<qint64, qint64>> FSamples; // bytes, milliseconds; oldest first
    qint64 FBytes = 0, FMilliseconds = 0;           // their sums
};
