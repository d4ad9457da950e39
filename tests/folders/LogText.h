#pragma once

#include "base/Log.h"
#include "base/LogRows.h"

#include <QString>

// The texts of every row of the program's log, joined; the log shows runs of blanks as one.
inline QString LogText()
{
    const TLogRows *Rows = TLog::Instance()->Rows();
    QString Text;
    for (int R = 0; R < Rows->rowCount(); ++R)
        Text += Rows->index(R, TLogRows::colLog).data().toString();
    return Text;
}
