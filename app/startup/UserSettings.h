// The options, the pane's font and the last folder the window keeps, with
// the one settings store they are loaded from and stored to. The window
// shows them; this object reads, stores and toggles them.
//
// A store that cannot be written (its file replaced by a folder, a device
// or a FIFO, or a disk that refuses) raises "Failed to create key ..." at
// each write, and the value still changes in memory, so that the window
// goes on as the user asked.
#pragma once

#include "PaneFont.h"
#include "SettingsStore.h"

#include <QString>

class UserSettings {
public:
    // The layout of the store that Load reads; another one is replaced by
    // the defaults.
    static const QString VersionMarker;

    bool ClearScreenEveryTime = true; // 每次清除畫面
    bool ShowPath = true;             // 結果顯示路徑
    QString LastDir;                  // the folder of the last choice
    PaneFont ResultFont;

    // Start-up: the last folder, then the options and the font as stored
    // when the store has the current layout; otherwise (a first start, or
    // another layout) the defaults, stored. An option that is not stored
    // reads as its default; any text but "true" and "false" leaves it on.
    // Raises the store's errors ("Invalid data type for '<name>'",
    // "Failed to create key ..."); what was read until then stays.
    void Load();

    // Flips the option and stores it at once.
    void ToggleClearScreen();
    void ToggleShowPath();
    // Stores ResultFont as it is now.
    void StoreFont();
    // The last folder as stored now: another instance of the program may
    // have stored one since.
    const QString &ReadLastDir();
    void StoreLastDir(const QString &folder);

private:
    void LoadOptionsAndFont();
    void StoreDefaults();
    void StoreOption(const QString &name, bool value);

    SettingsStore store; // opened once, for the window's life
};
