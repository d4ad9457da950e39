#pragma once

#include <QString>
#include <functional>

class TMemIniFile;
struct TConfiguration;

// The steps of other windows and files that a load or save of the configuration runs in its
// order; a hook that is not set is skipped.
struct TConfigurationHooks {
    std::function<void()> SaveBookmarks;                  // "bookmarks.bsav", before config.ini is opened
    std::function<void(TMemIniFile &)> SaveWindows;       // "FileView1".."FileView4", "PreviewWindows"
    std::function<void(const TMemIniFile &)> LoadWindows; // "FileView1".."FileView4", before the rest
    std::function<void(const TMemIniFile &)> Loaded;      // settings read: bounds, bars, panel width, "ShortCut"
    std::function<void()> ApplyLayout;                    // after every load and save
    std::function<void()> LoadTools;                      // "tools.tsav" and the tool menus, after a load
    std::function<void()> LoadBookmarks;                  // "bookmarks.bsav" or the defaults, after a load
};

// Loads (Save false) or saves config.ini in ConfigFolder. A save writes only
// "Configuration_General_SaveConfigOnClose" unless that setting is on or Force is set; the file
// is written through a temporary file (owner-only: it holds the proxy password) and a failure is
// logged. A config.ini that exists but could not be read is never replaced. The tools and
// bookmarks files are read after a load only: read again after a save they would duplicate the
// tool tree or replace the bookmarks. ProgramPath goes into the desktop entries.
// Returns false when a save did not reach the file.
bool ProcessConfiguration(bool Save, bool Force, TConfiguration &Config, const QString &ConfigFolder,
                          const QString &ProgramPath, const TConfigurationHooks &Hooks);
