#include "CheckFileReader.h"

#include "CheckFileText.h"
#include "ChecksumKinds.h"
#include "CheckLineForms.h"
#include "FileNameBytes.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct CheckFileReader::Shared {
    std::mutex mutex;
    std::condition_variable taken; // room for more entries, or the reader is gone
    std::condition_variable given; // entries arrived, or the end
    std::deque<CheckEntry> entries;
    bool ended = false;
    bool gone = false; // the window side let go
    Failure failure = Failure::None;
    QString error;
};

namespace {

const char Utf8Bom[] = "\xEF\xBB\xBF";

// An entry line proper: read in a form, with a digest that could match.
bool IsEntryLine(const CheckEntry &entry)
{
    return !entry.Unrecognized && IsHexOfLength(entry.Digest, DigestHexDigits(entry.Kind));
}

class LineSplitter {
public:
    LineSplitter(CheckFileReader::Shared &shared, const QString &checkFilePath, CheckFileForm form,
                 std::optional<DigestKind> named)
        : shared(shared), checkFilePath(checkFilePath), lines(form, named)
    {
    }

    // Takes the next bytes of the file; false when the reader is to stop.
    bool Feed(const char *data, qint64 size)
    {
        const char *end = data + size;
        while (data < end) {
            if (afterCr) {
                afterCr = false;
                if (*data == '\n') {
                    ++data;
                    continue;
                }
            }
            const char *stop = data;
            while (stop < end && *stop != '\n' && *stop != '\r')
                ++stop;
            Append(data, stop - data);
            if (stop == end)
                break;
            afterCr = *stop == '\r';
            data = stop + 1;
            if (!EndLine())
                return false;
        }
        return true;
    }

    // The bytes read so far reach past the probe, or the file ended: the
    // entries held back go out, unless the start looked like no list.
    bool EndProbe()
    {
        if (!probing)
            return true;
        probing = false;
        if (sawNul && !sawEntryLine) {
            std::lock_guard<std::mutex> lock(shared.mutex);
            shared.failure = CheckFileReader::Failure::NotACheckFile;
            return false;
        }
        for (CheckEntry &entry : held) {
            if (!Give(std::move(entry)))
                return false;
        }
        held.clear();
        return true;
    }

    bool Finish()
    {
        if ((!line.isEmpty() || cut) && !EndLine())
            return false;
        for (CheckEntry &entry : lines.Finish())
            if (!Deliver(std::move(entry), false))
                return false;
        return EndProbe();
    }

    bool Probing() const { return probing; }

private:
    void Append(const char *data, qint64 size)
    {
        if (probing && std::memchr(data, '\0', size_t(size)))
            sawNul = true;
        const qint64 room = CheckFileReader::MaxLineBytes - line.size();
        if (size > room) {
            cut = true;
            size = qMax<qint64>(room, 0);
        }
        line.append(data, size);
    }

    bool EndLine()
    {
        ++number;
        QByteArrayView bytes(line);
        if (number == 1 && bytes.startsWith(Utf8Bom)) {
            utf8File = true;
            bytes = bytes.sliced(3);
        }
        bool big5 = false;
        const QString text = DecodeCheckFileLine(bytes, utf8File, big5);
        // The line's forms are read from its bytes as they stand, so that a
        // name keeps them whatever its encoding; a line in no form shows as
        // decoded.
        std::optional<CheckEntry> entry = lines.Take(FileNameFromBytes(bytes), number);
        line.clear();
        if (entry && entry->Unrecognized)
            entry->Digest = text;
        if (entry && cut) {
            entry->Name.clear();
            entry->Digest = text;
            entry->Unrecognized = true;
        }
        cut = false;
        if (!entry)
            return true;
        return Deliver(std::move(*entry), big5);
    }

    // An entry read: held while the start is probed, given out after.
    bool Deliver(CheckEntry &&entry, bool big5)
    {
        entry.Big5 = big5;
        if (!entry.Unrecognized)
            entry.FoundPath = FindEntryPath(checkFilePath, entry);
        if (probing) {
            sawEntryLine = sawEntryLine || IsEntryLine(entry);
            held.push_back(std::move(entry));
            return true;
        }
        return Give(std::move(entry));
    }

    bool Give(CheckEntry &&entry)
    {
        std::unique_lock<std::mutex> lock(shared.mutex);
        shared.taken.wait(lock, [this] { return shared.gone || shared.entries.size() < CheckFileReader::HeldEntries; });
        if (shared.gone)
            return false;
        // Only a window side that found nothing waits for an entry.
        const bool wasEmpty = shared.entries.empty();
        shared.entries.push_back(std::move(entry));
        if (wasEmpty)
            shared.given.notify_one();
        return true;
    }

    CheckFileReader::Shared &shared;
    const QString checkFilePath;
    CheckLineReader lines;
    QByteArray line;
    bool cut = false;
    bool afterCr = false;
    bool utf8File = false;
    int number = 0;
    bool probing = true;
    bool sawNul = false;
    bool sawEntryLine = false;
    std::vector<CheckEntry> held;
};

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString NotRegularError(mode_t mode)
{
    return S_ISDIR(mode) ? SystemError(EISDIR) : QStringLiteral("Not a regular file");
}

// Only a regular file is read: a FIFO would hold the thread until a writer
// came, and a device would never end. The name is looked at before it is
// opened, so that neither is refused only after an open that waits. The
// open itself does not block; when it would, the file is under another
// process's lease (a Samba oplock), and it is opened as the files a list
// names are: waiting until that process gives way. The open file is looked
// at again, as another may have taken the name.
int OpenRegularFile(const QString &path, QString &error)
{
    const QByteArray name = FileNameToBytes(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        error = SystemError(errno);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        error = NotRegularError(info.st_mode);
        return -1;
    }
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY;
    int fd = ::open(name.constData(), flags | O_NONBLOCK);
    if (fd < 0 && errno == EWOULDBLOCK)
        fd = ::open(name.constData(), flags);
    if (fd < 0) {
        error = SystemError(errno);
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = NotRegularError(info.st_mode);
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void Read(const std::shared_ptr<CheckFileReader::Shared> &shared, const QString &path, CheckFileForm form)
{
    const auto finish = [&shared](CheckFileReader::Failure failure, const QString &error) {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->failure == CheckFileReader::Failure::None)
            shared->failure = failure;
        shared->error = error;
        shared->ended = true;
        shared->given.notify_all();
    };
    QString error;
    const int fd = OpenRegularFile(path, error);
    if (fd < 0) {
        finish(CheckFileReader::Failure::CannotOpen, error);
        return;
    }
    LineSplitter splitter(*shared, path, form, form ? std::nullopt : KindOfListName(path));
    std::unique_ptr<char[]> piece(new char[CheckFileReader::PieceBytes]);
    qint64 offset = 0;
    for (;;) {
        // The probe is read by itself, so that only its bytes are judged.
        const qint64 want = splitter.Probing() ? CheckFileReader::ProbeBytes - offset : CheckFileReader::PieceBytes;
        const ssize_t got = ::read(fd, piece.get(), size_t(want));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int readError = errno;
            ::close(fd);
            finish(CheckFileReader::Failure::CannotRead, SystemError(readError));
            return;
        }
        bool goOn = got == 0 ? splitter.Finish() : splitter.Feed(piece.get(), got);
        offset += got;
        if (goOn && got > 0 && splitter.Probing() && offset >= CheckFileReader::ProbeBytes)
            goOn = splitter.EndProbe();
        if (!goOn || got == 0)
            break;
    }
    ::close(fd);
    finish(CheckFileReader::Failure::None, QString());
}

} // namespace

CheckFileReader::CheckFileReader(const QString &path, CheckFileForm form)
    : shared(std::make_shared<Shared>())
{
    std::thread(Read, shared, path, form).detach();
}

CheckFileReader::~CheckFileReader()
{
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->gone = true;
    shared->taken.notify_all();
}

CheckFileReader::Step CheckFileReader::Next(CheckEntry &entry, int waitMs)
{
    std::unique_lock<std::mutex> lock(shared->mutex);
    if (shared->entries.empty() && !shared->ended && waitMs > 0)
        shared->given.wait_for(lock, std::chrono::milliseconds(waitMs),
                               [this] { return !shared->entries.empty() || shared->ended; });
    if (!shared->entries.empty()) {
        entry = std::move(shared->entries.front());
        shared->entries.pop_front();
        // The reader waits only on a full queue: woken once half of it is
        // taken, not for every entry.
        if (shared->entries.size() == HeldEntries / 2)
            shared->taken.notify_one();
        return Step::Entry;
    }
    return shared->ended ? Step::End : Step::Wait;
}

CheckFileReader::Failure CheckFileReader::Failed() const
{
    std::lock_guard<std::mutex> lock(shared->mutex);
    return shared->failure;
}

QString CheckFileReader::Error() const
{
    std::lock_guard<std::mutex> lock(shared->mutex);
    return shared->error;
}
