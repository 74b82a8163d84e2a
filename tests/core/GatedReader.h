// A file for the reader thread whose reads wait until the test opens a gate,
// and that tells when it has been read from and when it has been closed.
#pragma once

#include "ReadAhead.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

struct ReadGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool reading = false; // a read has started
    bool closed = false;  // the reader has been deleted

    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    bool Is(bool ReadGate::*flag)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return this->*flag;
    }
    // Waits, with a generous bound, until the flag is set.
    bool WaitFor(bool ReadGate::*flag)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return this->*flag; });
    }
};

class GatedReader final : public ChunkReader {
public:
    GatedReader(std::shared_ptr<ReadGate> gate, QByteArray bytes) : gate(std::move(gate)), bytes(std::move(bytes)) {}
    ~GatedReader() override
    {
        std::lock_guard<std::mutex> lock(gate->mutex);
        gate->closed = true;
        gate->changed.notify_all();
    }
    qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        {
            std::unique_lock<std::mutex> lock(gate->mutex);
            gate->reading = true;
            gate->changed.notify_all();
            gate->changed.wait(lock, [this] { return gate->open; });
        }
        const qint64 n = qBound<qint64>(0, qint64(bytes.size()) - offset, maxBytes);
        std::memcpy(data, bytes.constData() + offset, size_t(n));
        return n;
    }

private:
    std::shared_ptr<ReadGate> gate;
    QByteArray bytes;
};
