#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

// The longest stretch the user-interface thread was busy: the largest gap between the ticks of a
// 1 ms timer, from Start() until Longest() is read.
class TBusyStretch
{
  public:
    TBusyStretch()
    {
        QObject::connect(&FTick, &QTimer::timeout, [this] {
            FLongest = std::max(FLongest, FGap.nsecsElapsed());
            FGap.restart();
        });
    }
    void Start()
    {
        FTick.start(1);
        FGap.start();
    }
    qint64 LongestNs() const { return std::max(FLongest, FGap.nsecsElapsed()); }

  private:
    QTimer FTick;
    QElapsedTimer FGap;
    qint64 FLongest = 0;
};
