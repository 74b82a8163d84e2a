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

    static const QString KeyPath;

private:
    // A settings file with a syntax error (a hand edit gone wrong) is taken
    // as a store of another layout: emptied, so that the defaults are written
    // without error, with "LastDir" kept when it can still be read.
    struct RepairIfBroken {
        RepairIfBroken();
    };

    static QString Name(const QString &section, const QString &ident);
    RepairIfBroken repair; // before settings: it runs first
    QSettings settings;
};

// Parses decimal text as a Windows-style integer: optional sign, digits only.
bool ParseDecimal(const QString &text, int *value);
