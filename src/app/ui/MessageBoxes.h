#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>

class QLabel;
class QProgressBar;

// The program's own message, input and status boxes. Titles and button captions follow the
// dialog language of the loaded language file.
enum TMessageKind : std::uint8_t { mkWarning, mkError, mkInformation, mkConfirmation };

// The answers, with the values the program's callers compare against.
inline constexpr int idOk = 1;
inline constexpr int idCancel = 2;
inline constexpr int idYes = 6;
inline constexpr int idNo = 7;

// A modal box; a confirmation has Yes and No (closing it answers No), the others OK.
int MessageBox(QWidget *Parent, const QString &Text, TMessageKind Kind);

// One edit of at most 255 characters with OK and Cancel; true and the edited text on OK.
bool InputBox(QWidget *Parent, const QString &Caption, const QString &Prompt, QString &Value);

// A borderless, always-on-top box with a text and a progress bar for long operations.
class TStatusBox : public QWidget
{
    Q_OBJECT
public:
    explicit TStatusBox(QWidget *Parent = nullptr);
    void SetText(const QString &Text);
    void SetProgress(int Position, int Maximum);

private:
    QLabel *FText;
    QProgressBar *FProgress;
};
