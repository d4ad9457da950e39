/*
 * Shows the program log in a small tool window and lends the log what only a visible window can
 * supply. Construction builds the widgets first and then binds to TLog: its rows reach the list
 * through a proxy that adds colours and icons, while four callbacks give the log text width, wrap
 * width, a way to show the window and the screen size. These callbacks hold the window's pointer,
 * so the destructor takes them back. Level changes, saving and clearing go straight to the log,
 * which each of them looks up anew and skips when it is gone.
 */
#include "LogWindow_main.h"

#include "base/Log.h"
#include "base/LogRows.h"
#include "base/TranslationStrings.h"
#include "folders/ui/CentredWindow.h"
#include "folders/ui/PlainText.h"
#include "platform/ProgramFolders.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace {

// Colours and icons of the log rows by their entry's kind.
class TLogViewModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Answers three display roles itself and passes the rest to the source model. The lookups of
    // KindRole and ImageIndexRole come back through this same method, but they land in the default
    // branch and so reach the rows without endless recursion.
    QVariant data(const QModelIndex &Index, int Role) const override
    {
        switch (Role) {
        case Qt::ForegroundRole:
            return QColor(Index.data(TLogRows::KindRole).toInt() == lkError ? Qt::red : Qt::black);
        case Qt::BackgroundRole:
            return Index.column() == TLogRows::colTime ? QColor(255, 255, 230) : QColor(254, 254, 254);
        case Qt::DecorationRole:
            // Icons belong to the time column; the text column gets an empty value and so draws
            // none.
            return Index.column() == TLogRows::colTime ? IconOf(Index.data(TLogRows::ImageIndexRole).toInt()) : QVariant();
        default:
            return QIdentityProxyModel::data(Index, Role);
        }
    }

private:
    static QVariant IconOf(int ImageIndex)
    {
        static const QStyle::StandardPixmap Icons[] = {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxCritical,
                                                       QStyle::SP_DialogApplyButton, QStyle::SP_ComputerIcon};
        // Keeps the index inside the four-entry table: 3 gives the computer icon, while -1 or 4
        // gives an empty value and the row has no icon. A longer table needs this upper limit
        // raised too.
        if (ImageIndex < 0 || ImageIndex > 3)
            return {};
        return QApplication::style()->standardIcon(Icons[ImageIndex]);
    }
};

} // namespace

TLogWindow_Form::TLogWindow_Form(QWidget *Parent)
    : QWidget(Parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , FTitleLabel(new QLabel(this))
    , FLogListView(new QTreeView(this))
    , FVerboseLabel(new QLabel(this))
    , FVerboseEdit(new QLineEdit(this))
    , FSaveButton(new QPushButton(this))
    , FClearButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("LogWindow_Form"));
    resize(520, 300);
    FTitleLabel->setObjectName(QStringLiteral("Title_Label"));
    FTitleLabel->setTextFormat(Qt::PlainText);
    FVerboseLabel->setTextFormat(Qt::PlainText);
    FTitleLabel->setStyleSheet(QStringLiteral("background: navy; color: white; font-weight: bold; padding: 3px;"));

    FLogListView->setObjectName(QStringLiteral("LogListView"));
    FLogListView->setRootIsDecorated(false);
    FLogListView->setHeaderHidden(true);
    FLogListView->setUniformRowHeights(true);
    FLogListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FLogListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FLogListView->setIconSize(QSize(16, 16));

    FVerboseEdit->setObjectName(QStringLiteral("Verbose_Edit"));
    FVerboseEdit->setMaximumWidth(50);
    FSaveButton->setObjectName(QStringLiteral("Save_Button"));
    FClearButton->setObjectName(QStringLiteral("Clear_Button"));
    connect(FVerboseEdit, &QLineEdit::returnPressed, this, &TLogWindow_Form::Verbose_EditReturnPressed);
    connect(FSaveButton, &QPushButton::clicked, this, &TLogWindow_Form::Save_ButtonClick);
    connect(FClearButton, &QPushButton::clicked, this, &TLogWindow_Form::Clear_ButtonClick);

    auto *Bottom = new QHBoxLayout;
    Bottom->addWidget(FVerboseLabel);
    Bottom->addWidget(FVerboseEdit);
    Bottom->addStretch();
    Bottom->addWidget(FSaveButton);
    Bottom->addWidget(FClearButton);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(2, 2, 2, 2);
    Layout->addWidget(FTitleLabel);
    Layout->addWidget(FLogListView, 1);
    Layout->addLayout(Bottom);

    // Comes after the widgets are made and named, because binding sets the list's model and fills
    // the verbose edit.
    BindLog();
    ApplyTranslation();
}

TLogWindow_Form::~TLogWindow_Form()
{
    // The callbacks capture this window, so a log that lives longer must not keep them. A log that
    // has already gone leaves nothing to undo.
    if (TLog *L = TLog::Instance()) {
        L->TextWidth = nullptr;
        L->WrapWidth = nullptr;
        L->ShowWindow = nullptr;
        L->ScreenResolution = nullptr;
    }
}

void TLogWindow_Form::BindLog()
{
    TLog *L = TLog::Instance();
    // Without a log the window still opens, but with no model and an empty level field.
    if (!L)
        return;
    auto *Proxy = new TLogViewModel(this);
    Proxy->setSourceModel(L->Rows());
    FLogListView->setModel(Proxy);
    // At least the time and its icon, whatever the font.
    const int TimeWidth = FLogListView->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00 XX")) + 32;
    // The measured text plus 32 pixels competes with a floor of 80: a text of 60 pixels gives 92,
    // one of 40 gives 72 and so the column becomes 80.
    FLogListView->setColumnWidth(TLogRows::colTime, qMax(80, TimeWidth));
    FLogListView->setColumnWidth(TLogRows::colLog, 410);
    // The list is the context object, so the connection ends with it and the lambda cannot run on
    // a destroyed view.
    connect(L->Rows(), &QAbstractItemModel::rowsInserted, FLogListView, [this] { FLogListView->scrollToBottom(); });
    FVerboseEdit->setText(QString::number(L->VerboseLevel()));
    L->TextWidth = [this](const QString &Text) { return FLogListView->fontMetrics().horizontalAdvance(Text); };
    // Read at each call, so a column the user has widened counts. At the initial 410 pixels the
    // log may use 390.
    L->WrapWidth = [this] { return FLogListView->columnWidth(TLogRows::colLog) - 20; };
    L->ShowWindow = [this] { show(); };
    L->ScreenResolution = [] {
        const QScreen *Screen = QGuiApplication::primaryScreen();
        // Yields for example "1920x1080", or an empty text when there is no primary screen.
        return Screen ? QStringLiteral("%1x%2").arg(Screen->size().width()).arg(Screen->size().height()) : QString();
    };
}

void TLogWindow_Form::ApplyTranslation()
{
    setWindowTitle(PlainWindowTitle(Tr(TStr::Trans_LoggingForm_Caption)));
    FTitleLabel->setText(Tr(TStr::Trans_LoggingForm_TitleCaption));
    FVerboseLabel->setText(Tr(TStr::Trans_LoggingForm_DebugVerboseTitle));
    FSaveButton->setText(Tr(TStr::Trans_LoggingForm_Save));
    FClearButton->setText(Tr(TStr::Trans_LoggingForm_Clear));
}

// std::exchange returns the old FPlaced while setting it, so centring runs on the first showing
// and is skipped on later ones.
void TLogWindow_Form::showEvent(QShowEvent *Event)
{
    // Later showings keep where the user put it.
    if (!std::exchange(FPlaced, true))
        CentreOverMainWindow(this);
    QWidget::showEvent(Event);
}

void TLogWindow_Form::Verbose_EditReturnPressed()
{
    bool Ok = false;
    int Level = FVerboseEdit->text().trimmed().toInt(&Ok);
    // "250" becomes 100, "-5" becomes 0 and "abc" or an empty field becomes 10. The field is then
    // rewritten, so it shows the level really in force.
    Level = Ok ? qBound(0, Level, 100) : 10;
    FVerboseEdit->setText(QString::number(Level));
    if (TLog *L = TLog::Instance())
        L->SetVerboseLevel(Level);
    Log(QStringLiteral("MainForm:LogWindow:Verbose level changed to ") + QString::number(Level), lkNotice, 100000);
}

void TLogWindow_Form::Save_ButtonClick()
{
    const QString FileName
        = QFileDialog::getSaveFileName(this, PlainWindowTitle(Tr(TStr::Trans_LoggingForm_Save)),
                                       ProgramFolders().ApplicationFolder + QStringLiteral("log.txt"));
    // A cancelled dialog returns an empty name, and nothing is written.
    if (!FileName.isEmpty())
        if (TLog *L = TLog::Instance())
            L->SaveLog(FileName);
}

void TLogWindow_Form::Clear_ButtonClick()
{
    if (TLog *L = TLog::Instance())
        L->Rows()->Clear();
}
