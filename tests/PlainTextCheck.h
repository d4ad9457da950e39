#pragma once

// Checks that windows show outside text as plain text. A label in Qt's automatic format takes
// anything that looks like HTML for HTML, and laying one out that holds <img src="/dev/zero">
// reads the device until memory runs out: so a label is checked before it is ever laid out, and
// the guard below switches an offending label to plain text before Qt lays it out, turning the
// hang into a test failure.

#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <QtTest>

// The hostile names, as a column "Name" of the calling test's data.
inline void AddHostileNames()
{
    QTest::addColumn<QString>("Name");
    QTest::newRow("image of a device") << QStringLiteral("<img src=\"/dev/zero\">");
    QTest::newRow("bold") << QStringLiteral("<b>bold</b>");
    QTest::newRow("entity") << QStringLiteral("&amp;");
    QTest::newRow("link") << QStringLiteral("<a href=x>link</a>");
    // A window title would drop the modification mark "[*]".
    QTest::newRow("title mark") << QStringLiteral("a[*]b");
}

// Every label below Root (Root included) that would not show its text as it is.
inline QStringList RichLabels(const QObject *Root)
{
    QList<QLabel *> Labels = Root->findChildren<QLabel *>();
    if (auto *Self = qobject_cast<QLabel *>(const_cast<QObject *>(Root)))
        Labels << Self;
    QStringList Out;
    for (const QLabel *Label : Labels)
        if (Label->textFormat() != Qt::PlainText && Label->pixmap().isNull())
            Out << Label->objectName() + QLatin1Char('[') + Label->text() + QLatin1Char(']');
    return Out;
}

// Watches every widget that is polished, shown or laid out while it lives; an offending label
// is recorded and made plain before Qt gets to lay it out.
class TRichTextGuard : public QObject
{
public:
    TRichTextGuard() { qApp->installEventFilter(this); }
    ~TRichTextGuard() override { qApp->removeEventFilter(this); }
    QStringList Offenders;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        const QEvent::Type Type = Event->type();
        if (Watched->isWidgetType()
            && (Type == QEvent::Polish || Type == QEvent::Show || Type == QEvent::LayoutRequest)) {
            const QStringList Found = RichLabels(Watched);
            if (!Found.isEmpty()) {
                Offenders << Found;
                for (QLabel *Label : Watched->findChildren<QLabel *>())
                    Label->setTextFormat(Qt::PlainText);
                if (auto *Label = qobject_cast<QLabel *>(Watched))
                    Label->setTextFormat(Qt::PlainText);
            }
        }
        return false;
    }
};

// The label shows Text literally: in plain format, with Text as it is, and as wide as Text
// written out (rich text would show "bold" for "<b>bold</b>"). Only call after RichLabels found
// nothing, so that nothing rich is ever laid out.
inline bool ShowsLiterally(const QLabel *Label, const QString &Text)
{
    return Label && Label->textFormat() == Qt::PlainText && Label->text() == Text
        && Label->sizeHint().width() >= Label->fontMetrics().horizontalAdvance(Text);
}
