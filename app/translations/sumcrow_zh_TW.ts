<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Words that Qt's own dialogs show and Qt's Traditional Chinese catalogue
     (qtbase_zh_TW) lacks, and the program's own words for the file dialogs. -->
<TS version="2.1" language="zh_TW" sourcelanguage="en">
<context>
    <name>QAbstractFileIconProvider</name>
    <message>
        <source>Drive</source>
        <translation>磁碟機</translation>
    </message>
    <message>
        <source>Folder</source>
        <comment>All other platforms</comment>
        <translation>資料夾</translation>
    </message>
    <message>
        <source>Shortcut</source>
        <comment>All other platforms</comment>
        <translation>捷徑</translation>
    </message>
</context>
<context>
    <name>FileDialogColumns</name>
    <message>
        <source>%1 bytes</source>
        <extracomment>size of a file under 1 KiB in the file dialogs</extracomment>
        <translation>%1 位元組</translation>
    </message>
</context>
</TS>
