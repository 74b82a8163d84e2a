// Switches the window into its running state for the life of a run, and back
// when the run ends, also when an error escapes it.
#pragma once

#include <functional>
#include <utility>

class RunFrame {
public:
    explicit RunFrame(std::function<void(bool)> set) : set(std::move(set)) { this->set(true); }
    ~RunFrame() { set(false); }
    RunFrame(const RunFrame &) = delete;
    RunFrame &operator=(const RunFrame &) = delete;

private:
    std::function<void(bool)> set;
};
