// The user's stored preferences: one key, "Software\Marrowfieldlabs\Sumcrow",
// with values at its top level (section "") and in the subkey "Font". Every
// value is text. The store is opened once, by the window's settings
// (UserSettings); each write reaches the disk (or the registry) at once.
//
// A settings file that is not a regular file is neither read nor replaced:
// when the file, or what it links to, exists and is a device, a FIFO, a
// socket or a folder, the store reads as empty and cannot be written. (The
// save of QSettings writes a new file and renames it over the link's target:
// it would turn a linked device node into a regular file, and reading a FIFO
// would wait for a writer for ever.) A link to a regular file is followed.
#pragma once

#include <QSettings>
#include <QString>

#include <memory>

class SettingsStore {
public:
    SettingsStore();

    // The value's text, or def when the section or value does not exist or the
    // store cannot be read. A value that is not text raises
    // "Invalid data type for '<name>'".
    QString ReadString(const QString &section, const QString &ident, const QString &def);
    // ReadString taken as a decimal number; def when absent or not a number.
    int ReadInteger(const QString &section, const QString &ident, int def);
    // Stores the text at once; raises "Failed to create key <name>" when it
    // cannot be stored.
    void WriteString(const QString &section, const QString &ident, const QString &value);
    void WriteInteger(const QString &section, const QString &ident, int value);
    // Whether the value is stored at all, whatever its text.
    bool Exists(const QString &section, const QString &ident);
    // Reads the file again, for values another instance of the program may
    // have stored since (none when the file is no regular file any more).
    void Reload();

    // The settings file, where the store is one (empty for the registry).
    static QString FileName();
    // Whether the store's file, or what it links to, exists and is not a
    // regular file: then it can be neither read nor written.
    static bool FileIsNotRegular();

    static const QString KeyPath;

    // Where a settings file that could not be read is moved to.
    static QString SetAsideName(const QString &fileName);

private:
    // A settings file that cannot be read (binary junk, text that is no
    // UTF-8, a hand edit whose syntax went wrong) is moved aside, to
    // "Sumcrow.conf.bad" beside it, and the store starts empty, as on a first
    // start, so that the defaults are written whole and without error.
    // "LastDir" is kept when it can still be read.
    struct SetAsideIfUnreadable {
        SetAsideIfUnreadable();
    };

    static QString Name(const QString &section, const QString &ident);
    // The store on the file, or none while the file is no regular file.
    QSettings *Open();

    SetAsideIfUnreadable setAside; // before settings: it runs first
    std::unique_ptr<QSettings> settings;
};

// Parses decimal text as a Windows-style integer: optional sign, digits only.
bool ParseDecimal(const QString &text, int *value);
