/*
 * Checks ProcessConfiguration in both directions: a TConfiguration is saved to a config.ini in a
 * temporary folder, then the file is read back through TMemIniFile, as raw bytes, or by loading it
 * into a fresh object. The Save and Load helpers fix the arguments that stay the same, and
 * WriteConfig plants hand-written files for bad, foreign or unreadable content. Before each test
 * function and each data row, init() removes the folder and the autostart entry and resets the
 * default locale, so a test must create the files it needs. The log is shared by the whole run and
 * is not reset there; tests that count its entries take a row count or clear it themselves.
 */
#include "../SmallDisk.h"
#include "../folders/LogText.h"
#include "app/core/Configuration.h"
#include "app/core/ProcessConfiguration.h"
#include "core/MemIniFile.h"
#include "utilities/core/TextEncryption.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every setting away from its default.
TConfiguration Changed()
{
    // Assigned field by field, so a new setting needs a line here; otherwise it keeps its default,
    // and the round trip would pass even if the setting were never stored.
    TConfiguration C;
    C.SaveConfigOnClose = false;
    C.SaveConfigOnChange = true;
    C.RunOVWithWindows = true;
    C.AddOVToShellContext = true;
    C.MinimizeToSystemTray = true;
    C.UseWindowsContextMenu = true;
    C.SetOrvanelAsDefaultExplorer = true;
    C.Language = QStringLiteral("German.lng");
    // Sums of powers of two, which a float holds exactly, so the values compare equal after a trip
    // through decimal text.
    C.Ratios = {0.25f, 0.75f, 0.125f};
    C.WindowBounds = QRect(-10, 20, 900, 700);
    C.ExtendedMenus = false;
    C.LastOVUpdateVisible = QStringLiteral("5.0.0.2");
    C.UseAutoUpdate = true;
    C.UpdateRefreshTime = 3;
    // A leap day with a fraction of a second, so that both the day count and the milliseconds must
    // survive the trip through the file.
    C.LastAutoUpdate = QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10, 250));
    C.Proxy_UseProxy = true;
    C.Proxy_IP = QStringLiteral("127.0.0.1");
    C.Proxy_Port = 3128;
    C.Proxy_User = QStringLiteral("m\u00fcller");
    // Holds a non-ASCII letter and characters that mean something in an INI file, a semicolon, an
    // equals sign and a backslash.
    C.Proxy_Password = QStringLiteral("s3cr\u00e9t;=\\");
    C.AskBeforeOverwrite = false;
    C.AskBeforeDelete = false;
    C.ApplySourceAttr = true;
    C.ApplySourceDate = false;
    C.CancelOnReadError = false;
    C.CloseDialogAfterDone = false;
    C.CopyBufferSize = 65536;
    C.OnDragNDrop = 1;
    C.WeatherEnabled = true;
    C.WeatherCityName = QStringLiteral("Bergen");
    C.WeatherCityID = QStringLiteral("NOXX0002");
    C.WeatherTemperature = QStringLiteral("f");
    C.GlobalTimeEnabled = true;
    C.BookmarksWidth = 240;
    return C;
}

} // namespace

// Qt Test runs the slots in the order they are declared and calls each function once per row of
// its _data partner.
class tst_Configuration : public QObject
{
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void everyKeyRoundTrips_data();
    void everyKeyRoundTrips();
    void missingFileGivesDefaults();
    void badValues_data();
    void badValues();
    void bufferSizeFromText_data();
    void bufferSizeFromText();
    void floatsAcrossLocales();
    void passwordIsStoredEncrypted();
    void unknownContentSurvivesSave();
    void saveOnCloseOffWritesOnlyThatKey();
    void forceWritesAll();
    void stepsInOrder();
    void unreadableFileIsNeverReplaced();
    void fileIsPrivate();
    void fullDiskKeepsTheFile();

  private:
    // Ends with a slash because FileName() appends the file's name directly.
    QString Folder() const { return FDir.path() + QStringLiteral("/config/"); }
    QString FileName() const { return Folder() + QStringLiteral("config.ini"); }
    // A failed QVERIFY in here marks the test as failed but leaves only this helper; the calling
    // test runs on. The file is closed, and so written out, when the helper returns.
    void WriteConfig(const QByteArray &Text)
    {
        QDir().mkpath(Folder());
        QFile File(FileName());
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write(Text);
    }
    // Gives empty bytes when the file cannot be opened, so a missing file and an empty one look
    // the same here.
    QByteArray ConfigBytes() const
    {
        QFile File(FileName());
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }
    // Force defaults to true because Changed() turns SaveConfigOnClose off, and an unforced save
    // would then write that one key only.
    bool Save(TConfiguration &C, bool Force = true, const TConfigurationHooks &Hooks = {})
    {
        return ProcessConfiguration(true, Force, C, Folder(), QStringLiteral("/usr/bin/orvanel"), Hooks);
    }
    TConfiguration Load(const TConfigurationHooks &Hooks = {})
    {
        TConfiguration C;
        // The window bounds must be set before the load: they are what a file without window keys
        // leaves in place, as missingFileGivesDefaults expects.
        C.WindowBounds = QRect(0, 0, 1024, 768);
        ProcessConfiguration(false, false, C, Folder(), QStringLiteral("/usr/bin/orvanel"), Hooks);
        return C;
    }

    // One folder for the whole run, deleted with the test object; init() empties it between tests.
    QTemporaryDir FDir;
};

void tst_Configuration::initTestCase()
{
    // Must come before the tests, which reach the log through TLog::Instance().
    TLog::Create(false);
}

void tst_Configuration::init()
{
    QDir(Folder()).removeRecursively();
    // The autostart entry lies in the home directory, outside FDir, so it needs its own removal.
    // One left by an earlier save would break the check in saveOnCloseOffWritesOnlyThatKey that
    // none was made.
    QFile::remove(QDir::homePath() + "/.config/autostart/orvanel.desktop");
    // The default locale is process-wide, and floatsAcrossLocales changes it; the decimal points
    // expected in everyKeyRoundTrips rely on this reset.
    QLocale::setDefault(QLocale::c());
}

void tst_Configuration::everyKeyRoundTrips_data()
{
    QTest::addColumn<QString>("Section");
    QTest::addColumn<QString>("Key");
    QTest::addColumn<QString>("Text");
    // The exact text expected in the file for each value in Changed(), so the two lists must be
    // changed together. Dates are stored as days since 30 December 1899: 29 February 2024 is day
    // 45351, and 13:45:10.250 is 49510.25 of 86400 seconds, or 0.5730353009. The proxy password is
    // left out, as passwordIsStoredEncrypted covers it.
    const struct {
        const char *Section, *Key, *Text;
    } Keys[] = {
        {"General", "Configuration_General_SaveConfigOnClose", "0"},
        {"General", "Configuration_General_SaveConfigOnChange", "1"},
        {"General", "Configuration_General_RunOVWithWindows", "1"},
        {"General", "Configuration_General_AddOVToShellContext", "1"},
        {"General", "Configuration_General_MinimizeToSystemTray", "1"},
        {"General", "Configuration_General_UseWindowsContextMenu", "1"},
        {"General", "Configuration_General_SetOrvanelAsDefaultExplorer", "1"},
        {"General", "Language", "German.lng"},
        {"General", "VerticalSplitLeft", "0.25"},
        {"General", "VerticalSplitRight", "0.75"},
        {"General", "HorizontalSplit", "0.125"},
        {"General", "WindowLeft", "-10"},
        {"General", "WindowTop", "20"},
        {"General", "WindowWidth", "900"},
        {"General", "WindowHeight", "700"},
        {"General", "ExtendedMenus", "0"},
        {"General", "LastOVUpdateVisible", "5.0.0.2"},
        {"Update", "UseAutoUpdate", "1"},
        {"Update", "UpdateRefreshTime", "3"},
        {"Update", "LastAutoUpdate", "45351.5730353009"}, // 29 Feb 2024 13:45:10.250 as days
        {"Update", "Proxy_UseProxy", "1"},
        {"Update", "Proxy_IP", "127.0.0.1"},
        {"Update", "Proxy_Port", "3128"},
        {"Update", "Proxy_User", "m\u00fcller"},
        {"FileCopy", "AskBeforeOverwrite", "0"},
        {"FileCopy", "AskBeforeDelete", "0"},
        {"FileCopy", "ApplySourceAttr", "1"},
        {"FileCopy", "ApplySourceDate", "0"},
        {"FileCopy", "CancelOnReadError", "0"},
        {"FileCopy", "CloseDialogAfterDone", "0"},
        {"FileCopy", "CopyBufferSize", "65536"},
        {"FileCopy", "OnDragNDrop", "1"},
        {"Gimicks.Weather", "Enabled", "1"},
        {"Gimicks.Weather", "CityName", "Bergen"},
        {"Gimicks.Weather", "CityID", "NOXX0002"},
        {"Gimicks.Weather", "Temperature", "f"},
        {"Gimicks.GlobalTime", "Enable", "1"},
        {"Bookmarks", "Width", "240"},
    };
    // The key alone names the row, so keys must stay distinct across sections. Only the value can
    // hold non-ASCII text and is therefore read as UTF-8.
    for (const auto &K : Keys)
        QTest::newRow(K.Key) << QString::fromLatin1(K.Section) << QString::fromLatin1(K.Key)
                             << QString::fromUtf8(K.Text);
}

void tst_Configuration::everyKeyRoundTrips()
{
    QFETCH(QString, Section);
    QFETCH(QString, Key);
    TConfiguration Written = Changed();
    QVERIFY(Save(Written));
    // Checks the stored text as well as the loaded value: a key renamed in both the save and the
    // load would still round trip, but would no longer match existing files. The fallback text
    // tells an absent key from an empty one.
    QTEST(TMemIniFile(FileName()).ReadString(Section, Key, QStringLiteral("(missing)")), "Text");
    QCOMPARE(Load(), Changed());
}

void tst_Configuration::missingFileGivesDefaults()
{
    // Without a stored date the load is expected to give the current time, which can only be
    // checked against a range. That time is then copied into Expected so that all other fields can
    // be compared at once.
    const QDateTime Before = QDateTime::currentDateTime().addSecs(-1);
    TConfiguration Read = Load();
    QVERIFY(Read.LastAutoUpdate >= Before && Read.LastAutoUpdate <= QDateTime::currentDateTime().addSecs(1));
    TConfiguration Expected;
    Expected.WindowBounds = QRect(0, 0, 1024, 768);
    Expected.LastAutoUpdate = Read.LastAutoUpdate;
    QCOMPARE(Read, Expected);
    QVERIFY(!QFileInfo::exists(FileName())); // a load writes nothing
}

void tst_Configuration::badValues_data()
{
    // Two kinds of bad value are told apart. A number out of range is moved to the nearest limit
    // without a log entry: buffer 5 becomes 10, ratio 7 becomes 1, refresh 9 becomes 3. Text that
    // is no usable number, "nan" included, gives the default and is logged. Each row spoils one
    // setting, and the other columns show that the rest keep their defaults.
    QTest::addColumn<QByteArray>("File");
    QTest::addColumn<int>("BufferSize");
    QTest::addColumn<float>("HorizontalSplit");
    QTest::addColumn<int>("RefreshTime");
    QTest::addColumn<bool>("Logged");
    QTest::newRow("buffer 5") << QByteArray("[FileCopy]\nCopyBufferSize=5\n") << 10 << 0.5f << 1 << false;
    QTest::newRow("buffer abc") << QByteArray("[FileCopy]\nCopyBufferSize=abc\n") << 8124 << 0.5f << 1 << true;
    QTest::newRow("buffer huge") << QByteArray("[FileCopy]\nCopyBufferSize=2000000000\n") << 67108864 << 0.5f << 1
                                 << false;
    QTest::newRow("ratio text") << QByteArray("[General]\nHorizontalSplit=half\n") << 8124 << 0.5f << 1 << true;
    QTest::newRow("ratio nan") << QByteArray("[General]\nHorizontalSplit=nan\n") << 8124 << 0.5f << 1 << true;
    QTest::newRow("ratio 7") << QByteArray("[General]\nHorizontalSplit=7\n") << 8124 << 1.0f << 1 << false;
    QTest::newRow("refresh 9") << QByteArray("[Update]\nUpdateRefreshTime=9\n") << 8124 << 0.5f << 3 << false;
    QTest::newRow("refresh x") << QByteArray("[Update]\nUpdateRefreshTime=x\n") << 8124 << 0.5f << 1 << true;
}

void tst_Configuration::badValues()
{
    QFETCH(QByteArray, File);
    WriteConfig(File);
    // Counted before the load, so that a message left in the log by an earlier test is not taken
    // for a new one.
    const int Rows = TLog::Instance()->Rows()->rowCount();
    const TConfiguration C = Load();
    QTEST(C.CopyBufferSize, "BufferSize");
    QTEST(C.Ratios.HorizontalSplit, "HorizontalSplit");
    QTEST(C.UpdateRefreshTime, "RefreshTime");
    const bool Logged = LogText().contains(QStringLiteral("Invalid value"));
    QTEST(Logged && TLog::Instance()->Rows()->rowCount() > Rows, "Logged");
    // Cleared so that the next row does not find this row's message.
    TLog::Instance()->Rows()->Clear();
}

void tst_Configuration::bufferSizeFromText_data()
{
    // The same limits and default as in badValues_data. Blanks around the number are ignored, and
    // 99999999999, too large for a 32-bit int, must give the upper limit, not the default as "abc"
    // does.
    QTest::addColumn<QString>("Text");
    QTest::addColumn<int>("Size");
    QTest::newRow("5") << "5" << 10;
    QTest::newRow("abc") << "abc" << 8124;
    QTest::newRow("empty") << "" << 8124;
    QTest::newRow("65536") << " 65536 " << 65536;
    QTest::newRow("negative") << "-1" << 10;
    QTest::newRow("beyond int") << "99999999999" << 67108864;
}

void tst_Configuration::bufferSizeFromText()
{
    QFETCH(QString, Text);
    QTEST(CopyBufferSizeFromText(Text), "Size");
}

void tst_Configuration::floatsAcrossLocales()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TConfiguration Written = Changed();
    QVERIFY(Save(Written));
    // Saving follows the default locale, so the file holds a decimal comma. The load below runs
    // under a locale with a decimal point and must still read 0.25; the date is also stored as a
    // fractional number and goes the same way.
    QCOMPARE(TMemIniFile(FileName()).ReadString("General", "VerticalSplitLeft", ""), QStringLiteral("0,25"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const TConfiguration Read = Load();
    QCOMPARE(Read.Ratios, Changed().Ratios);
    QCOMPARE(Read.LastAutoUpdate, Changed().LastAutoUpdate);
}

void tst_Configuration::passwordIsStoredEncrypted()
{
    TConfiguration Written = Changed();
    QVERIFY(Save(Written));
    const QString Stored = TMemIniFile(FileName()).ReadString("Update", "Proxy_Passwrd", "");
    // Builds the expected text from the UTF-8 password, which pins the pass phrase, the encryption
    // and the Base64 step. A change to one of them would leave passwords in existing files
    // unreadable.
    QCOMPARE(Stored, Base64Encode(EncryptString("Lm4pZk7tbVn", Changed().Proxy_Password.toUtf8())));
    QVERIFY(!ConfigBytes().contains(Changed().Proxy_Password.toUtf8()));

    // Another pass phrase, a setting of its own, reads other bytes without an error.
    TMemIniFile Ini(FileName());
    Ini.WriteString("Update", "Proxy_PassPhrase", "other");
    QVERIFY(Ini.UpdateFile());
    QVERIFY(Load().Proxy_Password != Changed().Proxy_Password);

    Written.Proxy_Password.clear();
    QVERIFY(Save(Written));
    // The fallback "x" would show up if the key were missing, so this also proves that an empty
    // password is still written.
    QCOMPARE(TMemIniFile(FileName()).ReadString("Update", "Proxy_Passwrd", "x"), QString());
    QCOMPARE(Load().Proxy_Password, QString());

    // A stored value of an illegal length reads as empty and is logged.
    WriteConfig("[Update]\nProxy_Passwrd=QUJ\n");
    // Three characters cannot be whole Base64, which comes in groups of four.
    QCOMPARE(Load().Proxy_Password, QString());
    QVERIFY(LogText().contains(QStringLiteral("Base64ToStr: illegal input length!")));
}

void tst_Configuration::unknownContentSurvivesSave()
{
    // Mixes a leading comment, foreign sections and a foreign key with one key that the save owns,
    // Language, which alone must change in place.
    WriteConfig(
        "; kept\n[ShortCut]\nView_Log=16460\n[General]\nSomethingElse=x\nLanguage=old.lng\n[PreviewWindows]\nTop=3\n");
    TConfiguration Written = Changed();
    QVERIFY(Save(Written));
    const TMemIniFile Ini(FileName());
    QCOMPARE(Ini.ReadString("ShortCut", "View_Log", ""), QStringLiteral("16460"));
    QCOMPARE(Ini.ReadString("General", "SomethingElse", ""), QStringLiteral("x"));
    QCOMPARE(Ini.ReadString("General", "Language", ""), QStringLiteral("German.lng"));
    QCOMPARE(Ini.ReadString("PreviewWindows", "Top", ""), QStringLiteral("3"));
    // The comment and the section order are not visible through TMemIniFile's values, so the raw
    // bytes are checked.
    QVERIFY(ConfigBytes().startsWith("; kept\n[ShortCut]\n"));
}

void tst_Configuration::saveOnCloseOffWritesOnlyThatKey()
{
    WriteConfig("[General]\nLanguage=old.lng\nConfiguration_General_SaveConfigOnClose=1\n");
    TConfiguration Written = Changed(); // save on close off
    bool WindowsSaved = false;
    TConfigurationHooks Hooks;
    Hooks.SaveWindows = [&](TMemIniFile &) { WindowsSaved = true; };
    QVERIFY(Save(Written, false, Hooks));
    // Comparing all bytes also proves that no other key was added and that the old Language
    // stayed, although Written holds another one.
    QCOMPARE(ConfigBytes(), QByteArray("[General]\nLanguage=old.lng\nConfiguration_General_SaveConfigOnClose=0\n\n"));
    QVERIFY(!WindowsSaved);
    // Changed() has RunOVWithWindows on, so a full save would have made this entry, as
    // forceWritesAll shows.
    QVERIFY(!QFileInfo::exists(QDir::homePath() + "/.config/autostart/orvanel.desktop")); // no registry step
}

void tst_Configuration::forceWritesAll()
{
    TConfiguration Written = Changed(); // save on close off, but the settings dialog forces
    QVERIFY(Save(Written, true));
    QCOMPARE(TMemIniFile(FileName()).ReadString("Bookmarks", "Width", ""), QStringLiteral("240"));
    QVERIFY(QFileInfo::exists(QDir::homePath() + "/.config/autostart/orvanel.desktop"));
}

void tst_Configuration::stepsInOrder()
{
    QStringList Steps;
    TConfigurationHooks Hooks;
    // init() has removed the folder, so finding it here proves that the save creates it before
    // calling this hook.
    Hooks.SaveBookmarks = [&] { Steps << "SaveBookmarks" << (QFileInfo::exists(Folder()) ? "folder" : "no folder"); };
    Hooks.SaveWindows = [&](TMemIniFile &Ini) {
        Steps << "SaveWindows";
        // Read back by LoadWindows below, which shows that the hook runs before the file is
        // written and that its changes reach the disk.
        Ini.WriteString("FileView1", "Folder", "/tmp/");
    };
    Hooks.LoadWindows = [&](const TMemIniFile &Ini) {
        Steps << "LoadWindows:" + Ini.ReadString("FileView1", "Folder", "");
    };
    Hooks.Loaded = [&](const TMemIniFile &) { Steps << "Loaded"; };
    Hooks.ApplyLayout = [&] { Steps << "ApplyLayout"; };
    Hooks.LoadTools = [&] { Steps << "LoadTools"; };
    Hooks.LoadBookmarks = [&] { Steps << "LoadBookmarks"; };
    TConfiguration C;
    // Not forced: this relies on SaveConfigOnClose being on by default, or SaveWindows would not
    // be called.
    QVERIFY(Save(C, false, Hooks));
    QCOMPARE(Steps, QStringList({"SaveBookmarks", "folder", "SaveWindows", "ApplyLayout"}));
    Steps.clear();
    Load(Hooks);
    QCOMPARE(Steps, QStringList({"LoadWindows:/tmp/", "Loaded", "ApplyLayout", "LoadTools", "LoadBookmarks"}));
}

void tst_Configuration::unreadableFileIsNeverReplaced()
{
    // A folder in the file's place cannot be read, even by root.
    QVERIFY(QDir().mkpath(FileName()));
    // The same object must be used for the saves below, since it comes from the failed load. In
    // fileIsPrivate a fresh object saves to the same path and succeeds.
    TConfiguration C = Load();
    QVERIFY(LogText().contains(FileName()));
    C.Language = QStringLiteral("x.lng");
    QVERIFY(!Save(C));
    QVERIFY(QFileInfo(FileName()).isDir());
    // Readable again by the time of the save: still not replaced by the defaults read at start.
    QVERIFY(QDir(FileName()).removeRecursively());
    WriteConfig("[General]\nLanguage=mine.lng\n");
    QVERIFY(!Save(C));
    QCOMPARE(ConfigBytes(), QByteArray("[General]\nLanguage=mine.lng\n"));
}

void tst_Configuration::fileIsPrivate()
{
    WriteConfig("[General]\n");
    // Lets others read the file first, so the save has to tighten existing permissions and not
    // just create a new file with strict ones.
    QVERIFY(QFile::setPermissions(FileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    TConfiguration C = Changed();
    QVERIFY(Save(C));
    const QFile::Permissions Mode = QFile::permissions(FileName());
    // Single flags are tested, not the whole value, because Qt also reports the rights of the
    // current user in it.
    QVERIFY(Mode.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(!(Mode & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
}

// A full disk once left config.ini empty while the save said it had worked, and the next start
// took every default. Now the old file stays, the save says false, and the log says why once.
void tst_Configuration::fullDiskKeepsTheFile()
{
    // Must precede WriteConfig, so that config.ini lies on the small disk and not beneath the
    // mount. It also declares Disk, whose destructor unmounts when the test returns, early or not.
    OV_MOUNT_SMALL_DISK(Disk, Folder());
    QByteArray Old = "[General]\nLanguage=mine.lng\n";
    // Pads the file with 32-byte lines: 28 bytes plus 97 lines give 3132, the first size of at
    // least 3116.
    while (Old.size() < 3116)
        Old += "; a comment line the user wrote\n";
    WriteConfig(Old);
    // Loaded while the disk still has room, so the later save fails for lack of space and not
    // because of an earlier failed load.
    TConfiguration C = Load();
    C.Language = QStringLiteral("x.lng");
    QVERIFY(Disk.Fill());
    // Taken after the disk is full and compared after the save; a changed config.ini or a leftover
    // temporary file would make the maps differ.
    const auto Before = Disk.Digests();
    // Drops earlier entries, so that those found below come from the failed save alone.
    TLog::Instance()->Rows()->Clear();
    QVERIFY(!Save(C));
    QCOMPARE(Disk.Digests(), Before);
    const TLogRows *Rows = TLog::Instance()->Rows();
    QStringList Entries;
    // Collects the entries that name config.ini and appends each one's kind to its text, so the
    // single comparison below covers their number, wording and kind.
    for (int R = 0; R < Rows->rowCount(); ++R)
        if (Rows->index(R, TLogRows::colLog).data().toString().contains(FileName()))
            Entries << Rows->index(R, TLogRows::colLog).data().toString() + QString::number(Rows->EntryKind(R));
    // qt_error_string supplies the system's own wording for ENOSPC, so the test does not depend on
    // the language of that message.
    QCOMPARE(Entries, QStringList{"Could not save " + FileName() + ": " + qt_error_string(ENOSPC) + " 1"});
}

// Runs on QCoreApplication, so no display is needed. The .moc include below belongs here because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_Configuration)
#include "tst_Configuration.moc"
