/*
 * Keeps the display options, the pane font and the last folder in memory and passes them to and
 * from one SettingsStore. Load compares the stored version marker with VersionMarker: on a match
 * it reads the options and font, otherwise it writes the defaults. The toggles change memory
 * before they write, so a write that throws leaves the new value in effect.
 */
#include "UserSettings.h"

namespace {

const QString FontSection = QStringLiteral("Font");
const QString LastDirName = QStringLiteral("LastDir");
const QString VersionName = QStringLiteral("Version");
const QString ClearScreenName = QStringLiteral("ClearScreenEveryTime");
const QString ShowPathName = QStringLiteral("ResultShowPath");

QString BoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

const QString UserSettings::VersionMarker = QStringLiteral("Version 0.14");

void UserSettings::Load()
{
    // ReadString throws on a value that is not text, so the options and the folder are set before
    // the first read.
    ClearScreenEveryTime = true;
    ShowPath = true;
    LastDir.clear();
    LastDir = store.ReadString(QString(), LastDirName, QString());
    const QString marker = store.ReadString(QString(), VersionName, QString());
    ResultFont = PaneFont();
    // A missing marker reads as empty and so also leads to the defaults. These leave the stored
    // LastDir untouched.
    if (marker == VersionMarker)
        LoadOptionsAndFont();
    else
        StoreDefaults();
}

void UserSettings::LoadOptionsAndFont()
{
    // Text other than "true" or "false" leaves flag as Load set it, which is true; absent applies
    // only when nothing is stored. For ClearScreenEveryTime, a stored "yes" therefore gives true
    // but a missing value gives false.
    auto option = [this](const QString &ident, bool absent, bool &flag) {
        const QString text = store.ReadString(QString(), ident, QString());
        if (text == QStringLiteral("false"))
            flag = false;
        else if (text == QStringLiteral("true"))
            flag = true;
        else if (!store.Exists(QString(), ident))
            flag = absent;
    };
    option(ClearScreenName, false, ClearScreenEveryTime);
    option(ShowPathName, true, ShowPath);

    // Each value takes effect as it is read; the size comes last and so
    // decides the height when the two disagree.
    int number = 0;
    // A number out of range is clamped, so 300 becomes 255; text that is no number, or overflows
    // int, gives DEFAULT_CHARSET.
    ResultFont.Charset = ParseDecimal(store.ReadString(FontSection, QStringLiteral("Charset"), QString()), &number)
        ? qBound(0, number, 255) : DEFAULT_CHARSET;
    ResultFont.Color = store.ReadInteger(FontSection, QStringLiteral("Color"), 0);
    ResultFont.SetHeight(store.ReadInteger(FontSection, QStringLiteral("Height"), -16));
    ResultFont.SetName(store.ReadString(FontSection, QStringLiteral("Name"), QStringLiteral("新細明體")));
    // Unlike Charset, a number out of range is not clamped: 3 gives 0, not 2.
    ResultFont.Pitch = ParseDecimal(store.ReadString(FontSection, QStringLiteral("Pitch"), QString()), &number)
            && number >= 0 && number <= 2 ? number : 0;
    ResultFont.SetSize(store.ReadInteger(FontSection, QStringLiteral("Size"), 12));
}

void UserSettings::StoreDefaults()
{
    // The options take their defaults first, so that a store that cannot be
    // written leaves them right in memory.
    ClearScreenEveryTime = false;
    // Both defaults must match the absent values LoadOptionsAndFont passes, because a write that
    // throws after the marker is stored leaves later options to be read as absent.
    ShowPath = true;
    store.WriteString(QString(), VersionName, VersionMarker);
    store.WriteString(QString(), ClearScreenName, BoolText(false));
    store.WriteString(QString(), ShowPathName, BoolText(true));
    StoreFont();
}

void UserSettings::StoreFont()
{
    store.WriteString(FontSection, QStringLiteral("Charset"), QString::number(ResultFont.Charset));
    store.WriteInteger(FontSection, QStringLiteral("Color"), ResultFont.Color);
    store.WriteInteger(FontSection, QStringLiteral("Height"), ResultFont.Height());
    store.WriteString(FontSection, QStringLiteral("Name"), ResultFont.Font.family());
    store.WriteString(FontSection, QStringLiteral("Pitch"), QString::number(ResultFont.Pitch));
    store.WriteInteger(FontSection, QStringLiteral("Size"), ResultFont.Size());
}

void UserSettings::StoreOption(const QString &name, bool value)
{
    store.WriteString(QString(), name, BoolText(value));
}

void UserSettings::ToggleClearScreen()
{
    ClearScreenEveryTime = !ClearScreenEveryTime;
    StoreOption(ClearScreenName, ClearScreenEveryTime);
}

void UserSettings::ToggleShowPath()
{
    ShowPath = !ShowPath;
    StoreOption(ShowPathName, ShowPath);
}

// The reference is to the LastDir member, so the next call changes what it shows.
const QString &UserSettings::ReadLastDir()
{
    store.Reload();
    LastDir = store.ReadString(QString(), LastDirName, QString());
    return LastDir;
}

void UserSettings::StoreLastDir(const QString &folder)
{
    store.WriteString(QString(), LastDirName, folder);
}
