// The digest of any kind behind one interface, for code that digests files
// of several kinds with one loop. Each kind's engine is the one the table of
// digest kinds gives it (DigestKind.cpp): there is no other list of them.
#pragma once

#include "DigestKind.h"

#include <QString>

#include <cstddef>
#include <memory>

class AnyDigest {
public:
    explicit AnyDigest(DigestKind kind);
    ~AnyDigest();
    AnyDigest(const AnyDigest &) = delete;
    AnyDigest &operator=(const AnyDigest &) = delete;

    void Feed(const unsigned char *data, size_t length);
    // The digest in upper-case hexadecimal digits, as the job's line shows it.
    QString Finish();

    // One kind's engine behind the interface.
    class Engine {
    public:
        virtual ~Engine() = default;
        virtual void Feed(const unsigned char *data, size_t length) = 0;
        virtual QString Finish() = 0;
    };
    // An engine of DigestEngines.h, started.
    template <class E>
    class EngineOf final : public Engine {
    public:
        EngineOf() { engine.Start(); }
        void Feed(const unsigned char *data, size_t length) override { engine.Feed(data, length); }
        QString Finish() override { return engine.Finish(); }

    private:
        E engine;
    };
    template <class E>
    static std::unique_ptr<Engine> Make()
    {
        return std::make_unique<EngineOf<E>>();
    }
    using Factory = std::unique_ptr<Engine> (*)();

private:
    std::unique_ptr<Engine> engine;
};

// The maker of a kind's engine, from the table of digest kinds.
AnyDigest::Factory DigestEngineFactory(DigestKind kind);
