#pragma once

class QFont;
class QString;

// Gives Font the family Family, as the console's Font.Name and the stored list fonts name it. A
// family this system lacks is matched by fontconfig, except Fixedsys: its fallback would be a
// wider monospace font, in which texts sized for Fixedsys (the lists' column headers) no longer
// fit, so it becomes the monospace font condensed to about Fixedsys' width. The name itself is
// kept, so that queries and the configuration still read "Fixedsys".
void SetFontFamily(QFont &Font, const QString &Family);
