// The user's stored preferences: one key, "Software\Marrowfieldlabs\Sumcrow",
// with values at its top level (section "") and in the subkey "Font". Every
// value is text. A handler opens a store, reads or writes, and lets it go;
// each write reaches the disk (or the registry) at once.
#pragma once

#include <QSettings>
#include <QString>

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
    SetAsideIfUnreadable setAside; // before settings: it runs first
    QSettings settings;
};

// Parses decimal text as a Windows-style integer: optional sign, digits only.
bool ParseDecimal(const QString &text, int *value);
