// The files of a run digested side by side, ahead of the run's loop: as many
// threads as the processor has cores each take the run's next files in turn,
// MD5 files up to eight at a time in the lanes of Md5Lanes, files of the
// other checksums one at a time with their engines. The loop takes the
// outcomes in run order and shows each as the file's job would have
// (ShowOutcome); until the oldest is there it shows that file's progress.
//
// Every file is read in chunks into buffers each thread allocates once, and
// all the buffers together hold at most BudgetBytes, the read queue's budget,
// whatever the number and sizes of the files.
//
// On a spinning disk, only one file that is not wholly in memory is read at
// a time (seeking between two files costs more than reading one); files in
// memory go on side by side meanwhile.
//
// Deleting it stops the threads at their next chunk and discards what they
// computed. It waits a short while for them to end, never for one held in a
// call of the file system (a hung share): each thread owns what it touches
// through a shared state and ends on its own once that call returns.
#pragma once

#include "FileDigestJob.h"
#include "ReadQueue.h"

#include <QString>

#include <memory>

class DigestAhead {
public:
    static constexpr qint64 BudgetBytes = 16 << 20;

    // `threads` 0: one per core. Files are opened through `opener`
    // (OpenDiskFile when empty), from several threads at once; `spinning`:
    // they lie on a spinning disk.
    explicit DigestAhead(ChunkOpener opener = ChunkOpener(), bool spinning = false, int threads = 0);
    ~DigestAhead();
    DigestAhead(const DigestAhead &) = delete;
    DigestAhead &operator=(const DigestAhead &) = delete;

    // Whether a thread could be started: without one nothing is digested.
    bool Working() const;
    // A file of the run, after those offered before; `otherwise` is opened
    // when `path` cannot be.
    void Offer(const QString &path, const QString &otherwise, DigestKind kind);
    // Waits up to the given time for the oldest file's outcome; whether it
    // is there. Only while a file offered is not taken.
    bool WaitOldest(int milliseconds);
    // How far the oldest file is: bytes digested, and the length measured at
    // its open (-1 until it is open).
    void OldestProgress(qint64 &position, qint64 &size) const;
    // The oldest file's outcome, once WaitOldest said it is there; the path
    // and kind must be the ones it was offered with. End::Aborted: it was not
    // digested here (its engine could not be made), and is left to its job.
    JobOutcome TakeOldest(const QString &path, DigestKind kind);
    // Holds every thread at its next chunk (a pause), until released.
    void Hold(bool held);

    struct State;

private:
    std::shared_ptr<State> state;
};
