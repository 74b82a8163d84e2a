// A file for a worker whose open, reads or close wait until the test
// opens a gate, and that tells when each has started and on which thread.
#pragma once

#include "ChunkReader.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

struct ReadGate {
    // The calls that wait for the gate.
    bool gatesOpen = false;
    bool gatesRead = true;
    bool gatesClose = false;

    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool opening = false; // the file's open has started
    bool reading = false; // a read has started
    bool closing = false; // the close has started
    bool closed = false;  // the reader has been deleted
    int reads = 0;        // reads started
    std::thread::id openThread, closeThread;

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
    // Marks the call as started, then waits for the gate when it is gated.
    void Pass(bool ReadGate::*started, bool gated)
    {
        std::unique_lock<std::mutex> lock(mutex);
        this->*started = true;
        changed.notify_all();
        if (gated)
            changed.wait(lock, [this] { return open; });
    }
};

class GatedReader final : public ChunkReader {
public:
    GatedReader(std::shared_ptr<ReadGate> gate, QByteArray bytes) : gate(std::move(gate)), bytes(std::move(bytes)) {}
    ~GatedReader() override
    {
        {
            std::lock_guard<std::mutex> lock(gate->mutex);
            gate->closeThread = std::this_thread::get_id();
        }
        gate->Pass(&ReadGate::closing, gate->gatesClose);
        std::lock_guard<std::mutex> lock(gate->mutex);
        gate->closed = true;
        gate->changed.notify_all();
    }
    qint64 Open() override
    {
        {
            std::lock_guard<std::mutex> lock(gate->mutex);
            gate->openThread = std::this_thread::get_id();
        }
        gate->Pass(&ReadGate::opening, gate->gatesOpen);
        return bytes.size();
    }
    qint64 Read(unsigned char *data, qint64 maxBytes, qint64 offset) override
    {
        {
            std::lock_guard<std::mutex> lock(gate->mutex);
            ++gate->reads;
        }
        gate->Pass(&ReadGate::reading, gate->gatesRead);
        const qint64 n = qBound<qint64>(0, qint64(bytes.size()) - offset, maxBytes);
        std::memcpy(data, bytes.constData() + offset, size_t(n));
        return n;
    }

private:
    std::shared_ptr<ReadGate> gate;
    QByteArray bytes;
};
