#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace quorvane::hosttest
{

// A call into the module that never returns cannot be stopped from inside the process, and
// a test runner's own timeout may be many minutes away. Held while a test runs, this names
// the test and ends the process with a failure once `limit` has passed; a test that
// finishes in time only pays for a thread that waits.
class HangGuard
{
public:
    HangGuard (std::string testName, std::chrono::seconds limit) :
        name (std::move (testName)), watchdog ([this, limit] { watch (limit); })
    {}

    HangGuard (const HangGuard&) = delete;
    HangGuard& operator= (const HangGuard&) = delete;

    ~HangGuard()
    {
        {
            const std::lock_guard lock (mutex);
            finished = true;
        }

        finishedChanged.notify_one();
        watchdog.join();
    }

private:
    void watch (std::chrono::seconds limit)
    {
        std::unique_lock lock (mutex);

        if (finishedChanged.wait_for (lock, limit, [this] { return finished; }))
            return;

        std::fprintf (stderr, "\n%s has not finished after %lld s: it hangs; ending the process.\n", name.c_str(),
                      (long long) limit.count());
        std::fflush (nullptr);
        std::_Exit (EXIT_FAILURE);
    }

    const std::string name;
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
    std::thread watchdog; // last, so that it starts once everything it uses exists
};

} // namespace quorvane::hosttest
