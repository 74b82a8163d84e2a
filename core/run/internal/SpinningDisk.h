// Whether a file lies on a spinning disk, as the kernel reports it: the
// device that holds the file (stat's st_dev), found under
// <sys>/dev/block/MAJOR:MINOR, taken up to its whole disk when it is a
// partition, and that disk's queue/rotational. Files there are read from the
// disk one at a time: seeking between two files costs more than reading one.
// Files whose bytes are all in memory are no reads of the disk.
#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// Whether the block device of that number is, or is a partition of, a disk
// that `sysRoot` (normally "/sys") reports as rotational. A device it does not
// know (tmpfs, overlay, network file systems) is not.
bool DeviceSpins(dev_t device, const QString &sysRoot = QStringLiteral("/sys"));
// Whether any of the first few paths (or the folder of one that cannot be
// looked at) lies on a spinning disk.
bool AnyOnSpinningDisk(const QStringList &paths, const QString &sysRoot = QStringLiteral("/sys"));

// Whether every byte of the file is in the page cache (so that reading it
// moves no disk head); false when that cannot be told.
bool InMemory(const QString &path);
