#pragma once

#include <QString>

// Outside text (names, paths, log lines, language strings) shown as it is. Labels take it with
// Qt::PlainText; these cover the places that have no plain format of their own.

// A window title: "[*]" would otherwise be taken for the modification mark and dropped.
QString PlainWindowTitle(const QString &Text);
// A tool tip: tool tips take text that looks like HTML for HTML, so such text is escaped.
QString PlainToolTip(const QString &Text);
