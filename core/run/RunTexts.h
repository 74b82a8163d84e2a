// The texts a run writes into the result pane, and what a file's work came
// to, as the program judges it (a line cannot always be read back: a name
// may hold ')' or a line break).
#pragma once

#include "DigestKind.h"

#include <QString>

struct JobOutcome {
    enum class End { Digest, OpenFailed, ReadError, Aborted };
    End end = End::OpenFailed;
    QString digest; // upper-case hexadecimal digits when end is Digest, else empty
    // The path whose file was digested, for writing a list that names each
    // file as it was found on disk; empty when none.
    QString OpenedPath;
    // The bytes digested when end is Digest (the file's size as read), for
    // lists that record sizes; -1 otherwise.
    qint64 Bytes = -1;

    bool HasDigest() const { return end == End::Digest; }
};

// The name shown in a line: the path as given, or only its file name, made
// readable.
QString ResultName(bool showPath, const QString &path);

// "TAG (name) = DIGEST"
QString ResultLine(DigestKind kind, const QString &name, const QString &digest);
// "檔案(name)無法開啟，可能不存在或為目錄"
QString OpenFailureLine(const QString &name);
// "檔案(name)無法開啟：同時開啟的檔案過多" when the system ran out of file
// handles (EMFILE, ENFILE); the line above for any other reason.
QString OpenFailureLine(const QString &name, int error);
// "TAG (name) ==> why " for a file that stopped short of its digest.
QString StopLine(DigestKind kind, const QString &name, const QString &why);

extern const QString AbortReason;       // "計算中斷"
extern const QString ReadErrorReason;   // "讀取錯誤"
extern const QString ChangedReason;     // "讀取錯誤：讀取時檔案已變更"
extern const QString NoWorkerReason;    // "讀取錯誤：無法啟動讀取執行緒"

// "第 N 行無法辨識：TEXT" for a check file's line in no form.
QString UnrecognizedLine(int line, const QString &text);

// The verification's box texts.
extern const QString CheckReportCaption; // "檢查結果報告"
extern const QString NoEntriesText;      // "檢查檔中沒有列出任何檔案"
extern const QString AllMatchedText;     // "完成檢查, 完全吻合"
